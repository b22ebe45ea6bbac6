// Push buttons: a light yellow face in every style, a visible pressed state and focus frame.
#include "ui/common/widgets.h"
#include "ui/main/form1.h"
#include "ui/reference/form3.h"
#include "ui/support/main_window_driver.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

const QColor kFace(255, 255, 192);

// Face pixels clear of the caption and the focus frame: inside the bevel, left and top.
bool faceShown(const QImage& image)
{
    return image.pixelColor(2, image.height() / 2) == kFace &&
           image.pixelColor(image.width() / 2, 2) == kFace;
}

// Dark pixels on the line where the focus frame runs, 4 pixels in from the top edge.
int focusFramePixels(const QImage& image)
{
    int dark = 0;
    for (int x = 6; x < image.width() - 6; ++x) {
        dark += image.pixelColor(x, 4).lightness() < 64 ? 1 : 0;
    }
    return dark;
}

}  // namespace

class PushButtonTest : public MainWindowDriver {
    Q_OBJECT

private slots:
    void cleanup();
    void faceInEveryStyle_data();
    void faceInEveryStyle();
    void everyWindowsButtonsHaveTheFace();

private:
    QString m_defaultStyle = QApplication::style()->name();
};

void PushButtonTest::cleanup()
{
    QApplication::setStyle(m_defaultStyle);
    closeMainWindow(m_form);
}

void PushButtonTest::faceInEveryStyle_data()
{
    QTest::addColumn<QString>("style");
    for (const QString& style : QStyleFactory::keys()) {
        QTest::newRow(qPrintable(style)) << style;
    }
}

void PushButtonTest::faceInEveryStyle()
{
    QFETCH(QString, style);
    QApplication::setStyle(style);
    QWidget window;
    QPushButton* button =
        addButton(&window, "Command2", "OK", QRect(10, 10, 113, 57), QApplication::font());
    auto* other =
        addButton(&window, "Command1", "Exit", QRect(10, 80, 105, 41), QApplication::font());
    window.resize(200, 140);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    const QImage up = button->grab().toImage();
    QVERIFY(faceShown(up));
    QCOMPARE(focusFramePixels(up), 0);

    button->setDown(true);
    const QImage pressed = button->grab().toImage();
    button->setDown(false);
    QVERIFY(faceShown(pressed));
    QVERIFY(pressed != up);

    button->setFocus();
    const QImage focused = button->grab().toImage();
    QVERIFY(faceShown(focused));
    QVERIFY(focusFramePixels(focused) > 10);

    button->setEnabled(false);
    QVERIFY(faceShown(button->grab().toImage()));
    QVERIFY(button->grab().toImage() != up);
}

void PushButtonTest::everyWindowsButtonsHaveTheFace()
{
    QTemporaryDir dir;
    startMainWindow(m_form, {pathOf(dir)});
    for (const char* name : {"Command1", "Command2", "Command3", "Command4"}) {
        QVERIFY2(faceShown(button(name)->grab().toImage()), name);
    }
    button("Command3")->click();
    QVERIFY(m_form->referenceWindow() != nullptr);
    QVERIFY(
        faceShown(control<QPushButton>(m_form->referenceWindow(), "Command1")->grab().toImage()));
}

QTEST_MAIN(PushButtonTest)
#include "push_button_test.moc"
