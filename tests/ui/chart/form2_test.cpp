// The chart window: its layout, the drawing at pixel positions of known chart coordinates,
// and the cursor tracking driving a stand-in for the main window's table list.
#include "ui/chart/form2.h"
#include "calc/chart_coordinates.h"
#include "data/material_table.h"
#include "physics/data_set.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "physics/stopping_table.h"
#include "ui/chart/chart_surface.h"
#include "ui/chart/line_shape.h"
#include "ui/common/module1.h"
#include "ui/support/file_bytes.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <numbers>

using namespace vorn;

namespace {

const QColor kNavy(0, 0, 128);
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);

constexpr double kLn10 = std::numbers::ln10;

// The energy whose mark (markerX) is exactly the given value: the nearest energy, moved by
// ulps until the sum in markerX rounds to it.
double energyWithMark(double mark)
{
    double energy = std::exp(mark - kMarkerXOffset);
    for (int i = 0; i < 64 && markerX(energy) != mark; ++i) {
        energy = std::nextafter(energy, markerX(energy) < mark ? 1e9 : 0.0);
    }
    return energy;
}

// Rows 60 and 61 have marks of 7.25 and 7.375 exactly, so that 7.3125 lies halfway.
constexpr int kExactMarkRow = 60;
constexpr double kExactMark = 7.25;
constexpr double kExactNextMark = 7.375;

// Energies evenly spaced in log from 0.001 to 10000 MeV. The curves are straight lines of the
// chart, far apart: electronic (red) from y = 12 down to 8; nuclear (yellow) from 4 down to
// -1.95, crossing the lower strip and ending below it; total (white) from 14 up to 19, leaving
// the plot area through its top near x = 14.2.
double yellowY(double x)
{
    return 4.0 - 5.95 * x / curveX(10000);
}
double whiteY(double x)
{
    return 14.0 + 5.0 * x / curveX(10000);
}
double redY(double x)
{
    return 12.0 - 4.0 * x / curveX(10000);
}

MaterialTable lineTable(const std::string& name)
{
    MaterialTable table;
    table.setMaterialName(name);
    for (int row = 1; row <= kTableRows; ++row) {
        double energy = 0.001 * std::pow(10.0, 7.0 * (row - 1) / (kTableRows - 1));
        if (row == kExactMarkRow) {
            energy = energyWithMark(kExactMark);
        } else if (row == kExactMarkRow + 1) {
            energy = energyWithMark(kExactNextMark);
        }
        const double x = curveX(energy);
        table.setEnergy(row, energy);
        // curveY(S) = 4 ln 10 + ln S, so S = exp(y - 4 ln 10).
        table.setStopping(StoppingKind::Electronic, row, std::exp(redY(x) - 4 * kLn10));
        table.setStopping(StoppingKind::Nuclear, row, std::exp(yellowY(x) - 4 * kLn10));
        table.setStopping(StoppingKind::Total, row, std::exp(whiteY(x) - 4 * kLn10));
    }
    return table;
}

ChartPoint at(double x, double y)
{
    return {static_cast<float>(x), static_cast<float>(y)};
}

QColor pixelColor(const QImage& image, ChartPoint point)
{
    return image.pixelColor(surfacePixel(point));
}

// A widget position that fromPixel turns into exactly the given chart point: toPixel alone
// can miss it by a rounding, so the nearby doubles are tried too. Not every float is
// reachable: fromPixel's y is 19.1 minus a product, so near y = 0 it steps by 3.6e-15 and
// y = 0 itself lies between two steps.
QPointF exactPosition(ChartPoint point)
{
    const PixelPoint pixel = toPixel(point);
    const auto nudged = [](double value, int steps) {
        for (int i = 0; i < std::abs(steps); ++i) {
            value = std::nextafter(value, steps > 0 ? 1e9 : -1e9);
        }
        return value;
    };
    QPointF found(-1, -1);
    for (int steps = 0; steps <= 64 && found.x() < 0; ++steps) {
        for (const int signedSteps : {steps, -steps}) {
            const double x = nudged(pixel.x, signedSteps);
            if (fromPixel({x, pixel.y}).x == point.x) {
                found.setX(x);
            }
        }
    }
    for (int steps = 0; steps <= 64 && found.y() < 0; ++steps) {
        for (const int signedSteps : {steps, -steps}) {
            const double y = nudged(pixel.y, signedSteps);
            if (fromPixel({pixel.x, y}).y == point.y) {
                found.setY(y);
            }
        }
    }
    if (found.x() < 0 || found.y() < 0) {
        qFatal("no widget position gives chart point %g, %g", double(point.x), double(point.y));
    }
    return found;
}

void moveMouse(QWidget* widget, QPointF position, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Records the regions that a widget repaints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

qint64 area(const QRegion& region)
{
    qint64 sum = 0;
    for (const QRect& rect : region) {
        sum += qint64(rect.width()) * rect.height();
    }
    return sum;
}

// Uranium in liquid water by our physics, energies per nucleon: its stopping powers peak near
// 10^5 MeV cm2/g, far above the unshifted axis.
MaterialTable uraniumInWater()
{
    const physics::DataSet& dataSet = physics::icru49();
    const physics::PhysicsModel model{physics::parseProjectile("238U"), dataSet};
    const auto rows =
        physics::computeStoppingTable(*dataSet.findBundledMaterial("water_liquid"), model);
    MaterialTable table;
    table.setMaterialName("Water, Liquid");
    table.setProjectile({"238U", 92, 238});
    for (int row = 1; row <= kTableRows; ++row) {
        const physics::StoppingTableRow& computed = rows[static_cast<std::size_t>(row - 1)];
        table.setEnergy(row, computed.energyMeV / model.projectile.massNumber);
        table.setStopping(StoppingKind::Electronic, row, computed.electronicMeVCm2PerG);
        table.setStopping(StoppingKind::Nuclear, row, computed.nuclearMeVCm2PerG);
        table.setStopping(StoppingKind::Total, row, computed.totalMeVCm2PerG);
    }
    return table;
}

}  // namespace

class Form2Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void windowFrame();
    void captionAndLabels_data();
    void captionAndLabels();
    void longNameIsOneLineCutAtThePlotsEdge_data();
    void longNameIsOneLineCutAtThePlotsEdge();
    void drawing_data();
    void drawing();
    void stripsMask();
    void tickLabelsAndAxisTexts();
    void valuesNotAboveZero();
    void noCrosshairAfterRendering();
    void secondRenderingReplacesTheFirst();
    void crosshairMovesRepaintOnlyItsStrips();
    void crosshairStandsOnThePointersPixel();
    void mouseMoves_data();
    void mouseMoves();
    void outsideKeepsTheSelection_data();
    void outsideKeepsTheSelection();
    void leavingTheSurfaceFastTakesTheCrosshair();
    void realPointerMovesArrive();
    void closeBoxDestroysTheWindow();
    void heavyIonsPeakIsDrawnAndSelectable();

private:
    Module1 m_module;
    std::unique_ptr<QListWidget> m_list;
    QPointer<Form2> m_form;
    int m_rowDisplays = 0;
};

// The data functions read the table too, and they run before init().
void Form2Test::initTestCase()
{
    m_module.table = lineTable("Water, Liquid");
}

void Form2Test::init()
{
    m_module.table = lineTable("Water, Liquid");
    // The main window's table list and its row display, as far as the chart sees them: a new
    // row moves Line1 onto the row's mark for rows up to 100 MeV.
    m_list = std::make_unique<QListWidget>();
    for (int row = 1; row <= kTableRows; ++row) {
        m_list->addItem(QString::number(row));
    }
    m_rowDisplays = 0;
    m_form = new Form2(m_module, m_list.get());
    connect(m_list.get(), &QListWidget::currentRowChanged, m_form, [this](int position) {
        ++m_rowDisplays;
        const double energy = m_module.table.energy(position + 1);
        if (energy <= kRowMarkerMaxEnergy) {
            m_form->line1()->setX(static_cast<float>(markerX(energy)));
            m_form->line1()->setVisible(true);
        }
    });
}

void Form2Test::cleanup()
{
    delete m_form;
    m_list.reset();
}

void Form2Test::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");  // empty size: sized to its text
    QTest::newRow("Picture1") << "Picture1" << QRect(8, 136, 641, 609);
    QTest::newRow("Label3") << "Label3" << QRect(56, 16, 0, 0);
    QTest::newRow("Label1") << "Label1" << QRect(56, 64, 0, 0);
    QTest::newRow("Label2") << "Label2" << QRect(56, 96, 0, 0);
    QTest::newRow("Label8") << "Label8" << QRect(480, 16, 0, 0);
    QTest::newRow("Label4") << "Label4" << QRect(512, 47, 0, 0);
    QTest::newRow("Label7") << "Label7" << QRect(512, 63, 0, 0);
    QTest::newRow("Label5") << "Label5" << QRect(512, 87, 0, 0);
    QTest::newRow("Label6") << "Label6" << QRect(512, 112, 0, 0);
}

void Form2Test::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto* widget = m_form->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (!geometry.size().isEmpty()) {
        QCOMPARE(widget->size(), geometry.size());
    }
    QCOMPARE(widget->palette().color(QPalette::WindowText), kWhite);
}

void Form2Test::windowFrame()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("Form2"));
    QCOMPARE(m_form->geometry(), QRect(930, 29, 657, 763));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags.testFlag(Qt::Dialog));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(m_form->isHidden());
    QCOMPARE(m_form->palette().color(QPalette::Window), kNavy);

    // The line shapes are objects of their owners, in chart units on Picture1 and in twips on
    // the window; the crosshair starts visible in its design place.
    QCOMPARE(m_form->line1()->parent(), m_form->picture1());
    QCOMPARE(m_form->line1()->objectName(), QStringLiteral("Line1"));
    QCOMPARE(m_form->line2()->objectName(), QStringLiteral("Line2"));
    QVERIFY(m_form->line1()->isVisible());
    QCOMPARE(m_form->line1()->property("x1").toFloat(), m_form->line1()->x2());
    QVERIFY(qAbs(m_form->line1()->x1() - 4.4103f) < 1e-4f);
    QVERIFY(qAbs(m_form->line1()->y1() - 18.3988f) < 1e-4f);
    QVERIFY(qAbs(m_form->line2()->y1() - 8.2702f) < 1e-4f);
    QVERIFY(qAbs(m_form->line2()->x2() - 16.1002f) < 1e-4f);
    const std::array<std::pair<const char*, QColor>, 3> legend{
        {{"Line3", kRed}, {"Line4", kYellow}, {"Line5", kWhite}}};
    for (const auto& [name, color] : legend) {
        auto* line = m_form->findChild<LineShape*>(QString::fromLatin1(name));
        QVERIFY2(line != nullptr && line->parent() == m_form, name);
        QCOMPARE(line->color(), color);
        QCOMPARE(line->widthPixels(), 2);
    }
    const QImage window = m_form->grab().toImage();
    QCOMPARE(window.pixelColor(460, 72), kRed);
    QCOMPARE(window.pixelColor(460, 95), kYellow);
    QCOMPARE(window.pixelColor(460, 119), kWhite);
    QCOMPARE(window.pixelColor(420, 72), kNavy);
}

void Form2Test::captionAndLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("density");
    QTest::addColumn<QString>("densityText");
    QTest::newRow("density 1") << "Water, Liquid" << 1.0 << "1.000";
    QTest::newRow("gas, spaces kept") << " Air, Dry " << 0.001205 << "0.001205";
    QTest::newRow("markup shown as text") << "<b>Water</b> &amp;" << 1.0 << "1.000";
}

void Form2Test::captionAndLabels()
{
    QFETCH(QString, name);
    QFETCH(double, density);
    QFETCH(QString, densityText);
    m_form->renderChart(lineTable(name.toStdString()), density);
    QCOMPARE(m_form->windowTitle(), "  " + name + "     Density = " + densityText + " [g/cm3]");
    auto* label1 = m_form->findChild<QLabel*>(QStringLiteral("Label1"));
    auto* label2 = m_form->findChild<QLabel*>(QStringLiteral("Label2"));
    QCOMPARE(label1->text(), name);
    QCOMPARE(label2->text(), "Density = " + densityText + " [g/cm3]");
    QCOMPARE(label2->size(), label2->sizeHint());
    QCOMPARE(label1->textFormat(), Qt::PlainText);
}

void Form2Test::longNameIsOneLineCutAtThePlotsEdge_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("two million letters") << QString(2'000'000, QLatin1Char('W'));
    QTest::newRow("spaces to break at") << QStringLiteral("Water Liquid ").repeated(5000);
    QTest::newRow("outside the BMP") << QString::fromUtf8("\U0001D54E").repeated(100000);
}

void Form2Test::longNameIsOneLineCutAtThePlotsEdge()
{
    QFETCH(QString, name);
    auto* label1 = m_form->findChild<QLabel*>(QStringLiteral("Label1"));
    auto* label2 = m_form->findChild<QLabel*>(QStringLiteral("Label2"));
    m_form->renderChart(lineTable("Water"), 1.0);
    const int oneLine = label1->height();
    m_form->renderChart(lineTable(name.toStdString()), 1.0);
    QCOMPARE(label1->height(), oneLine);
    QVERIFY(label1->geometry().bottom() < label2->geometry().bottom());
    // It is cut with "…" at the frame's right edge (picture x 8, frame column 619).
    QVERIFY(label1->geometry().right() <= 8 + 619);
    QVERIFY(label1->geometry().right() > 8 + 619 - 40);
    QVERIFY2(label1->text().endsWith(QStringLiteral("…")), qPrintable(label1->text().left(80)));
    QVERIFY(name.startsWith(label1->text().chopped(1)));
    QVERIFY(!label1->text().chopped(1).back().isHighSurrogate());
    // The caption keeps the whole name.
    QVERIFY(m_form->windowTitle().contains(name));
}

void Form2Test::drawing_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("color");

    const double x10 = curveX(10000);
    // Grid, 1 pixel grey, away from the curves and the other grid lines.
    QTest::newRow("horizontal grid line") << 10.5 << gridLinePosition(1, 5) << kGrey;
    QTest::newRow("vertical grid line") << gridLinePosition(3, 1) << 5.0 << kGrey;
    QTest::newRow("between grid lines") << 10.5 << 5.0 << kNavy;
    // The rightmost vertical line, 7 ln 10, stands 0.018 right of the frame, visible.
    QTest::newRow("rightmost grid line") << gridLinePosition(7, 1) << 5.0 << kGrey;
    // The frame, 2 pixels wide, drawn over the grid and the strips.
    QTest::newRow("frame left") << 0.0 << 5.0 << kWhite;
    QTest::newRow("frame right") << double(kPlotRight) << 5.0 << kWhite;
    QTest::newRow("frame bottom") << 10.5 << 0.0 << kWhite;
    QTest::newRow("frame top") << 10.5 << double(kPlotTop) << kWhite;
    // The curves through known rows, and their ends right of the frame.
    for (const int row : {2, 40, 66, 100}) {
        const double x = curveX(m_module.table.energy(row));
        QTest::addRow("red through row %d", row) << x << redY(x) << kRed;
        QTest::addRow("white through row %d", row) << x << whiteY(x) << kWhite;
    }
    QTest::newRow("yellow through row 20") << curveX(m_module.table.energy(20))
                                           << yellowY(curveX(m_module.table.energy(20))) << kYellow;
    QTest::newRow("red end") << x10 << redY(x10) << kRed;
    // The upper strip covers the highest horizontal grid line, 8 ln 10, and what the white
    // curve drew above the plot area; the lower strip what yellow drew down to y = -1.9.
    QTest::newRow("white above the plot covered") << 15.5 << whiteY(15.5) << kNavy;
    QTest::newRow("white end covered") << x10 << whiteY(x10) << kNavy;
    QTest::newRow("yellow below the plot covered") << 13.0 << yellowY(13.0) << kNavy;
    QTest::newRow("yellow below the strip visible") << x10 << yellowY(x10) << kYellow;
}

void Form2Test::drawing()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QColor, color);
    m_form->renderChart(m_module.table, 1.0);
    QCOMPARE(pixelColor(m_form->surface()->image(), at(x, y)), color);
}

void Form2Test::stripsMask()
{
    m_form->renderChart(m_module.table, 1.0);
    const QImage& image = m_form->surface()->image();
    // Between x = 0 and 16.6, above the frame up to the top edge and below it down to y = -1.9,
    // nothing of the grid or the curves remains: the white and yellow curves' parts there
    // included. Only texts are drawn into the strips, white on navy, so no pixel has the grid's
    // or a curve's colour. The top grid line (8 ln 10) falls on the frame's upper row.
    const QRect upper(surfacePixel(kUpperStripCorner1), surfacePixel(kUpperStripCorner2));
    const QRect lower(surfacePixel(kLowerStripCorner1), surfacePixel(kLowerStripCorner2));
    const int frameTop = surfacePixel(at(0, kPlotTop)).y() - 1;
    const int frameBottom = surfacePixel(at(0, 0)).y();
    for (const QRect& strip : {upper.normalized(), lower.normalized()}) {
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            if (y >= frameTop && y <= frameBottom) {
                continue;  // the frame's two rows, drawn after the strips
            }
            for (int x = strip.left(); x <= strip.right(); ++x) {
                const QColor color = image.pixelColor(x, y);
                QVERIFY2(color != kGrey && color != kRed && color != kYellow &&
                             (y > frameTop || color == kNavy),
                         qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
    }
    QCOMPARE(pixelColor(image, at(10.5, gridLinePosition(8, 1))), kWhite);
}

void Form2Test::tickLabelsAndAxisTexts()
{
    m_form->renderChart(m_module.table, 1.0);
    const QImage& image = m_form->surface()->image();
    // Some white of the text within a small box right of and below each anchor.
    const auto textNear = [&image](ChartPoint anchor, int width, int height) {
        const QPoint corner = surfacePixel(anchor);
        for (int y = corner.y(); y < corner.y() + height; ++y) {
            for (int x = corner.x(); x < corner.x() + width; ++x) {
                if (image.pixelColor(x, y).lightness() > 200) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const TickLabel& label : kEnergyTickLabels) {
        QVERIFY2(textNear(label.anchor, 20, 20), label.exponent.data());
    }
    for (const TickLabel& label : kStoppingTickLabels) {
        QVERIFY2(textNear(label.anchor, 20, 20), label.exponent.data());
    }
    QVERIFY(textNear(kEnergyAxisTitlePosition, 200, 20));
    QVERIFY(textNear(kStoppingUnitMevPosition, 30, 15));
    QVERIFY(textNear(kStoppingUnitCm2PerGPosition, 30, 15));
    // Nothing drawn left of the stopping-power labels at mid height.
    QVERIFY(!textNear(at(-1.5, 12.5), 5, 20));
}

void Form2Test::valuesNotAboveZero()
{
    // The loader refuses such tables; should one reach the chart, the curve runs off the
    // surface where a logarithm is undefined and the rest of the chart is drawn as usual.
    MaterialTable table = m_module.table;
    table.setStopping(StoppingKind::Nuclear, 50, 0.0);
    table.setStopping(StoppingKind::Electronic, 70, -1.0);
    table.setEnergy(90, 0.0);
    m_form->renderChart(table, 1.0);
    const QImage& image = m_form->surface()->image();
    QCOMPARE(pixelColor(image, at(10.5, gridLinePosition(1, 5))), kGrey);
    QCOMPARE(pixelColor(image, at(0, 5)), kWhite);
    const double x40 = curveX(table.energy(40));
    QCOMPARE(pixelColor(image, at(x40, redY(x40))), kRed);
    const double x120 = curveX(table.energy(120));
    QCOMPARE(pixelColor(image, at(x120, whiteY(x120) - 5)), kNavy);
}

void Form2Test::noCrosshairAfterRendering()
{
    QVERIFY(m_form->line1()->isVisible());
    QVERIFY(m_form->picture1()->grab().toImage() != m_form->surface()->image());
    m_form->renderChart(m_module.table, 1.0);
    QVERIFY(!m_form->line1()->isVisible());
    QVERIFY(!m_form->line2()->isVisible());
    QCOMPARE(m_form->picture1()->grab().toImage(), m_form->surface()->image());
}

void Form2Test::secondRenderingReplacesTheFirst()
{
    // Another material: the same curves shifted down by two units, and its own name.
    MaterialTable other = m_module.table;
    other.setMaterialName("Lead");
    for (int row = 1; row <= kTableRows; ++row) {
        for (const StoppingKind kind :
             {StoppingKind::Electronic, StoppingKind::Nuclear, StoppingKind::Total}) {
            other.setStopping(kind, row, m_module.table.stopping(kind, row) * std::exp(-2.0));
        }
    }
    Form2 fresh(m_module, nullptr);
    fresh.renderChart(other, 11.35);

    m_form->renderChart(m_module.table, 1.0);
    moveMouse(m_form->picture1(), QPointF(300, 300));
    QVERIFY(m_form->line1()->isVisible());
    m_form->renderChart(other, 11.35);
    QCOMPARE(m_form->surface()->image(), fresh.surface()->image());
    QCOMPARE(m_form->windowTitle(), fresh.windowTitle());
    QVERIFY(!m_form->line1()->isVisible());
    QVERIFY(!m_form->line2()->isVisible());
}

void Form2Test::crosshairMovesRepaintOnlyItsStrips()
{
    m_form->renderChart(m_module.table, 1.0);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const QImage drawn = m_form->surface()->image();
    PaintRecorder recorder(m_form->picture1());
    QCoreApplication::processEvents();

    // Across all three curves, then out of the plot area.
    for (const QPointF position : {QPointF(300, 300), QPointF(301.5, 40), QPointF(400, 500)}) {
        recorder.painted = QRegion();
        moveMouse(m_form->picture1(), position);
        QCoreApplication::processEvents();
        QVERIFY(!recorder.painted.isEmpty());
        // Two crosshair strips left and two entered, a few pixels wide each.
        QVERIFY2(area(recorder.painted) < 4 * 3 * 641,
                 qPrintable(QString::number(area(recorder.painted))));
    }
    const QImage crossed = m_form->picture1()->grab().toImage();
    QCOMPARE(crossed.pixelColor(surfacePixel(at(m_form->line1()->x1(), 10.0))), kYellow);
    moveMouse(m_form->picture1(), QPointF(2, 2));
    QCOMPARE(m_form->surface()->image(), drawn);
    QCOMPARE(m_form->picture1()->grab().toImage(), drawn);
}

void Form2Test::crosshairStandsOnThePointersPixel()
{
    // Without a row display, so that the vertical line stays at the pointer.
    Form2 chart(m_module, nullptr);
    chart.renderChart(m_module.table, 1.0);
    QWidget* surface = chart.picture1();
    const auto isYellow = [](const QImage& image, int x, int y) {
        return image.pixelColor(x, y) == kYellow;
    };
    // Line1 checked on row 100, Line2 on column 560: there the drawing has nothing yellow.
    constexpr int kCheckRow = 100;
    constexpr int kCheckColumn = 560;
    int columns = 0;
    for (int x = 0; x < kSurfaceWidthPixels; ++x) {
        moveMouse(surface, QPointF(x, 300));
        if (!chart.line1()->isVisible()) {
            continue;
        }
        ++columns;
        const QImage shown = surface->grab().toImage();
        QVERIFY2(isYellow(shown, x, kCheckRow) && !isYellow(shown, x - 1, kCheckRow) &&
                     !isYellow(shown, x + 1, kCheckRow),
                 qPrintable(QStringLiteral("column %1").arg(x)));
    }
    int rows = 0;
    for (int y = 0; y < kSurfaceHeightPixels; ++y) {
        moveMouse(surface, QPointF(300, y));
        if (!chart.line2()->isVisible()) {
            continue;
        }
        ++rows;
        const QImage shown = surface->grab().toImage();
        QVERIFY2(isYellow(shown, kCheckColumn, y) && !isYellow(shown, kCheckColumn, y - 1) &&
                     !isYellow(shown, kCheckColumn, y + 1),
                 qPrintable(QStringLiteral("row %1").arg(y)));
    }
    // The plot area's columns 53 to 619 and rows 21 to 550.
    QCOMPARE(columns, 567);
    QCOMPARE(rows, 530);
}

void Form2Test::mouseMoves_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("row");        // expected current row, 1 to 132
    QTest::addColumn<double>("line1X");  // where the vertical line ends up
    QTest::addColumn<double>("line2Y");

    const auto exact = [](double x, double y) { return exactPosition(at(x, y)); };
    const double mark1 = markerX(m_module.table.energy(1));
    const double mark2 = markerX(m_module.table.energy(2));
    const float top = kPlotTop;
    const float right = kPlotRight;
    // Whole pixels: the first pixel inside the plot area at each corner.
    const ChartPoint lowerLeft = fromPixel({53, 550});
    const ChartPoint upperRight = fromPixel({619, 21});
    QTest::newRow("lower left pixel") << QPointF(53, 550) << 0 << 1 << mark1 << double(lowerLeft.y);
    QTest::newRow("upper right pixel")
        << QPointF(619, 21) << 0 << 132 << double(upperRight.x) << double(upperRight.y);
    // Exact positions between pixels.
    QTest::newRow("corner 0, 0 (y 1e-6)") << exact(0, 1e-6) << 0 << 1 << mark1 << 1e-6;
    QTest::newRow("corner 16.1, 18.4")
        << exact(right, top) << 0 << 132 << double(right) << double(top);
    QTest::newRow("left of row 1's mark") << exact(mark1 / 2, 9) << 0 << 1 << mark1 << 9.0;
    QTest::newRow("nearer row 2") << exact(mark1 + (mark2 - mark1) * 0.6, 9) << 0 << 2 << mark2
                                  << 9.0;
    QTest::newRow("on a mark") << exact(kExactMark, 9) << 0 << kExactMarkRow << kExactMark << 9.0;
    QTest::newRow("halfway: the higher row") << exact((kExactMark + kExactNextMark) / 2, 9) << 0
                                             << kExactMarkRow + 1 << kExactNextMark << 9.0;
    QTest::newRow("halfway, button held")
        << exact((kExactMark + kExactNextMark) / 2, 9) << int(Qt::LeftButton) << kExactMarkRow + 1
        << kExactNextMark << 9.0;
    // Row 94 is 93 MeV, row 95 105 MeV: up to 100 MeV the row display puts the vertical line
    // onto the row's mark, above it the line stays at the pointer.
    const double mark94 = markerX(m_module.table.energy(94));
    const double mark95 = markerX(m_module.table.energy(95));
    QTest::newRow("up to 100 MeV: on the mark")
        << exact(mark94 + 0.03, 9) << int(Qt::RightButton) << 94 << mark94 << 9.0;
    QTest::newRow("above 100 MeV: at the pointer")
        << exact(mark95 + 0.03, 9) << 0 << 95 << double(float(mark95 + 0.03)) << 9.0;
}

void Form2Test::mouseMoves()
{
    QFETCH(QPointF, position);
    QFETCH(int, buttons);
    QFETCH(int, row);
    QFETCH(double, line1X);
    QFETCH(double, line2Y);
    m_form->renderChart(m_module.table, 1.0);
    const float line1Bottom = m_form->line1()->y2();
    const float line2Left = m_form->line2()->x1();

    moveMouse(m_form->picture1(), position, Qt::MouseButtons(buttons));
    QCOMPARE(m_list->currentRow(), row - 1);
    QCOMPARE(m_rowDisplays, 1);
    QCOMPARE(m_form->picture1()->cursor().shape(), Qt::CrossCursor);
    QVERIFY(m_form->line1()->isVisible());
    QVERIFY(m_form->line2()->isVisible());
    QCOMPARE(m_form->line1()->x1(), static_cast<float>(line1X));
    QCOMPARE(m_form->line1()->x2(), static_cast<float>(line1X));
    QCOMPARE(m_form->line2()->y1(), static_cast<float>(line2Y));
    QCOMPARE(m_form->line2()->y2(), static_cast<float>(line2Y));
    // Only the shared x and y move: the lines still span the plot area.
    QCOMPARE(m_form->line1()->y2(), line1Bottom);
    QCOMPARE(m_form->line2()->x1(), line2Left);
}

void Form2Test::outsideKeepsTheSelection_data()
{
    QTest::addColumn<QPointF>("position");
    const auto exact = [](double x, double y) { return exactPosition(at(x, y)); };
    const float beyondRight = std::nextafter(kPlotRight, 20.0f);
    const float beyondTop = std::nextafter(kPlotTop, 20.0f);
    QTest::newRow("just beyond x = 16.1") << exact(beyondRight, 9);
    QTest::newRow("just beyond y = 18.4") << exact(9, beyondTop);
    QTest::newRow("negative x") << exact(-1e-6, 9);
    QTest::newRow("negative y") << exact(9, -1e-6);
    QTest::newRow("pixel left of the plot") << QPointF(52, 300);
    QTest::newRow("pixel below the plot") << QPointF(300, 551);
    QTest::newRow("pixel right of the plot") << QPointF(620, 300);
    QTest::newRow("pixel above the plot") << QPointF(300, 20);
    QTest::newRow("surface corner") << QPointF(640, 608);
}

void Form2Test::outsideKeepsTheSelection()
{
    QFETCH(QPointF, position);
    m_form->renderChart(m_module.table, 1.0);
    moveMouse(m_form->picture1(), exactPosition(at(kExactMark, 9)));
    QCOMPARE(m_list->currentRow(), kExactMarkRow - 1);

    moveMouse(m_form->picture1(), position, Qt::LeftButton);
    QVERIFY(!insidePlotArea(fromPixel({position.x(), position.y()})));
    QCOMPARE(m_list->currentRow(), kExactMarkRow - 1);
    QCOMPARE(m_rowDisplays, 1);
    QVERIFY(!m_form->line1()->isVisible());
    QVERIFY(!m_form->line2()->isVisible());
    QCOMPARE(m_form->picture1()->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!m_form->picture1()->testAttribute(Qt::WA_SetCursor));
}

void Form2Test::leavingTheSurfaceFastTakesTheCrosshair()
{
    // From the plot straight into the legend: the last move was inside, then only a leave.
    m_form->renderChart(m_module.table, 1.0);
    moveMouse(m_form->picture1(), exactPosition(at(kExactMark, 9)));
    QVERIFY(m_form->line1()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_form->picture1(), &leave);
    QVERIFY(!m_form->line1()->isVisible());
    QVERIFY(!m_form->line2()->isVisible());
    QCOMPARE(m_list->currentRow(), kExactMarkRow - 1);
    // Markers an energy query placed stay when the pointer leaves without tracking.
    m_form->line1()->setVisible(true);
    QCoreApplication::sendEvent(m_form->picture1(), &leave);
    QVERIFY(m_form->line1()->isVisible());
}

void Form2Test::realPointerMovesArrive()
{
    m_form->renderChart(m_module.table, 1.0);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTest::mouseMove(m_form->picture1(), QPoint(300, 300));
    QTRY_VERIFY(m_form->line2()->isVisible());
    QCOMPARE(m_form->line2()->y1(), fromPixel({300, 300}).y);
}

void Form2Test::closeBoxDestroysTheWindow()
{
    m_form->renderChart(m_module.table, 1.0);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QVERIFY(m_form->close());
    QTRY_VERIFY(m_form.isNull());
    // The list and the table are not the window's: both outlive it.
    QCOMPARE(m_list->count(), kTableRows);
    QCOMPARE(m_module.table.materialName(), std::string("Water, Liquid"));
}

void Form2Test::heavyIonsPeakIsDrawnAndSelectable()
{
    m_module.table = uraniumInWater();
    int peakRow = 1;
    for (int row = 2; row <= kTableRows; ++row) {
        if (m_module.table.stopping(StoppingKind::Total, row) >
            m_module.table.stopping(StoppingKind::Total, peakRow)) {
            peakRow = row;
        }
    }
    m_form->renderChart(m_module.table, 1.0);
    const int shift = m_form->stoppingDecadeShift();
    QCOMPARE(shift, stoppingDecadeShift(m_module.table));
    QVERIFY(shift >= 2);

    // The peak is drawn inside the plot, white on the total curve, and the mouse there selects
    // its row with the crosshair standing on it.
    const double peakX = curveX(m_module.table.energy(peakRow));
    const double peakY = curveY(m_module.table.stopping(StoppingKind::Total, peakRow), shift);
    QVERIFY(insidePlotArea(at(peakX, peakY)));
    QCOMPARE(pixelColor(m_form->surface()->image(), at(peakX, peakY)), kWhite);
    moveMouse(m_form->picture1(), exactPosition(at(peakX, peakY)));
    QCOMPARE(m_list->currentRow(), peakRow - 1);
    QVERIFY(m_form->line2()->isVisible());
    QCOMPARE(m_form->line2()->y1(), static_cast<float>(peakY));

    // The stopping-power labels read the moved decades, 10^(shift - 4) at the bottom up to
    // 10^(shift + 4); the energy labels stay -3 to 4.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("uranium.svg"));
    QCOMPARE(m_form->saveChartSvg(path), std::nullopt);
    const QByteArray svg = test::fileBytes(path);
    // Exponents above 4 are the stopping axis's alone, and -4 is gone from it.
    for (int exponent = 5; exponent <= shift + 4; ++exponent) {
        QVERIFY2(svg.contains(QByteArray(">") + QByteArray::number(exponent) + "<"),
                 qPrintable(QString::number(exponent)));
    }
    QVERIFY(!svg.contains(">-4<"));
}

QTEST_MAIN(Form2Test)
#include "form2_test.moc"
