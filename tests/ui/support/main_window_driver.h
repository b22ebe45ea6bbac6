// Driving the main window in window tests: finding its controls, reading its lists, starting it.
#pragma once

#include "ui/main/form1.h"

#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

class QTemporaryDir;

namespace vorn {

class MaterialTable;

namespace test {

// The child of window called name; ends the test program where there is none, since every
// test after it would fail for the same reason.
template <class T>
T* control(const QObject* window, const char* name)
{
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) {
        qFatal("no control %s", name);
    }
    return widget;
}

// The entries of a list box, top to bottom.
QStringList texts(const QListWidget* view);

// The list entries a loaded table shows: a space and the row's text, rows 1 to 132.
QStringList rowEntries(const MaterialTable& table);

// A value as the value fields show it.
QString scientific(double value);

// The folder of a temporary directory as a path.
std::filesystem::path pathOf(const QTemporaryDir& dir);

// Picks the one entry of view that reads entry, as a click on it would.
void pick(QListWidget* view, const QString& entry);

// Clicks the one entry of view that reads entry with the mouse, holding modifiers.
void clickEntry(QListWidget* view, const QString& entry, Qt::KeyboardModifiers modifiers = {});

// The base of a window test class driving the main window m_form through its controls.
class MainWindowDriver : public QObject {
protected:
    QListWidget* list(const char* name) const { return control<QListWidget>(m_form, name); }
    QLineEdit* field(const char* name) const { return control<QLineEdit>(m_form, name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(m_form, name); }
    // The energy and the three stopping powers as shown: Text3, Text5, Text6, Text4.
    QStringList valueTexts() const;
    // Picks the entry of the list listName, as test::pick does.
    void pick(const char* listName, const QString& entry) { test::pick(list(listName), entry); }
    // "OK".
    void clickOk() { button("Command2")->click(); }

    QPointer<Form1> m_form;
};

// Closes form if it is open and waits until it is destroyed.
void closeMainWindow(QPointer<Form1>& form);

// Closes form if it is open, then starts the application on the candidate data folders and
// waits until its main window is shown; form is left null where it does not start.
void startMainWindow(QPointer<Form1>& form, const std::vector<std::filesystem::path>& candidates);

}  // namespace test
}  // namespace vorn
