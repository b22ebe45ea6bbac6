// The windows on screens they do not fit at the desktop's scale: laid out at the largest scale
// that fits, never below 100 %, and the chart window beside the main window, not over it.
#include "app/application.h"
#include "ui/chart/depth_dose_window.h"
#include "ui/chart/form2.h"
#include "ui/common/placement.h"
#include "ui/main/form1.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/test_tables.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vorn;
using namespace vorn::test;

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void factorKeeps100PercentAndFitsAbove();
    void windowsFitTheScreenAtTheLargestScale_data();
    void windowsFitTheScreenAtTheLargestScale();
    void aSecondInstanceTakesTheNextPlace();
};

void ScreenFitTest::aSecondInstanceTakesTheNextPlace()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The second claim comes while the first still holds its place, as a second process's.
    const int first = claimInstanceSlot();
    const int second = claimInstanceSlot();
    qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    QCOMPARE(instanceOffset(0), QPoint(0, 0));
    QVERIFY(instanceOffset(1).x() > 0 && instanceOffset(1).y() > 0);
}

void ScreenFitTest::factorKeeps100PercentAndFitsAbove()
{
    const QSize needed = sideBySideClientSize() + kFrameAllowance;
    // Room enough: the scale stays as the desktop set it.
    QCOMPARE(fittingScaleFactor(needed, 1.5), 1.0);
    QCOMPARE(fittingScaleFactor(needed * 2, 1.0), 1.0);
    // Too small at 100 %: 100 % it stays.
    QCOMPARE(fittingScaleFactor(needed / 2, 1.0), 1.0);
    // Too small at 150 %: the largest that fits, down to 100 % and no further.
    const double half = fittingScaleFactor(needed / 2, 1.5);
    QCOMPARE(half, 1.0 / 1.5);
    const double some = fittingScaleFactor(needed * 0.9, 1.5);
    QVERIFY(qAbs(some - 0.9) < 0.01);
}

void ScreenFitTest::windowsFitTheScreenAtTheLargestScale_data()
{
    QTest::addColumn<QSize>("screenPixels");
    QTest::addColumn<QByteArray>("fontDpi");
    QTest::addColumn<QByteArray>("scaleFactor");
    QTest::addColumn<double>("lowestRatio");
    QTest::addColumn<double>("highestRatio");
    QTest::addColumn<bool>("chartBeside");
    QTest::newRow("150 % on 1920 x 1080")
        << QSize(1920, 1080) << QByteArray("144") << QByteArray() << 1.0 << 1.2 << true;
    QTest::newRow("100 % on 1920 x 1080")
        << QSize(1920, 1080) << QByteArray() << QByteArray() << 1.0 << 1.0 << true;
    QTest::newRow("100 % on a small screen")
        << QSize(1024, 600) << QByteArray() << QByteArray() << 1.0 << 1.0 << false;
    QTest::newRow("200 % on 3840 x 2160")
        << QSize(3840, 2160) << QByteArray() << QByteArray("2") << 2.0 << 2.0 << true;
}

void ScreenFitTest::windowsFitTheScreenAtTheLargestScale()
{
    QFETCH(QSize, screenPixels);
    QFETCH(QByteArray, fontDpi);
    QFETCH(QByteArray, scaleFactor);
    QFETCH(double, lowestRatio);
    QFETCH(double, highestRatio);
    QFETCH(bool, chartBeside);

    // Qt reads QT_FONT_DPI once per process: each screen runs in a process of its own.
    if (!qEnvironmentVariableIsSet("VORN_SCREEN_FIT_CASE")) {
        char name[] = "screen_fit_test";
        char* arguments[] = {name, nullptr};
        int count = 1;
        const QCoreApplication core(count, arguments);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_SCREEN_FIT_CASE"), QString());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                    {QStringLiteral("windowsFitTheScreenAtTheLargestScale:") +
                     QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitCode() == 0 && output.contains("Totals: 3 passed"), output.constData());
        return;
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,"
                                  "\"height\":%2,\"logicalDpi\":96,\"dpr\":1}]}")
                       .arg(screenPixels.width())
                       .arg(screenPixels.height())
                       .toUtf8());
    }
    const std::filesystem::path data = pathOf(dir) / "vorn-data";
    writeTestTable(data, "Carbon.ke", testMaterial("Carbon", 2.0));

    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    for (const auto& [name, value] :
         {std::pair{"QT_FONT_DPI", fontDpi}, std::pair{"QT_SCALE_FACTOR", scaleFactor}}) {
        if (value.isEmpty()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    char program[] = "screen_fit_test";
    char* argv[] = {program, nullptr};
    int argc = 1;
    auto app = std::make_unique<FittedApplication>(argc, argv);
    QPointer<Form1> form = static_cast<Form1*>(startApplication({data}));
    QVERIFY(QTest::qWaitForWindowExposed(form));

    const QScreen* screen = form->screen();
    const double ratio = form->devicePixelRatioF();
    QVERIFY2(ratio >= lowestRatio - 1e-9 && ratio <= highestRatio + 1e-9,
             qPrintable(QString::number(ratio)));
    // The layout's own pixels, whatever the scale: never below them on the screen.
    QCOMPARE(form->size(), QSize(921, 763));
    const QRect available = screen->availableGeometry();
    if (ratio > 1 && fontDpi.size() > 0) {
        // Scaled down from 150 %: the main window, frame and all, lies on the screen.
        QVERIFY(available.contains(form->geometry()));
    }

    pick(control<QListWidget>(form, "File1"), QStringLiteral("Carbon.ke"));
    control<QPushButton>(form, "Command2")->click();
    QWidget* chart = form->chartWindow();
    QVERIFY(chart != nullptr);
    QVERIFY(chart->isVisible());
    // The chart window beside the main window where there is room, never over its controls.
    if (chartBeside) {
        QVERIFY2(!chart->geometry().intersects(form->geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(chart->x()).arg(form->x())));
        QVERIFY(available.contains(chart->geometry()));
    }
    // A depth-dose window opens over the chart window, not over the main window's controls.
    form->chartWindow()->openDepthDoseCurve();
    QWidget* depthDose = form->chartWindow()->depthDoseWindow();
    QVERIFY(depthDose != nullptr);
    if (chartBeside) {
        QVERIFY(!depthDose->geometry().intersects(form->geometry()));
        QVERIFY(depthDose->geometry().intersects(chart->geometry()));
    }
    // After "OK" the keyboard stays with the main window.
    QCOMPARE(QApplication::activeWindow(), form.data());

    delete form.data();
    app.reset();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_FONT_DPI");
    qunsetenv("QT_SCALE_FACTOR");
}

QTEST_APPLESS_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
