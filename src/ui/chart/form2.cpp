// The chart window: its layout, the drawing of the chart and the cursor tracking.
#include "ui/chart/form2.h"

#include "calc/chart_coordinates.h"
#include "data/material_table.h"
#include "text/number_text.h"
#include "ui/chart/chart_colours.h"
#include "ui/chart/chart_surface.h"
#include "ui/chart/depth_dose_window.h"
#include "ui/chart/line_shape.h"
#include "ui/chart/window_picture.h"
#include "ui/common/caption.h"
#include "ui/common/fonts.h"
#include "ui/common/module1.h"
#include "ui/common/nested_loop.h"
#include "ui/common/placement.h"
#include "ui/common/save_file.h"
#include "ui/common/twips.h"
#include "ui/common/widgets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace vorn {

namespace {

// A position on Picture1 given in twips from its top-left corner, in chart units.
ChartPoint surfaceTwips(double xTwips, double yTwips)
{
    return fromPixel({xTwips / kTwipsPerPixel, yTwips / kTwipsPerPixel});
}

float chartX(double energyMeV)
{
    return static_cast<float>(curveX(energyMeV));
}
float chartY(double stoppingMeVCm2PerG, int decadeShift)
{
    return static_cast<float>(curveY(stoppingMeVCm2PerG, decadeShift));
}

// "10" in 16 points with its anchor at the top-left corner, the exponent in 10 points after it
// at the same top: a superscript.
void drawTickLabel(ChartCanvas& canvas, ChartPoint anchor, std::string_view exponent)
{
    canvas.setFontSize(16);
    canvas.setTextPosition(anchor);
    canvas.drawText(QStringLiteral("10"), TextEnd::LineContinues);
    canvas.setFontSize(10);
    canvas.drawText(QString::fromUtf8(exponent.data(), qsizetype(exponent.size())),
                    TextEnd::LineEnds);
}

// The whole drawing of the surface: grid, curves, masks, frame, tick labels and axis texts.
// An ion whose stopping powers outgrow the eight decades gets them moved up by whole decades:
// the same grid and label places, the curves and the labels' exponents shifted.
void drawChart(ChartCanvas& canvas, const MaterialTable& table)
{
    const int decadeShift = stoppingDecadeShift(table);
    canvas.clear();
    canvas.setLineWidth(1);
    for (int decade = 0; decade < kHorizontalGridDecades; ++decade) {
        for (int step = 1; step <= 10; ++step) {
            const auto y = static_cast<float>(gridLinePosition(decade, step));
            canvas.line({0, y}, {kPlotRight, y}, kGrey);
        }
    }
    for (int decade = 0; decade < kVerticalGridDecades; ++decade) {
        for (int step = 1; step <= 10; ++step) {
            const auto x = static_cast<float>(gridLinePosition(decade, step));
            canvas.line({x, 0}, {x, kPlotTop}, kGrey);
        }
    }

    canvas.setLineWidth(2);
    const std::array<std::pair<StoppingKind, QColor>, 3> curves{{{StoppingKind::Electronic, kRed},
                                                                 {StoppingKind::Nuclear, kYellow},
                                                                 {StoppingKind::Total, kWhite}}};
    for (const auto& [kind, color] : curves) {
        // The curve starts at x = 0, the place of 0.001 MeV, whatever row 1's energy.
        canvas.point({0, chartY(table.stopping(kind, 1), decadeShift)});
        for (int row = 2; row <= kTableRows; ++row) {
            canvas.lineTo(
                {chartX(table.energy(row)), chartY(table.stopping(kind, row), decadeShift)}, color);
        }
    }

    // Mask what the grid and the curves drew above and below the plot area.
    canvas.filledBox(kUpperStripCorner1, kUpperStripCorner2, kNavy);
    canvas.filledBox(kLowerStripCorner1, kLowerStripCorner2, kNavy);
    canvas.box({0, 0}, {kPlotRight, kPlotTop}, kWhite);

    for (const TickLabel& label : kEnergyTickLabels) {
        drawTickLabel(canvas, label.anchor, label.exponent);
    }
    canvas.setFontSize(16);
    canvas.setTextPosition(kEnergyAxisTitlePosition);
    canvas.drawText(QStringLiteral("Proton kinetic energy,   MeV"), TextEnd::LineEnds);
    for (std::size_t decade = 0; decade < kStoppingTickLabels.size(); ++decade) {
        drawTickLabel(canvas, kStoppingTickLabels[decade].anchor,
                      stoppingTickExponent(static_cast<int>(decade), decadeShift));
    }

    // "MeV" over "cm2/g" with a small raised "2".
    canvas.setFontSize(14);
    canvas.setTextPosition(kStoppingUnitMevPosition);
    canvas.drawText(QStringLiteral("MeV"), TextEnd::LineEnds);
    canvas.setTextPosition(kStoppingUnitCm2PerGPosition);
    canvas.drawText(QStringLiteral("cm"), TextEnd::LineContinues);
    canvas.setFontSize(8);
    canvas.drawText(QStringLiteral("2"), TextEnd::LineContinues);
    canvas.setFontSize(14);
    canvas.drawText(QStringLiteral("/g"), TextEnd::LineEnds);
}

// The gap between the end of an ion's name line and the legend beside it, in pixels.
constexpr int kNameLegendGapPixels = 8;

// The plot area's right edge on the window, in pixels from its left: the first pixel column
// right of the frame.
int plotRightEdge(const QWidget& picture1)
{
    return picture1.x() + surfacePixel({kPlotRight, 0}).x() + 1;
}

}  // namespace

Form2::Form2(const Module1& module, QAbstractItemView* mainList, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_module(module),
      m_mainList(mainList)
{
    registerFontSubstitutes();
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Client area right of the main window, at the same height; a fixed dialog frame.
    setGeometry(twipsToPixels(13950), twipsToPixels(435), twipsToPixels(9855),
                twipsToPixels(11445));
    setFixedSize(twipsToPixels(9855), twipsToPixels(11445));
    QPalette colors = palette();
    colors.setColor(QPalette::Window, kNavy);
    colors.setColor(QPalette::WindowText, kWhite);
    setPalette(colors);
    setAutoFillBackground(true);

    const auto makeLabel = [this](const char* name, const QString& text, int leftTwips,
                                  int topTwips, double points) {
        return addTextLabel(this, name, text, layoutFont(kTimesNewRoman, points),
                            QPoint(twipsToPixels(leftTwips), twipsToPixels(topTwips)));
    };
    makeLabel("Label3", QStringLiteral("Proton Stopping Power"), 840, 240, 18);
    m_label1 = makeLabel("Label1", QStringLiteral("Label1"), 840, 960, 18);
    m_label2 = makeLabel("Label2", QStringLiteral("Label2"), 840, 1440, 18);
    makeLabel("Label8", QStringLiteral("Stopping power"), 7200, 240, 15.75);
    makeLabel("Label4", QStringLiteral("Electronic"), 7680, 700, 15.75);
    makeLabel("Label7", QStringLiteral("(Collision)"), 7680, 950, 15.75);
    makeLabel("Label5", QStringLiteral("Nuclear"), 7680, 1300, 15.75);
    makeLabel("Label6", QStringLiteral("Total"), 7680, 1675, 15.75);

    // The legend: the curves' colours left of their names.
    const std::array<std::pair<const char*, QColor>, 3> legend{
        {{"Line3", kRed}, {"Line4", kYellow}, {"Line5", kWhite}}};
    for (std::size_t i = 0; i < legend.size(); ++i) {
        auto* line = new LineShape(QString::fromLatin1(legend[i].first), legend[i].second, 2, this);
        const auto yTwips = static_cast<float>(1080 + 360 * int(i));
        line->setX1(6480);
        line->setY1(yTwips);
        line->setX2(7440);
        line->setY2(yTwips);
        connect(line, &LineShape::changed, this, qOverload<>(&QWidget::update));
        m_legendLines[i] = line;
    }

    m_picture1 = new ChartSurface(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->move(twipsToPixels(120), twipsToPixels(2040));
    m_picture1->setFont(layoutFont(kTimesNewRoman, 14.25));

    // The crosshair in its design place, visible: Line1 spans the plot area's height, Line2
    // its width.
    m_line1 = new LineShape(QStringLiteral("Line1"), kYellow, 1, m_picture1);
    m_line1->setX1(surfaceTwips(3120, 303).x);
    m_line1->setY1(surfaceTwips(3120, 303).y);
    m_line1->setX2(surfaceTwips(3120, 8254).x);
    m_line1->setY2(surfaceTwips(3120, 8254).y);
    m_line2 = new LineShape(QStringLiteral("Line2"), kYellow, 1, m_picture1);
    m_line2->setX1(surfaceTwips(792, 4680).x);
    m_line2->setY1(surfaceTwips(792, 4680).y);
    m_line2->setX2(surfaceTwips(9291, 4680).x);
    m_line2->setY2(surfaceTwips(9291, 4680).y);
    m_picture1->trackLine(m_line1);
    m_picture1->trackLine(m_line2);

    // A pointer that leaves the surface from the plot (fast into the legend, or off the
    // window) takes the crosshair with it, as a move outside the plot area does.
    connect(m_picture1, &ChartSurface::pointerLeft, this, [this] {
        if (m_tracking) {
            m_tracking = false;
            m_picture1->unsetCursor();
            m_line1->setVisible(false);
            m_line2->setVisible(false);
        }
    });
    connect(m_picture1, &ChartSurface::mouseMoved, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, ChartPoint point) {
                Picture1_MouseMove(buttons, modifiers, point.x, point.y);
            });
    setUpActions();
}

QWidget* Form2::picture1() const
{
    return m_picture1;
}

int Form2::stoppingDecadeShift() const
{
    // Before its first drawing the window will draw the loaded table.
    return m_rendered ? m_stoppingDecadeShift : vorn::stoppingDecadeShift(m_module.table);
}

void Form2::renderChart(const MaterialTable& table, double densityGPerCm3)
{
    const QString name = QString::fromStdString(table.materialName());
    const QString densityText = QString::fromStdString(formatDensity(densityGPerCm3));
    setWindowTitle(QStringLiteral("  ") + name + QStringLiteral("     Density = ") + densityText +
                   QStringLiteral(" [g/cm3]"));
    // An ion's table says on the name line whose it is and that its energies are per nucleon:
    // the axis reads the same numbers as MeV/u then.
    const TableProjectile& projectile = table.projectile();
    // A proton's name stands whole as far as the plot area reaches. An ion's line, longer by
    // its projectile, ends short of the legend beside it, which it would be drawn over.
    if (projectile.energyPerNucleon()) {
        const int legendLeft =
            static_cast<int>(std::floor(m_legendLines[0]->x1() / kTwipsPerPixel)) -
            kNameLegendGapPixels;
        setOneLineText(
            *m_label1, name, legendLeft,
            QStringLiteral("  (%1 ions, MeV/u)").arg(QString::fromStdString(projectile.name)));
    } else {
        setOneLineText(*m_label1, name, plotRightEdge(*m_picture1));
    }
    m_label2->setText(QStringLiteral("Density = ") + densityText + QStringLiteral(" [g/cm3]"));
    m_label2->adjustSize();

    m_table = table;
    m_stoppingDecadeShift = vorn::stoppingDecadeShift(table);
    {
        ChartCanvas canvas(*m_picture1);
        drawChart(canvas, table);
    }

    m_line1->setVisible(false);
    m_line2->setVisible(false);
    m_rendered = true;
    m_density = densityGPerCm3;
    // The loaded table's file, not the one picked last: a pick after the load is not drawn.
    m_drawnFile = m_module.loadedFilePath;
    m_drawnProvenance = m_module.loadedProvenance;
    m_depthDoseCurrent = false;
}

DepthDoseWindow* Form2::depthDoseWindow() const
{
    return m_depthDose;
}

Form2::~Form2()
{
    // Not children of this window (a child would be freed with it while one of its own
    // dialogs waits), each depth-dose window is closed for good in its own way.
    for (const QPointer<DepthDoseWindow>& window : m_depthDoseWindows) {
        if (window != nullptr) {
            window->discard();
        }
    }
}

void Form2::openDepthDoseCurve()
{
    if (!m_rendered) {
        return;
    }
    if (const std::optional<QString> refusal = depthDoseRefusal(m_table)) {
        warn(*refusal);
        return;
    }
    // A window of its own for the material drawn last; one opened for a material drawn
    // before stays as it is, and a new one opens.
    if (m_depthDose == nullptr || !m_depthDoseCurrent) {
        std::optional<DataFolder> folder;
        for (const DataFolder& candidate : m_module.searchFolders) {
            if (!folder && m_drawnFile.parent_path() == candidate.path) {
                folder = candidate;
            }
        }
        m_depthDose = m_drawnProvenance
                          ? new DepthDoseWindow(m_table, *m_drawnProvenance)
                          : new DepthDoseWindow(m_table, m_density, m_drawnFile, folder);
        // The stack's materials come from the folders the main window lists.
        MaterialSearch search;
        search.userFolder = userDataFolderFromEnvironment();
        if (!m_module.dataFolder.empty()) {
            search.candidates = {m_module.dataFolder};
        }
        m_depthDose->setMaterialSearch(std::move(search));
        m_depthDoseCurrent = true;
        m_depthDoseWindows.emplace_back(m_depthDose);
        // Over this window, cascaded, never over the main window's controls.
        const auto open = std::count_if(
            m_depthDoseWindows.begin(), m_depthDoseWindows.end(),
            [](const QPointer<DepthDoseWindow>& window) { return window != nullptr; });
        placeOver(*m_depthDose, *this, static_cast<int>(open));
    }
    m_depthDose->show();
    m_depthDose->raise();
    m_depthDose->activateWindow();
}

void Form2::Picture1_MouseMove(Qt::MouseButtons /*button*/, Qt::KeyboardModifiers /*shift*/,
                               float x, float y)
{
    m_tracking = insidePlotArea({x, y});
    if (!m_tracking) {
        m_picture1->unsetCursor();
        m_line1->setVisible(false);
        m_line2->setVisible(false);
        return;
    }
    if (m_picture1->cursor().shape() != Qt::CrossCursor) {
        m_picture1->setCursor(Qt::CrossCursor);
    }
    const int row = nearestRow(m_module.table, x);
    m_line1->setX(x);
    m_line2->setY(y);
    m_line1->setVisible(true);
    m_line2->setVisible(true);
    // The main window's row display follows the list's current row and runs now, nested; for
    // a row of at most 100 MeV it moves Line1 from the pointer onto the row's mark.
    if (m_mainList != nullptr && m_mainList->model() != nullptr) {
        const QModelIndex index = m_mainList->model()->index(row - 1, 0);
        if (index.isValid()) {
            m_mainList->setCurrentIndex(index);
        }
    }
}

void Form2::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintLegend(painter);
}

void Form2::paintLegend(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const LineShape* line : m_legendLines) {
        const int width = line->widthPixels();
        // A line of even width along pixel corners, of odd width through pixel centres.
        const double offset = width % 2 == 1 ? 0.5 : 0.0;
        painter.setPen(QPen(line->color(), width, Qt::SolidLine, Qt::FlatCap));
        if (line->isVisible()) {
            painter.drawLine(QPointF(std::floor(line->x1() / kTwipsPerPixel) + offset,
                                     std::floor(line->y1() / kTwipsPerPixel) + offset),
                             QPointF(std::floor(line->x2() / kTwipsPerPixel) + offset,
                                     std::floor(line->y2() / kTwipsPerPixel) + offset));
        }
    }
}

void Form2::setUpActions()
{
    // The chart's context menu, anywhere on the window.
    addMenuAction(this, {this}, "actionCopyChart", QStringLiteral("Copy Chart"), &Form2::copyChart);
    addMenuAction(this, {this}, "actionSaveChart", QStringLiteral("Save Chart As…"),
                  &Form2::saveChartAs);
    addMenuAction(this, {this}, "actionSaveTable", QStringLiteral("Save Table As…"),
                  &Form2::saveTableRequested);
    addMenuAction(this, {this}, "actionDepthDoseCurve", QStringLiteral("Depth-Dose Curve…"),
                  &Form2::openDepthDoseCurve);
}

void Form2::paintPicture(QPainter& painter) const
{
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!label->isHidden()) {
            // Through the painter: vectors in a drawing, the screen's pixels in an image.
            label->render(&painter, label->pos(), QRegion(), QWidget::RenderFlags());
        }
    }
    paintLegend(painter);
    if (m_rendered) {
        paintSurface(painter, *m_picture1,
                     [this](ChartCanvas& canvas) { drawChart(canvas, m_table); });
    } else {
        paintSurface(painter, *m_picture1, {});
    }
}

QImage Form2::chartImage(int scale) const
{
    return windowPicture(*this, *m_picture1, scale,
                         [this](QPainter& painter) { paintPicture(painter); });
}

std::optional<QString> Form2::saveChartImage(const QString& path, int scale) const
{
    return savePng(path, chartImage(scale));
}

std::optional<QString> Form2::saveChartSvg(const QString& path) const
{
    const TableProjectile& projectile = m_table.projectile();
    const QString description =
        projectile.energyPerNucleon()
            ? QStringLiteral(
                  "Stopping power of %1 ions against their kinetic energy per nucleon "
                  "(MeV/u), drawn by Vorn")
                  .arg(QString::fromStdString(projectile.name))
            : QStringLiteral("Proton stopping power, drawn by Vorn");
    return saveSvg(path, *this, *m_picture1, QString::fromStdString(m_table.materialName()),
                   description, [this](QPainter& painter) { paintPicture(painter); });
}

void Form2::discard()
{
    if (m_busy == 0) {
        delete this;
        return;
    }
    m_discarded = true;
    hide();
}

void Form2::copyChart()
{
    QGuiApplication::clipboard()->setImage(chartImage());
}

void Form2::saveChartAs()
{
    const NestedLoop busy(*this, m_busy, m_discarded);
    const std::optional<QString> failure = askAndSaveChart(
        this, QString::fromStdString(m_table.materialName()),
        [this](int scale) { return chartImage(scale); },
        [this](const QString& path) { return saveChartSvg(path); }, m_discarded);
    if (failure) {
        warn(*failure);
    }
}

void Form2::warn(const QString& text)
{
    const NestedLoop busy(*this, m_busy, m_discarded);
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, wrappableText(text), QMessageBox::Ok,
                    this);
    box.exec();
}

}  // namespace vorn
