// The depth-dose window on the bundled tables: the curve where its figures say, the fields
// that redraw it or say why not, the crosshair read-out, and how the chart window opens it.
#include "ui/chart/depth_dose_window.h"

#include "calc/depth_dose_chart.h"
#include "data/material_table.h"
#include "ui/chart/chart_surface.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/common/module1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace vorn;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);

#ifdef VORN_BUNDLED_DATA_DIR
const std::filesystem::path kData = VORN_BUNDLED_DATA_DIR;
#else
const std::filesystem::path kData;
#endif

MaterialTable load(const std::string& file, double& density)
{
    MaterialTable table;
    density = loadTableValues(kData / file, table);
    return table;
}

std::string firstLineOf(const std::string& file)
{
    std::ifstream in(kData / file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether a pixel of colour lies within one pixel of where the chart point falls.
bool colourNear(const QImage& image, ChartPoint point, QColor colour)
{
    const QPoint centre = surfacePixel(point);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint p = centre + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixelColor(p) == colour) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class DepthDoseWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void opensWithTheCurveOf150MeVWhereItsFiguresSay();
    void fieldsRedrawOrSayWhyNot();
    void crosshairReadsTheCurveAtThePointer();
    void unknownCompositionDrawsNothing();
    void chartWindowOpensItForTheMaterialDrawn();

private:
    double m_density = 0;
    MaterialTable m_water;
};

void DepthDoseWindowTest::init()
{
    if (kData.empty() || !std::filesystem::exists(kData / "Water, Liquid.kem")) {
        QSKIP("the bundled tables are not built");
    }
    m_water = load("Water, Liquid.kem", m_density);
}

void DepthDoseWindowTest::opensWithTheCurveOf150MeVWhereItsFiguresSay()
{
    DepthDoseWindow window(m_water, m_density, firstLineOf("Water, Liquid.kem"));
    QVERIFY(window.curve().has_value());
    const DepthDoseCurve& curve = *window.curve();
    QCOMPARE(curve.energyMeV, 150.0);
    QVERIFY2(window.figuresLabel()->text().contains(QStringLiteral("R80 15.75 cm")),
             qPrintable(window.figuresLabel()->text()));

    const DepthDoseFrame frame = depthDoseFrame(curve.depthGPerCm2.back() / m_density);
    const QImage& image = window.surface()->image();
    const DepthDoseFigures& f = curve.figures;
    QVERIFY(colourNear(image, depthDosePoint(frame, f.peakDepth / m_density, 1), kWhite));
    QVERIFY(colourNear(image, depthDosePoint(frame, 0, f.entranceDose / f.peakDose), kWhite));
    QVERIFY(colourNear(image, depthDosePoint(frame, f.r80 / m_density, 0.4), kRed));
}

void DepthDoseWindowTest::fieldsRedrawOrSayWhyNot()
{
    DepthDoseWindow window(m_water, m_density, firstLineOf("Water, Liquid.kem"));
    const double narrowFalloff = window.curve()->figures.distalFalloff();

    window.energyField()->setText(QStringLiteral("100 MeV"));
    window.spreadField()->setText(QStringLiteral("1%"));
    QTest::keyClick(window.spreadField(), Qt::Key_Return);
    QCOMPARE(window.curve()->energyMeV, 100.0);
    QVERIFY(window.figuresLabel()->text().startsWith(QStringLiteral("100 MeV:")));
    const double wideFalloff = window.curve()->figures.distalFalloff();

    window.spreadField()->setText(QStringLiteral("0"));
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    QVERIFY(window.curve()->figures.distalFalloff() < wideFalloff);
    QVERIFY(window.curve()->figures.distalFalloff() < narrowFalloff);

    struct Case {
        const char* energy;
        const char* spread;
        const char* message;
    };
    const Case cases[] = {
        {"20000", "0", "20000 is outside the table of Water, Liquid: 0.001 to 10000 MeV"},
        {"12 furlongs", "0", "12 furlongs: unknown unit 'furlongs'"},
        {"100", "3 x", "3 x: unknown unit 'x'"},
        {"100", "-1%", "-1%: below zero"},
    };
    const QString figures = window.figuresLabel()->text();
    for (const Case& c : cases) {
        window.energyField()->setText(QString::fromUtf8(c.energy));
        window.spreadField()->setText(QString::fromUtf8(c.spread));
        QTest::mouseClick(window.drawButton(), Qt::LeftButton);
        QVERIFY2(window.readoutLabel()->text().startsWith(QString::fromUtf8(c.message)),
                 qPrintable(window.readoutLabel()->text()));
        QCOMPARE(window.figuresLabel()->text(), figures);
    }
}

void DepthDoseWindowTest::crosshairReadsTheCurveAtThePointer()
{
    DepthDoseWindow window(m_water, m_density, firstLineOf("Water, Liquid.kem"));
    const DepthDoseCurve& curve = *window.curve();
    const DepthDoseFrame frame = depthDoseFrame(curve.depthGPerCm2.back() / m_density);
    const ChartPoint atPeak = depthDosePoint(frame, curve.figures.peakDepth / m_density, 0.3);
    window.surface_MouseMove(atPeak);
    QVERIFY(window.line1()->isVisible() && window.line2()->isVisible());
    QCOMPARE(window.line1()->x1(), atPeak.x);
    // The horizontal line stands on the curve, at its peak here, whatever the pointer's height.
    QVERIFY(std::abs(window.line2()->y1() - depthDosePoint(frame, 0, 1).y) < 0.02);
    QVERIFY2(window.readoutLabel()->text().startsWith(QStringLiteral("depth 15.6")),
             qPrintable(window.readoutLabel()->text()));
    QVERIFY(window.readoutLabel()->text().contains(QStringLiteral("dose 100 %")) ||
            window.readoutLabel()->text().contains(QStringLiteral("dose 99.9")));

    window.surface_MouseMove({-0.5f, 5});
    QVERIFY(!window.line1()->isVisible() && !window.line2()->isVisible());
}

void DepthDoseWindowTest::unknownCompositionDrawsNothing()
{
    MaterialTable mine = m_water;
    mine.setMaterialName("My own water");
    DepthDoseWindow window(mine, m_density, "Measured at our lab");
    QVERIFY(!window.curve().has_value());
    QVERIFY(!window.drawButton()->isEnabled());
    QVERIFY(window.readoutLabel()->text().contains(QStringLiteral("is not known")));
}

void DepthDoseWindowTest::chartWindowOpensItForTheMaterialDrawn()
{
    Module1 module;
    double density = 0;
    module.table = load("Zinc.ke", density);
    module.selectedFilePath = kData / "Zinc.ke";
    auto* form2 = new Form2(module, nullptr);
    form2->openDepthDoseCurve();
    QVERIFY(form2->depthDoseWindow() == nullptr);  // nothing drawn yet

    form2->renderChart(module.table, density);
    // Another material loaded later does not change the window's.
    module.table = m_water;
    form2->openDepthDoseCurve();
    QPointer<DepthDoseWindow> window = form2->depthDoseWindow();
    QVERIFY(window != nullptr);
    QCOMPARE(window->objectName(), QStringLiteral("DepthDoseWindow"));
    // Zinc's composition comes from line 1 of its file, computed by Vorn.
    QVERIFY(window->curve().has_value());
    QVERIFY(window->isVisible());
    form2->openDepthDoseCurve();
    QCOMPARE(form2->depthDoseWindow(), window.data());

    delete form2;
    QVERIFY(window.isNull());
}

QTEST_MAIN(DepthDoseWindowTest)
#include "depth_dose_window_test.moc"
