// The depth-dose window: its fields, the drawing of the curve and the crosshair read-out.
#include "ui/chart/depth_dose_window.h"

#include "calc/units.h"
#include "engine/queries.h"
#include "text/input_error.h"
#include "text/number_text.h"
#include "ui/chart/chart_colours.h"
#include "ui/chart/chart_surface.h"
#include "ui/chart/line_shape.h"
#include "ui/chart/window_picture.h"
#include "ui/common/caption.h"
#include "ui/common/fonts.h"
#include "ui/common/nested_loop.h"
#include "ui/common/save_file.h"
#include "ui/common/widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Room between a text and a mark or an edge, in chart units.
constexpr float kGap = 0.2f;

// A number with four significant digits for the figures and the read-out ("15.75", "0.2225").
QString fourDigits(double value)
{
    return QString::fromStdString(significantText(value, 4));
}

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Where the table's numbers come from: its file, or only its name and density when the file
// cannot be read again.
Provenance provenanceOf(const std::filesystem::path& file, const MaterialTable& table,
                        double densityGPerCm3, const std::optional<DataFolder>& folder)
{
    Provenance provenance;
    try {
        provenance = fileProvenance(file, table, densityGPerCm3);
    } catch (const InputError&) {
        return {table.materialName(), densityGPerCm3, {}, {}, {}};
    }
    provenance.folder = folder;
    return provenance;
}

// " (user folder)" for a table of a folder other than the bundled one, else nothing.
QString folderMark(const std::optional<DataFolder>& folder)
{
    if (!folder || folder->role == FolderRole::Bundled) {
        return {};
    }
    return QStringLiteral(" (") + qText(std::string(folderRoleName(folder->role))) +
           QStringLiteral(" folder)");
}

}  // namespace

DepthDoseWindow::DepthDoseWindow(const MaterialTable& table, double densityGPerCm3,
                                 const std::filesystem::path& file,
                                 const std::optional<DataFolder>& folder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_subject(materialOfTable(table, provenanceOf(file, table, densityGPerCm3, folder))),
      m_density(densityGPerCm3)
{
    registerFontSubstitutes();
    setObjectName(QStringLiteral("DepthDoseWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Depth-Dose Curve: ") + qText(table.materialName()) +
                   folderMark(folder));
    setFixedSize(657, 761);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, kNavy);
    colors.setColor(QPalette::WindowText, kWhite);
    setPalette(colors);
    setAutoFillBackground(true);

    const QFont font = layoutFont(kTimesNewRoman, 12);
    m_material = addTextLabel(this, "materialLabel",
                              qText(table.materialName()) + QStringLiteral(", ") +
                                  qText(plainNumberText(densityGPerCm3)) +
                                  QStringLiteral(" g/cm3") + folderMark(folder),
                              layoutFont(kTimesNewRoman, 14), QPoint(8, 6));
    addTextLabel(this, "energyLabel", QStringLiteral("Energy"), font, QPoint(8, 40));
    m_energy = addControl<QLineEdit>(this, "energyField", QRect(70, 36, 120, 26), font);
    m_energy->setText(QStringLiteral("150 MeV"));
    m_energy->setToolTip(QStringLiteral("The beam's energy: 150, 150 MeV, 0.15 GeV"));
    addTextLabel(this, "spreadLabel", QStringLiteral("Energy spread"), font, QPoint(205, 40));
    m_spread = addControl<QLineEdit>(this, "spreadField", QRect(310, 36, 120, 26), font);
    m_spread->setText(QStringLiteral("0"));
    m_spread->setToolTip(QStringLiteral(
        "One standard deviation of the beam's energy: 1.5 MeV, or 1% of the energy"));
    m_draw = addButton(this, "drawButton", "Draw", QRect(445, 34, 80, 30), font);
    m_figures = addTextLabel(this, "figuresLabel", QString(), font, QPoint(8, 72));
    m_readout = addTextLabel(this, "readoutLabel", QString(), font, QPoint(8, 116));
    m_readout->setWordWrap(true);
    m_readout->setFixedWidth(width() - 2 * m_readout->x());
    m_readout->setAutoFillBackground(true);

    m_surface = new ChartSurface(this);
    m_surface->setObjectName(QStringLiteral("depthDoseSurface"));
    m_surface->move(8, 144);
    m_line1 = new LineShape(QStringLiteral("Line1"), kYellow, 1, m_surface);
    m_line2 = new LineShape(QStringLiteral("Line2"), kYellow, 1, m_surface);
    m_line1->setVisible(false);
    m_line2->setVisible(false);
    m_surface->trackLine(m_line1);
    m_surface->trackLine(m_line2);

    addMenuAction(this, {this}, "actionCopyChart", QStringLiteral("Copy Chart"),
                  &DepthDoseWindow::copyChart);
    addMenuAction(this, {this}, "actionSaveChart", QStringLiteral("Save Chart As…"),
                  &DepthDoseWindow::saveChartAs);
    addMenuAction(this, {this}, "actionSaveCurve", QStringLiteral("Save Curve As…"),
                  &DepthDoseWindow::saveCurveAs);

    connect(m_draw, &QPushButton::clicked, this, &DepthDoseWindow::drawButton_Click);
    connect(m_energy, &QLineEdit::returnPressed, this, &DepthDoseWindow::drawButton_Click);
    connect(m_spread, &QLineEdit::returnPressed, this, &DepthDoseWindow::drawButton_Click);
    // Leaving the surface fast leaves no move outside the plot area: hide the crosshair so.
    connect(m_surface, &ChartSurface::pointerLeft, this, [this] {
        surface_MouseMove({-1000.0f, -1000.0f});
    });
    connect(m_surface, &ChartSurface::mouseMoved, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, ChartPoint point) {
                surface_MouseMove(point);
            });

    try {
        checkRangeColumn(table, RangeKind::Csda, table.materialName());
        checkRangeColumn(table, RangeKind::Projected, table.materialName());
    } catch (const InputError& error) {
        m_draw->setEnabled(false);
        say(QString::fromStdString(error.what()));
        return;
    }
    if (!knownNuclei(m_subject)) {
        m_draw->setEnabled(false);
        say(QStringLiteral("The composition of ") + qText(table.materialName()) +
            QStringLiteral(" is not known, so neither is its Z/A: no straggling, no curve."));
        return;
    }
    m_drawable = true;
    if (table.energy(1) <= 150 && 150 <= table.energy(kTableRows)) {
        drawButton_Click();
    }
}

DepthDoseWindow::~DepthDoseWindow() = default;

void DepthDoseWindow::say(const QString& message)
{
    // Within the window's width, wrapped onto more lines where needed; a message of two
    // lines stands over the top of the surface rather than past the window's right edge.
    m_readout->setText(message);
    // An empty label has no height for its width (-1): it takes none.
    m_readout->setFixedHeight(std::max(0, m_readout->heightForWidth(m_readout->width())));
    m_readout->raise();
}

void DepthDoseWindow::drawButton_Click()
{
    if (!m_drawable) {
        return;
    }
    try {
        const QuantityText energy = parseQuantity(m_energy->text().toStdString(), Quantity::Energy);
        QueryOptions options;
        options.energySpread = m_spread->text().toStdString();
        BraggAnswer answer = braggQuery(m_subject, {energy, 0}, options);
        answer.report.program = "vorn";
        m_curve = std::move(answer.curve);
        m_curveSpreadMeV = answer.model.energySpreadMeV;
        m_curveReport = std::make_unique<Report>(std::move(answer.report));
        m_curveHasPeak = answer.hasPeak;
        m_lowerPeakCm.reset();
        if (answer.lowerPeakDepth) {
            m_lowerPeakCm = answer.lowerPeakDepth->value;  // the query's default unit: cm
        }
        m_lowerPeakToEntrance = answer.lowerPeakToEntrance;
        // The figures' line says where the highest dose is the entrance's; the read-out line
        // gives the model's other warnings.
        QStringList warnings;
        for (const std::string& warning : answer.warnings) {
            if (answer.hasPeak || warning != answer.warnings.back()) {
                warnings << qText(warning);
            }
        }
        m_modelWarning = warnings.isEmpty()
                             ? QString()
                             : QStringLiteral("Model: ") + warnings.join(QStringLiteral(".  "));
    } catch (const std::exception& error) {
        say(QString::fromStdString(error.what()));
        return;
    }
    drawCurve(*m_curve);
    say(m_modelWarning);
}

void DepthDoseWindow::drawCurve(const DepthDoseCurve& curve)
{
    m_frame = depthDoseFrame(curve.depthGPerCm2.back() / m_density);
    {
        ChartCanvas canvas(*m_surface);
        paintCurve(canvas);
    }
    const DepthDoseFigures& f = curve.figures;
    const auto cm = [this](double gPerCm2) { return gPerCm2 / m_density; };
    if (!m_curveHasPeak) {
        // The highest dose is the entrance's: no peak and no R80 on the entrance slope, but
        // the Bragg peak below it where there is one.
        const QString lower =
            m_lowerPeakCm ? QStringLiteral("Bragg peak at ") + fourDigits(*m_lowerPeakCm) +
                                QStringLiteral(" cm, ") + fourDigits(100 * m_lowerPeakToEntrance) +
                                QStringLiteral(" % of the entrance dose")
                          : QStringLiteral("no Bragg peak");
        m_figures->setText(fourDigits(curve.energyMeV) +
                           QStringLiteral(" MeV:  dose highest at the entrance,  ") + lower +
                           QStringLiteral("\nCSDA range ") +
                           fourDigits(cm(curve.csdaRangeGPerCm2)) + QStringLiteral(" cm,  sigma ") +
                           fourDigits(cm(curve.sigmaGPerCm2)) + QStringLiteral(" cm"));
        m_figures->adjustSize();
        m_line1->setVisible(false);
        m_line2->setVisible(false);
        return;
    }
    m_figures->setText(fourDigits(curve.energyMeV) + QStringLiteral(" MeV:  peak at ") +
                       fourDigits(cm(f.peakDepth)) + QStringLiteral(" cm,  R90 ") +
                       fourDigits(cm(f.r90)) + QStringLiteral(" cm,  R80 ") +
                       fourDigits(cm(f.r80)) + QStringLiteral(" cm,  R50 ") +
                       fourDigits(cm(f.r50)) + QStringLiteral(" cm\ndistal fall-off 80-20 % ") +
                       fourDigits(cm(f.distalFalloff())) + QStringLiteral(" cm,  peak/entrance ") +
                       fourDigits(f.peakToEntrance()) + QStringLiteral(",  sigma ") +
                       fourDigits(cm(curve.sigmaGPerCm2)) + QStringLiteral(" cm"));
    m_figures->adjustSize();
    m_line1->setVisible(false);
    m_line2->setVisible(false);
}

void DepthDoseWindow::paintCurve(ChartCanvas& canvas) const
{
    const DepthDoseCurve& curve = *m_curve;
    const DepthDoseFigures& f = curve.figures;
    const auto cm = [this](double gPerCm2) { return gPerCm2 / m_density; };
    const auto at = [this](double depthCm, double relative) {
        return depthDosePoint(m_frame, depthCm, relative);
    };

    // The axes' steps by count, so that no sum of steps falls short of the last.
    const long depthSteps = std::lround(m_frame.depth.max / m_frame.depth.step);
    const long doseSteps = std::lround(m_frame.dose.max / m_frame.dose.step);
    const auto depthTick = [this](long k) { return static_cast<double>(k) * m_frame.depth.step; };
    const auto doseTick = [this](long k) { return static_cast<double>(k) * m_frame.dose.step; };

    canvas.clear();
    canvas.setLineWidth(1);
    for (long k = 0; k <= depthSteps; ++k) {
        canvas.line(at(depthTick(k), 0), at(depthTick(k), m_frame.dose.max), kGrey);
    }
    for (long k = 0; k <= doseSteps; ++k) {
        canvas.line(at(0, doseTick(k)), at(m_frame.depth.max, doseTick(k)), kGrey);
    }

    canvas.setLineWidth(2);
    canvas.point(at(0, curve.doseMeVCm2PerG.front() / f.peakDose));
    for (std::size_t i = 1; i < curve.depthGPerCm2.size(); ++i) {
        canvas.lineTo(at(cm(curve.depthGPerCm2[i]), curve.doseMeVCm2PerG[i] / f.peakDose), kWhite);
    }

    // The peak and R80, each marked by a line up to its dose and named beside it, where the
    // curve has a peak.
    canvas.setFontSize(11);
    if (m_curveHasPeak) {
        paintPeakMarks(canvas);
    }
    canvas.setLineWidth(1);
    canvas.box({0, 0}, {kPlotRight, kPlotTop}, kWhite);
    canvas.setFontSize(11);
    // Depth labels centred under their ticks, kept inside the surface: the last one ("25000"
    // for a gas) ran off its right edge.
    const auto surfaceRight = static_cast<float>(kSurfaceLeft + kSurfaceWidth);
    for (long k = 0; k <= depthSteps; ++k) {
        const QString label = qText(axisLabel(depthTick(k)));
        const float width = canvas.textWidth(label);
        const float x = std::clamp(at(depthTick(k), 0).x - width / 2,
                                   static_cast<float>(kSurfaceLeft), surfaceRight - width - kGap);
        canvas.setTextPosition({x, -0.1f});
        canvas.drawText(label, TextEnd::LineEnds);
    }
    for (long k = 0; k <= doseSteps; k += 2) {
        canvas.setTextPosition({-1.2f, at(0, doseTick(k)).y + 0.3f});
        canvas.drawText(qText(axisLabel(100 * doseTick(k))), TextEnd::LineEnds);
    }
    canvas.setFontSize(14);
    canvas.setTextPosition({6.0f, -0.9f});
    canvas.drawText(QStringLiteral("Depth,   cm"), TextEnd::LineEnds);
    canvas.setFontSize(12);
    canvas.setTextPosition({-1.5f, 19.05f});
    canvas.drawText(m_curveHasPeak ? QStringLiteral("Dose,   % of the peak")
                                   : QStringLiteral("Dose,   % of the entrance dose"),
                    TextEnd::LineEnds);
}

void DepthDoseWindow::paintPeakMarks(ChartCanvas& canvas) const
{
    const DepthDoseFigures& f = m_curve->figures;
    const auto cm = [this](double gPerCm2) { return gPerCm2 / m_density; };
    const auto at = [this](double depthCm, double relative) {
        return depthDosePoint(m_frame, depthCm, relative);
    };
    const ChartPoint peakTop = at(cm(f.peakDepth), 1);
    canvas.line(at(cm(f.peakDepth), 0), peakTop, kYellow);
    // Each name stands clear of its own mark: on the side where it fits inside the plot.
    // leftX, rightX: the marks the text must clear (the R80 text clears the peak's too).
    const auto besideMark = [](float leftX, float rightX, float width, bool leftFirst) {
        const float left = leftX - kGap - width;
        const float right = rightX + kGap;
        const bool leftFits = left >= kGap;
        const bool rightFits = right + width <= kPlotRight - kGap;
        if (leftFirst) {
            return leftFits || !rightFits ? std::max(left, kGap) : right;
        }
        return rightFits || !leftFits ? right : left;
    };
    const QString peakText =
        QStringLiteral("peak ") + fourDigits(cm(f.peakDepth)) + QStringLiteral(" cm");
    canvas.setTextPosition(
        {besideMark(peakTop.x, peakTop.x, canvas.textWidth(peakText), true), peakTop.y + 0.75f});
    canvas.drawText(peakText, TextEnd::LineEnds);
    const ChartPoint r80Top = at(cm(f.r80), 0.8);
    canvas.line(at(cm(f.r80), 0), r80Top, kRed);
    const QString r80Text = QStringLiteral("R80 ") + fourDigits(cm(f.r80)) + QStringLiteral(" cm");
    canvas.setTextPosition(
        {besideMark(std::min(peakTop.x, r80Top.x), r80Top.x, canvas.textWidth(r80Text), false),
         r80Top.y + 0.3f});
    canvas.drawText(r80Text, TextEnd::LineEnds);
}

void DepthDoseWindow::surface_MouseMove(ChartPoint position)
{
    if (!m_curve || !insidePlotArea(position)) {
        m_surface->unsetCursor();
        if (m_line1->isVisible()) {
            say(m_modelWarning);  // the read-out leaves with the crosshair
        }
        m_line1->setVisible(false);
        m_line2->setVisible(false);
        return;
    }
    m_surface->setCursor(Qt::CrossCursor);
    const DepthDoseCurve& curve = *m_curve;
    const double depthCm = depthDoseValue(m_frame, position).depthCm;
    // The curve's dose at that depth, linear between its steps.
    const double step = curve.depthGPerCm2[1] - curve.depthGPerCm2[0];
    const double index = depthCm * m_density / step;
    const auto i = std::min(static_cast<std::size_t>(index), curve.depthGPerCm2.size() - 2);
    const double t = std::min(1.0, index - static_cast<double>(i));
    const double dose = (1 - t) * curve.doseMeVCm2PerG[i] + t * curve.doseMeVCm2PerG[i + 1];
    const double relative = dose / curve.figures.peakDose;

    m_line1->setX1(position.x);
    m_line1->setY1(0);
    m_line1->setX2(position.x);
    m_line1->setY2(kPlotTop);
    const float y = depthDosePoint(m_frame, depthCm, relative).y;
    m_line2->setX1(0);
    m_line2->setY1(y);
    m_line2->setX2(kPlotRight);
    m_line2->setY2(y);
    m_line1->setVisible(true);
    m_line2->setVisible(true);
    say(QStringLiteral("depth ") + fourDigits(depthCm) + QStringLiteral(" cm:  dose ") +
        fourDigits(100 * relative) + QStringLiteral(" % of the peak, ") + fourDigits(dose) +
        QStringLiteral(" MeV cm2/g per proton/cm2"));
}

void DepthDoseWindow::paintPicture(QPainter& painter) const
{
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (QLabel* label : {m_material, m_figures}) {
        label->render(&painter, label->pos(), QRegion(), QWidget::RenderFlags());
    }
    // Where the window has its fields, the picture says the beam they drew: its energy and
    // energy spread, which the figures do not give.
    if (m_curve) {
        painter.setFont(m_figures->font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QString beam = QStringLiteral("Beam: ") + fourDigits(m_curve->energyMeV) +
                             QStringLiteral(" MeV, energy spread ") + fourDigits(m_curveSpreadMeV) +
                             QStringLiteral(" MeV (one standard deviation)");
        painter.drawText(QRect(m_material->x(), m_energy->y(), width(), m_energy->height()),
                         Qt::AlignLeft | Qt::AlignVCenter, beam);
    }
    painter.save();
    if (m_curve) {
        paintSurface(painter, *m_surface, [this](ChartCanvas& canvas) { paintCurve(canvas); });
    } else {
        paintSurface(painter, *m_surface, {});
    }
    painter.restore();
    // The model's warning where the window shows it, over the top of the surface as there
    // when it takes more than one line.
    if (m_curve && !m_modelWarning.isEmpty()) {
        painter.setFont(m_readout->font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area(m_readout->x(), m_readout->y(), m_readout->width(), height());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        painter.fillRect(painter.boundingRect(area, flags, m_modelWarning),
                         palette().color(QPalette::Window));
        painter.drawText(area, flags, m_modelWarning);
    }
}

QImage DepthDoseWindow::chartImage(int scale) const
{
    return windowPicture(*this, *m_surface, scale,
                         [this](QPainter& painter) { paintPicture(painter); });
}

std::optional<QString> DepthDoseWindow::saveChartImage(const QString& path, int scale) const
{
    return savePng(path, chartImage(scale));
}

std::optional<QString> DepthDoseWindow::saveChartSvg(const QString& path) const
{
    return saveSvg(path, *this, *m_surface, qText(m_subject.name()),
                   QStringLiteral("Proton depth-dose curve, drawn by Vorn"),
                   [this](QPainter& painter) { paintPicture(painter); });
}

std::string DepthDoseWindow::curveCsv() const
{
    if (!m_curveReport) {
        return {};
    }
    return formatReport(*m_curveReport, OutputFormat::Csv, VORN_VERSION);
}

std::optional<QString> DepthDoseWindow::saveCurveCsv(const QString& path) const
{
    const std::string csv = curveCsv();
    return writeWholeFile(path, [&csv](QIODevice& file) {
        return file.write(csv.data(), static_cast<qint64>(csv.size())) ==
               static_cast<qint64>(csv.size());
    });
}

void DepthDoseWindow::copyChart()
{
    QGuiApplication::clipboard()->setImage(chartImage());
}

void DepthDoseWindow::saveChartAs()
{
    const NestedLoop busy(*this, m_busy, m_discarded);
    const std::optional<QString> failure = askAndSaveChart(
        this, qText(m_subject.name()) + QStringLiteral(" depth dose"),
        [this](int scale) { return chartImage(scale); },
        [this](const QString& path) { return saveChartSvg(path); }, m_discarded);
    if (failure) {
        warn(*failure);
    }
}

void DepthDoseWindow::saveCurveAs()
{
    if (!m_curve) {
        return;
    }
    const NestedLoop busy(*this, m_busy, m_discarded);
    const std::optional<SaveTarget> target =
        askSaveTarget(this, QStringLiteral("Save Curve As"), QStringLiteral("folders/table"),
                      qText(m_subject.name()) + QStringLiteral(" depth dose"),
                      {{QStringLiteral("CSV file"), QStringLiteral(".csv")}});
    if (!target || m_discarded) {
        return;
    }
    if (const std::optional<QString> failure = saveCurveCsv(target->path)) {
        warn(*failure);
    } else {
        rememberSaveFolder(QStringLiteral("folders/table"), target->path);
    }
}

void DepthDoseWindow::discard()
{
    if (m_busy == 0) {
        delete this;
        return;
    }
    m_discarded = true;
    hide();
}

void DepthDoseWindow::warn(const QString& text)
{
    const NestedLoop busy(*this, m_busy, m_discarded);
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, text, QMessageBox::Ok, this);
    box.exec();
}

}  // namespace vorn
