// The reference window driven through the main window's "Reference" and its own "Close".
#include "app/application.h"
#include "ui/main/form1.h"
#include "ui/reference/form3.h"
#include "ui/support/main_window_driver.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

// Starts the application anew for each test and opens the reference window by clicking the main
// window's button, so the tests take the same path as a user. They check the window's fixed look,
// that closing only hides it and reopening brings back the same object, how its button answers
// keys, and that ending the program destroys it. The tests share the main window through a guarded
// pointer, which turns null once Qt destroys the form.
class ReferenceWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheCitationInAFixedWindowWithoutTitleBarControls();
    void closeHidesAndReferenceShowsTheSameWindowAgain();
    void spaceOnCloseHidesIt();
    void endingTheProgramLeavesNoWindow_data();
    void endingTheProgramLeavesNoWindow();

private:
    Form3* openReference();

    QTemporaryDir m_dir;
    QPointer<Form1> m_form;
};

void ReferenceWindowTest::init()
{
    // An empty data folder: no start-up warning.
    const std::filesystem::path data = test::pathOf(m_dir) / "d";
    std::filesystem::create_directories(data);
    m_form = qobject_cast<Form1*>(startApplication({data}));
    QVERIFY(m_form != nullptr);
}

// After endingTheProgramLeavesNoWindow has passed, m_form is already null when it is handed over
// here.
void ReferenceWindowTest::cleanup()
{
    closeMainWindow(m_form);
}

// The click runs its handler before returning, so the pointer can be read at once, without waiting
// for events. Repeated calls within one test must give the same window.
Form3* ReferenceWindowTest::openReference()
{
    control<QPushButton>(m_form, "Command3")->click();
    return m_form->referenceWindow();
}

void ReferenceWindowTest::showsTheCitationInAFixedWindowWithoutTitleBarControls()
{
    Form3* form3 = openReference();
    QVERIFY(form3 != nullptr);
    QCOMPARE(form3->objectName(), QStringLiteral("Form3"));
    QCOMPARE(form3->windowTitle(), QStringLiteral("Reference"));
    QCOMPARE(form3->size(), QSize(488, 256));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form3->minimumSize(), form3->maximumSize());
    for (Qt::WindowType hint : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint}) {
        QVERIFY(!form3->windowFlags().testFlag(hint));
    }
    const QList<std::pair<const char*, const char*>> captions{
        {"Label1", "Data from"},
        {"Label3", "Stopping-Power and Range Tables for"},
        {"Label5", "Electrons, Protons, and Helium Ions."},
        {"Label7", "M.J. Berger, J.S. Coursey, M.A. Zucker and J. Chang"},
        {"Label2", "NISTIR-4999"},
        {"Label4", "National Institute of Standards and Technology"},
        {"Label6", "Bundled tables: Vorn, ICRU 49 and 90"},
    };
    for (const auto& [name, text] : captions) {
        auto* label = form3->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label != nullptr, name);
        QCOMPARE(label->text(), QString::fromLatin1(text));
        QVERIFY(label->font().italic());
        // On one line, inside the window.
        QVERIFY2(label->geometry().right() < form3->width(), name);
        // A caption wrapped onto a second line would need more height than a single line. In the
        // check above, right() is the last pixel inside the label, so in a window 488 wide it may
        // be at most 487.
        QCOMPARE(label->height(), label->sizeHint().height());
    }
    // The line beside "Close" ends before the button.
    const auto* bundled = form3->findChild<QLabel*>(QStringLiteral("Label6"));
    const auto* close = form3->findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(bundled != nullptr && close != nullptr);
    QVERIFY(bundled->geometry().right() < close->geometry().left());
    // "Close" is the one control that takes the focus.
    QStringList focusable;
    // The search goes through nested children too, so a focusable widget inside another one would
    // also end up in the list and fail the comparison.
    for (QWidget* child : form3->findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus) {
            focusable << child->objectName();
        }
    }
    QCOMPARE(focusable, QStringList({"Command1"}));
}

void ReferenceWindowTest::closeHidesAndReferenceShowsTheSameWindowAgain()
{
    QPointer<Form3> first = openReference();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // Taken only after the window is exposed, since the window system may still move it while it
    // is first being shown.
    const QRect geometry = first->geometry();
    // A second "Reference" while shown makes no second window.
    QCOMPARE(openReference(), first.data());
    control<QPushButton>(first, "Command1")->click();
    QVERIFY(!first->isVisible());
    QVERIFY(m_form->isVisible());
    QCOMPARE(openReference(), first.data());
    QVERIFY(first->isVisible());
    QCOMPARE(first->geometry(), geometry);
    int count = 0;
    // Hidden windows are listed as well, so a second Form3 that was merely hidden would raise the
    // count to 2.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->objectName() == QStringLiteral("Form3") ? 1 : 0;
    }
    QCOMPARE(count, 1);
}

void ReferenceWindowTest::spaceOnCloseHidesIt()
{
    Form3* form3 = openReference();
    QVERIFY(QTest::qWaitForWindowActive(form3));
    // Focus arrives through the event loop, so this retries instead of comparing once.
    QTRY_COMPARE(QApplication::focusWidget(), control<QPushButton>(form3, "Command1"));
    // Enter presses nothing: no button answers the window's Enter key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(form3->isVisible());
    // A button clicks when Space is released, and keyClick sends both press and release, so the
    // result can be checked directly.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!form3->isVisible());
}

void ReferenceWindowTest::endingTheProgramLeavesNoWindow_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden") << true;
}

void ReferenceWindowTest::endingTheProgramLeavesNoWindow()
{
    QFETCH(bool, hidden);
    QPointer<Form3> form3 = openReference();
    if (hidden) {
        control<QPushButton>(form3, "Command1")->click();
    }
    // This is the main window's Command1, not the button of the same name in the reference window.
    control<QPushButton>(m_form, "Command1")->click();
    // The reference window must be gone as soon as the click returns, while the main window is
    // given time to go as events are processed.
    QVERIFY(form3.isNull());
    QTRY_VERIFY(m_form.isNull());
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

QTEST_MAIN(ReferenceWindowTest)
#include "reference_window_test.moc"
