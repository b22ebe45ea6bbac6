// The chart window's picture copied and saved: PNG pixels, SVG vectors, the save dialog.
#include "ui/chart/chart_surface.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/main/form1.h"
#include "ui/support/context_menu.h"
#include "ui/support/file_bytes.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_dialog.h"
#include "ui/support/test_tables.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// The share of pixels whose colours differ by more than tolerance in any channel.
double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            differing += std::abs(p.red() - q.red()) > tolerance ||
                                 std::abs(p.green() - q.green()) > tolerance ||
                                 std::abs(p.blue() - q.blue()) > tolerance
                             ? 1
                             : 0;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}

}  // namespace

class ChartExportTest : public MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pngHoldsTheWindowsPixelsWithoutTheCrosshair();
    void pngAtTwiceTheSize();
    void svgParsesAndRendersCloseToThePng();
    void copyChartPutsThePictureOnTheClipboard();
    void unwritablePlaceIsReportedAndNothingIsLeft();
    void chartMenuByRightClickAndMenuKey_data();
    void chartMenuByRightClickAndMenuKey();
    void saveDialogRemembersProposesAndAsksBeforeReplacing();
    void endingWithTheMenuOpenIsClean();
    void endingWithTheSaveDialogOpenIsClean();

private:
    Form2* chart() const { return m_form->chartWindow(); }

    QTemporaryDir m_dir;
    std::filesystem::path m_data;
};

void ChartExportTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = pathOf(m_dir) / "vorn-data";
    writeTestTable(m_data, "Water.kem", testMaterial("Water, Liquid", 1.0));
    // The save dialogs' folders go to the test's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
}

void ChartExportTest::init()
{
    startMainWindow(m_form, {m_data});
    pick("File2", "Water.kem");
    clickOk();
    QVERIFY(chart() != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(chart()));
}

void ChartExportTest::cleanup()
{
    closeMainWindow(m_form);
}

void ChartExportTest::pngHoldsTheWindowsPixelsWithoutTheCrosshair()
{
    const QImage shown = chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The crosshair over the chart is left out of the picture.
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), chart()->mapToGlobal(QPoint(300, 300)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart()->picture1(), &move);
    QVERIFY(chart()->line1()->isVisible());

    const QString path = m_dir.filePath("chart.png");
    QCOMPARE(chart()->saveChartImage(path), std::nullopt);
    const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), chart()->size());
    QCOMPARE(saved, shown);
    const QRect surface = chart()->picture1()->geometry();
    QCOMPARE(saved.copy(surface), chart()->surface()->image());
}

void ChartExportTest::pngAtTwiceTheSize()
{
    const QString path = m_dir.filePath("chart@2x.png");
    QCOMPARE(chart()->saveChartImage(path, 2), std::nullopt);
    const QImage saved(path);
    QCOMPARE(saved.size(), chart()->size() * 2);
    // Scaled back down it is the same picture but for the edges of texts and lines.
    const QImage halved =
        saved.scaled(chart()->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(differingShare(halved, chart()->chartImage(), 96) < 0.01);
}

void ChartExportTest::svgParsesAndRendersCloseToThePng()
{
    const QString path = m_dir.filePath("chart.svg");
    QCOMPARE(chart()->saveChartSvg(path), std::nullopt);
    const QByteArray svg = fileBytes(path);
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox(), chart()->rect());
    // Vectors, not a picture of pixels: the name as text, the curves and grid as paths.
    QVERIFY(!svg.contains("<image"));
    QVERIFY(svg.contains(">Water, Liquid<"));
    QVERIFY(svg.contains("Density = 1.000 [g/cm3]"));
    QVERIFY(svg.count("<polyline") + svg.count("<path") > 100);

    QImage rendered(chart()->size(), QImage::Format_RGB32);
    rendered.fill(Qt::black);
    QPainter painter(&rendered);
    renderer.render(&painter);
    painter.end();
    QVERIFY(differingShare(rendered, chart()->chartImage(), 96) < 0.015);
}

void ChartExportTest::copyChartPutsThePictureOnTheClipboard()
{
    control<QAction>(chart(), "actionCopyChart")->trigger();
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             chart()->chartImage());
}

void ChartExportTest::unwritablePlaceIsReportedAndNothingIsLeft()
{
    const QString path = m_dir.filePath("no such folder/chart.png");
    for (const std::optional<QString>& failure :
         {chart()->saveChartImage(path), chart()->saveChartSvg(path)}) {
        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(QDir::toNativeSeparators(path)), qPrintable(*failure));
    }
    QVERIFY(!QFileInfo::exists(m_dir.filePath("no such folder")));
}

void ChartExportTest::chartMenuByRightClickAndMenuKey_data()
{
    addMenuRequestRows();
}

void ChartExportTest::chartMenuByRightClickAndMenuKey()
{
    QFETCH(MenuRequest, request);
    QWidget* target = request == MenuRequest::RightClick ? chart()->picture1() : chart();
    QCOMPARE(contextMenuActions(target, request, QPoint(300, 300)),
             QStringList({"actionCopyChart", "actionSaveChart", "actionSaveTable",
                          "actionDepthDoseCurve"}));
}

void ChartExportTest::saveDialogRemembersProposesAndAsksBeforeReplacing()
{
    const QString folder = m_dir.filePath("pictures");
    QVERIFY(QDir().mkpath(folder));
    QAction* save = control<QAction>(chart(), "actionSaveChart");

    // First: the proposed name from the material, a name typed without its extension.
    QString proposed;
    {
        ModalDialogAnswerer answerer([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files != nullptr);
            proposed = files->findChild<QLineEdit*>("fileNameEdit")->text();
            files->setDirectory(folder);
            files->selectNameFilter(QStringLiteral("SVG drawing (*.svg)"));
            QCoreApplication::processEvents();
            files->findChild<QLineEdit*>("fileNameEdit")->setText(QStringLiteral("mine"));
            static_cast<QDialog*>(files)->accept();
        });
        save->trigger();
        QCOMPARE(answerer.answered(), 1);
    }
    QCOMPARE(proposed, QStringLiteral("Water, Liquid.png"));
    const QString mine = folder + QStringLiteral("/mine.svg");
    QVERIFY(QSvgRenderer(mine).isValid());

    // Then the dialog opens where the last one saved, and an existing file is replaced only
    // after a "Yes"; a typed extension of another type saves as that type.
    struct Round {
        const char* filter;
        const char* typed;
        QMessageBox::StandardButton answer;
        bool replaced;
    };
    const Round rounds[] = {{"SVG drawing (*.svg)", "mine", QMessageBox::No, false},
                            {"PNG image (*.png)", "mine.svg", QMessageBox::Yes, true}};
    for (const Round& round : rounds) {
        writeBytes(mine, "old");
        QString opened;
        QStringList questions;
        int fileDialogs = 0;
        ModalDialogAnswerer answerer([&](QWidget* dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                if (++fileDialogs > 1) {
                    // A "No" comes back to the dialog with the name as typed.
                    QCOMPARE(files->findChild<QLineEdit*>("fileNameEdit")->text(),
                             QString::fromLatin1(round.typed));
                    static_cast<QDialog*>(files)->reject();
                    return;
                }
                opened = files->directory().absolutePath();
                files->selectNameFilter(QString::fromLatin1(round.filter));
                // The dialog puts the filter's extension on the proposed name first.
                QCoreApplication::processEvents();
                files->findChild<QLineEdit*>("fileNameEdit")
                    ->setText(QString::fromLatin1(round.typed));
                static_cast<QDialog*>(files)->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                questions << box->text();
                box->button(round.answer)->click();
            }
        });
        save->trigger();
        QCOMPARE(opened, QDir(folder).absolutePath());
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions.first().contains(QDir::toNativeSeparators(mine)));
        QCOMPARE(QSvgRenderer(mine).isValid(), round.replaced);
        QCOMPARE(fileDialogs, round.replaced ? 1 : 2);
    }

    // An extension of no offered type is refused, back in the dialog; a failed save leaves
    // the folder to open next as it was.
    const QString missing = m_dir.filePath("gone");
    QVERIFY(QDir().mkpath(missing));
    QStringList warnings;
    int fileDialogs = 0;
    {
        ModalDialogAnswerer answerer([&](QWidget* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                warnings << box->text();
                box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files != nullptr);
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            if (++fileDialogs == 1) {
                files->setDirectory(folder);
                files->selectNameFilter(QStringLiteral("PNG image (*.png)"));
                QCoreApplication::processEvents();
                name->setText(QStringLiteral("pic.jpg"));
                static_cast<QDialog*>(files)->accept();
                return;
            }
            // The folder goes away before the file is written: the save fails.
            files->setDirectory(missing);
            QCoreApplication::processEvents();
            name->setText(QStringLiteral("pic"));
            QDir(missing).removeRecursively();
            static_cast<QDialog*>(files)->accept();
        });
        save->trigger();
    }
    QCOMPARE(fileDialogs, 2);
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings[0].contains(QStringLiteral("pic.jpg is not saved under that name")),
             qPrintable(warnings[0]));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/pic.jpg")));
    QVERIFY2(warnings[1].contains(QStringLiteral("was not saved")), qPrintable(warnings[1]));
    QString reopened;
    {
        ModalDialogAnswerer answerer([&](QWidget* dialog) {
            reopened = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
            static_cast<QDialog*>(dialog)->reject();
        });
        save->trigger();
    }
    QCOMPARE(reopened, QDir(folder).absolutePath());
    // The folders are the only settings written: no file of Qt's dialog beside them.
    QVERIFY(QFileInfo::exists(m_dir.filePath("config/vorn/vorn.conf")));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("config/QtProject.conf")));
}

void ChartExportTest::endingWithTheMenuOpenIsClean()
{
    // The menu does not block: "Exit" (or the desktop ending the session) can come while it
    // is open, and takes the chart window with its menu away.
    const QPoint at(300, 300);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, chart()->picture1()->mapToGlobal(at));
    QApplication::sendEvent(chart()->picture1(), &event);
    QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    button("Command1")->click();
    QTRY_VERIFY(m_form.isNull());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void ChartExportTest::endingWithTheSaveDialogOpenIsClean()
{
    // "Exit" while the chart's save dialog waits: the chart window goes at once from the
    // screen, and is freed once its dialog has returned.
    QPointer<Form2> chartWindow = chart();
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        button("Command1")->click();
        QVERIFY(!chartWindow.isNull() && !chartWindow->isVisible());
        static_cast<QDialog*>(dialog)->reject();
    });
    control<QAction>(chart(), "actionSaveChart")->trigger();
    QCOMPARE(answerer.answered(), 1);
    QTRY_VERIFY(chartWindow.isNull());
    QTRY_VERIFY(m_form.isNull());
}

QTEST_MAIN(ChartExportTest)
#include "chart_export_test.moc"
