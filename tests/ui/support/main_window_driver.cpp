// Driving the main window in window tests: finding its controls, reading its lists, starting it.
#include "ui/support/main_window_driver.h"

#include "app/application.h"
#include "data/material_table.h"
#include "text/number_text.h"
#include "ui/main/form1.h"

#include <QTemporaryDir>
#include <QTest>

namespace vorn::test {

QStringList texts(const QListWidget* view)
{
    QStringList result;
    for (int row = 0; row < view->count(); ++row) {
        result << view->item(row)->text();
    }
    return result;
}

QStringList rowEntries(const MaterialTable& table)
{
    QStringList result;
    for (int row = 1; row <= kTableRows; ++row) {
        result << QLatin1Char(' ') + QString::fromStdString(table.rowText(row));
    }
    return result;
}

QString scientific(double value)
{
    return QString::fromStdString(formatScientific(value));
}

std::filesystem::path pathOf(const QTemporaryDir& dir)
{
    return std::filesystem::path(dir.path().toStdString());
}

void pick(QListWidget* view, const QString& entry)
{
    const QList<QListWidgetItem*> items = view->findItems(entry, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    view->setCurrentItem(items.first());
}

void clickEntry(QListWidget* view, const QString& entry, Qt::KeyboardModifiers modifiers)
{
    const QList<QListWidgetItem*> items = view->findItems(entry, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    view->scrollToItem(items.first());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualItemRect(items.first()).center());
}

QStringList MainWindowDriver::valueTexts() const
{
    return {field("Text3")->text(), field("Text5")->text(), field("Text6")->text(),
            field("Text4")->text()};
}

void closeMainWindow(QPointer<Form1>& form)
{
    if (form != nullptr) {
        form->close();
    }
    QTRY_VERIFY(form.isNull());
}

void startMainWindow(QPointer<Form1>& form, const std::vector<std::filesystem::path>& candidates)
{
    closeMainWindow(form);
    if (QTest::currentTestFailed()) {
        return;
    }
    form = qobject_cast<Form1*>(startApplication(candidates));
    QVERIFY(form != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

}  // namespace vorn::test
