// The depth-dose window: its fields, the drawing of the curve and the crosshair read-out.
#include "ui/chart/depth_dose_window.h"

#include "calc/units.h"
#include "engine/layer_text.h"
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

#include <QCheckBox>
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

// The LET curve and its axis, apart from the dose's white.
const QColor kLetColour(0, 255, 255);

// The pristine peaks under a spread-out peak.
const QColor kPristineColour(255, 160, 0);

// The window's height: the chart's rows, and below them the stack before the material and the
// spread-out peak's plateau.
constexpr int kStackRowY = 761;
constexpr int kSobpRowY = kStackRowY + 34;
constexpr int kWindowHeight = kSobpRowY + 34;

// The smallest step of 1, 2, 2.5 or 5 times a power of ten that is at least least.
double niceStep(double least)
{
    if (!(least > 0)) {
        return 1;
    }
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * power >= least * (1 - 1e-12)) {
            return m * power;
        }
    }
    return 10 * power;
}

// The layers of the stack field, as a shell parts a command line: spaces part them except
// inside quotes, which are dropped ("Water, Liquid:1cm"), or inside brackets, where a layer's
// material takes options ([PMMA --density 1.18]:4cm).
std::vector<std::string> stackWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    int brackets = 0;
    for (const char c : text) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
            continue;
        }
        if ((c == '"' || c == '\'') && brackets == 0) {
            quote = c;
            inWord = true;
            continue;
        }
        if ((c == ' ' || c == '\t') && brackets == 0) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
            continue;
        }
        brackets += c == '[' ? 1 : (c == ']' && brackets > 0 ? -1 : 0);
        word += c;
        inWord = true;
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// The figure named name of report, or NaN.
double reportFigure(const Report& report, const std::string& name)
{
    for (const ReportFigure& figure : report.figures) {
        if (figure.name == name) {
            return figure.value;
        }
    }
    return std::nan("");
}

// The column named name of report, one value a row; empty where it has none.
std::vector<double> reportColumn(const Report& report, const std::string& name)
{
    const auto found = std::find_if(report.columns.begin(), report.columns.end(),
                                    [&name](const ReportColumn& c) { return c.name == name; });
    std::vector<double> values;
    if (found == report.columns.end()) {
        return values;
    }
    const auto column = static_cast<std::size_t>(found - report.columns.begin());
    const std::size_t width = report.columns.size();
    std::size_t index = 0;
    report.cells.forEachBlock([&](std::span<const double> cells) {
        for (const double cell : cells) {
            if (index % width == column) {
                values.push_back(cell);
            }
            ++index;
        }
    });
    return values;
}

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

std::optional<QString> depthDoseRefusal(const MaterialTable& table)
{
    const TableProjectile& projectile = table.projectile();
    if (!projectile.energyPerNucleon()) {
        return std::nullopt;
    }
    return QStringLiteral(
               "The depth-dose curve is drawn for protons only. %1 is a table for %2 ions "
               "(energies per nucleon): an ion's curve is shaped by its nuclear fragments, "
               "which Vorn has no model of, so none is drawn for it.")
        .arg(qText(table.materialName()), QString::fromStdString(projectile.name));
}

DepthDoseWindow::DepthDoseWindow(const MaterialTable& table, double densityGPerCm3,
                                 const std::filesystem::path& file,
                                 const std::optional<DataFolder>& folder, QWidget* parent)
    : DepthDoseWindow(table, provenanceOf(file, table, densityGPerCm3, folder), parent)
{
}

DepthDoseWindow::DepthDoseWindow(const MaterialTable& table, const Provenance& provenance,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_subject(materialOfTable(table, provenance)),
      m_density(provenance.densityGPerCm3)
{
    const std::optional<DataFolder>& folder = provenance.folder;
    registerFontSubstitutes();
    setObjectName(QStringLiteral("DepthDoseWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Depth-Dose Curve: ") + qText(table.materialName()) +
                   folderMark(folder));
    setFixedSize(657, kWindowHeight);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, kNavy);
    colors.setColor(QPalette::WindowText, kWhite);
    setPalette(colors);
    setAutoFillBackground(true);

    const QFont font = layoutFont(kTimesNewRoman, 12);
    m_material = addTextLabel(this, "materialLabel", QString(), layoutFont(kTimesNewRoman, 14),
                              QPoint(8, 6));
    // One line within the window: a long name is cut before its density, which stays.
    setOneLineText(*m_material, qText(table.materialName()), width() - m_material->x(),
                   QStringLiteral(", ") + qText(plainNumberText(m_density)) +
                       QStringLiteral(" g/cm3") + folderMark(folder));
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
    m_letBox = addControl<QCheckBox>(this, "letBox", QRect(540, 38, 110, 22), font);
    m_letBox->setText(QStringLiteral("LET_d"));
    m_letBox->setToolTip(QStringLiteral(
        "The dose-averaged LET of the primary protons on a second axis, keV/um, up to R20"));
    addTextLabel(this, "throughLabel", QStringLiteral("Before it"), font,
                 QPoint(8, kStackRowY + 4));
    m_through = addControl<QLineEdit>(this, "throughField", QRect(80, kStackRowY, 445, 26), font);
    m_through->setToolTip(QStringLiteral(
        "Layers the beam passes before the material, MATERIAL:THICKNESS each, parted by "
        "spaces as on the command line: PMMA:4cm \"Air, Dry (near sea level):50cm\""));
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
    m_sobpBox = addControl<QCheckBox>(this, "sobpBox", QRect(8, kSobpRowY + 2, 70, 22), font);
    m_sobpBox->setText(QStringLiteral("SOBP"));
    m_sobpBox->setToolTip(QStringLiteral(
        "A spread-out Bragg peak flat between the two depths, in place of the one beam"));
    addTextLabel(this, "sobpFromLabel", QStringLiteral("from"), font, QPoint(80, kSobpRowY + 4));
    m_sobpFrom = addControl<QLineEdit>(this, "sobpFromField", QRect(120, kSobpRowY, 100, 26), font);
    m_sobpFrom->setText(QStringLiteral("10 cm"));
    addTextLabel(this, "sobpToLabel", QStringLiteral("to"), font, QPoint(230, kSobpRowY + 4));
    m_sobpTo = addControl<QLineEdit>(this, "sobpToField", QRect(255, kSobpRowY, 100, 26), font);
    m_sobpTo->setText(QStringLiteral("15 cm"));
    for (QLineEdit* depth : {m_sobpFrom, m_sobpTo}) {
        depth->setToolTip(QStringLiteral("A depth in the material: 10 cm, 100 mm, 10 g/cm2"));
        connect(depth, &QLineEdit::returnPressed, this, [this] {
            if (m_sobpBox->isChecked()) {
                drawButton_Click();
            }
        });
    }
    connect(m_through, &QLineEdit::returnPressed, this, &DepthDoseWindow::drawButton_Click);
    connect(m_sobpBox, &QCheckBox::toggled, this, [this](bool sobp) {
        // The spread-out peak is the engine's in the material itself, of its own energies,
        // without LET: the one beam's fields wait until it is switched off.
        m_energy->setEnabled(!sobp);
        m_through->setEnabled(!sobp);
        m_letBox->setEnabled(!sobp);
        drawButton_Click();
    });
    connect(m_letBox, &QCheckBox::toggled, this, &DepthDoseWindow::drawButton_Click);
    // Leaving the surface fast leaves no move outside the plot area: hide the crosshair so.
    connect(m_surface, &ChartSurface::pointerLeft, this, [this] {
        surface_MouseMove({-1000.0f, -1000.0f});
    });
    connect(m_surface, &ChartSurface::mouseMoved, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, ChartPoint point) {
                surface_MouseMove(point);
            });

    if (const std::optional<QString> refusal = depthDoseRefusal(table)) {
        m_draw->setEnabled(false);
        say(*refusal);
        return;
    }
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
    m_readout->setText(
        wordsFittedToWidth(message, m_readout->fontMetrics(), m_readout->contentsRect().width()));
    // An empty label has no height for its width (-1): it takes none.
    m_readout->setFixedHeight(std::max(0, m_readout->heightForWidth(m_readout->width())));
    m_readout->raise();
}

void DepthDoseWindow::drawButton_Click()
{
    if (!m_drawable) {
        return;
    }
    if (m_sobpBox->isChecked()) {
        drawSobp();
        return;
    }
    try {
        const QuantityText energy = parseQuantity(m_energy->text().toStdString(), Quantity::Energy);
        QueryOptions options;
        options.energySpread = m_spread->text().toStdString();
        BraggBeam beam;
        beam.let = m_letBox->isChecked();
        beam.through = stackLayers(beam.throughTexts);
        BraggAnswer answer = braggQuery(m_subject, QuantityLine{energy, 0}, beam, options);
        answer.report.program = "vorn";
        m_letD = beam.let ? reportColumn(answer.report, "let_d") : std::vector<double>{};
        m_stackDrawn = beam.throughTexts;
        m_beamText = m_energy->text();
        m_pristine.clear();
        m_sobpDrawn = false;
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
    if (m_stackDrawn.empty()) {
        say(m_modelWarning);
        return;
    }
    QString stack;
    for (const std::string& layer : m_stackDrawn) {
        stack += (stack.isEmpty() ? QString() : QStringLiteral(" ")) + qText(layer);
    }
    say(QStringLiteral("after ") + stack + QStringLiteral(": the beam enters ") +
        qText(m_subject.name()) + QStringLiteral(" at ") + fourDigits(m_curve->energyMeV) +
        QStringLiteral(" MeV, energy spread ") + fourDigits(m_curveSpreadMeV) +
        QStringLiteral(" MeV; depths in ") + qText(m_subject.name()) +
        (m_modelWarning.isEmpty() ? QString() : QStringLiteral(".  ") + m_modelWarning));
}

void DepthDoseWindow::drawSobp()
{
    std::vector<PristinePeak> pristine;
    DepthDoseCurve sum;
    Report curveReport;
    try {
        const QuantityText from = parseQuantity(m_sobpFrom->text().toStdString(), Quantity::Range);
        const QuantityText to = parseQuantity(m_sobpTo->text().toStdString(), Quantity::Range);
        QueryOptions options;
        options.energySpread = m_spread->text().toStdString();
        const Report peaks = sobpQuery(m_subject, from, to, false, options);
        curveReport = sobpQuery(m_subject, from, to, true, options);
        curveReport.program = "vorn";

        // Each pristine peak as the engine's bragg curve of its energy and energy spread; its
        // weight is its share of the protons, so the weighted curves add up to the sum.
        const std::vector<double> energies = reportColumn(peaks, "energy");
        const std::vector<double> spreads = reportColumn(peaks, "energy_spread");
        const std::vector<double> weights = reportColumn(peaks, "weight");
        for (std::size_t i = 0; i < energies.size(); ++i) {
            QueryOptions peakOptions;
            peakOptions.energySpread = shortestNumberText(spreads[i]) + " MeV";
            const QuantityLine energy{
                parseQuantity(shortestNumberText(energies[i]) + " MeV", Quantity::Energy), 0};
            pristine.push_back(
                {energies[i], weights[i], braggQuery(m_subject, energy, peakOptions).curve});
        }

        // The summed curve in the window's own form: depths in g/cm2, doses relative to the
        // plateau's mean, the plateau's end where a single curve has its peak.
        for (const double depthCm : reportColumn(curveReport, "depth")) {
            sum.depthGPerCm2.push_back(depthCm * m_density);
        }
        sum.doseMeVCm2PerG = reportColumn(curveReport, "dose");
        const auto cm = [&](const char* name) { return reportFigure(curveReport, name); };
        sum.energyMeV = energies.empty() ? 0 : energies.front();
        sum.figures.peakDose = cm("plateau_dose");
        sum.figures.entranceDose = cm("entrance_dose");
        sum.figures.peakDepth = cm("plateau_to") * m_density;
        sum.figures.r90 = cm("r90") * m_density;
        sum.figures.r80 = cm("r80") * m_density;
        sum.figures.r20 = cm("r20") * m_density;
        if (sum.depthGPerCm2.size() < 2 || !(sum.figures.peakDose > 0)) {
            say(QStringLiteral("The spread-out peak has no curve to draw."));
            return;
        }
        m_sobpFigures =
            QStringLiteral("SOBP ") + fourDigits(cm("plateau_from")) + QStringLiteral("-") +
            fourDigits(cm("plateau_to")) + QStringLiteral(" cm:  ") +
            QString::number(energies.size()) + QStringLiteral(" peaks, ") +
            fourDigits(energies.empty() ? 0 : energies.back()) + QStringLiteral(" to ") +
            fourDigits(sum.energyMeV) + QStringLiteral(" MeV,  flat within +-") +
            fourDigits(100 * cm("flatness")) + QStringLiteral(" %,  R80 ") + fourDigits(cm("r80")) +
            QStringLiteral(" cm\ndistal fall-off 80-20 % ") +
            fourDigits(cm("distal_falloff_80_20")) + QStringLiteral(" cm,  entrance/plateau ") +
            fourDigits(cm("entrance_to_plateau"));
        m_sobpBeam = QStringLiteral("Spread-out peak of ") + QString::number(energies.size()) +
                     QStringLiteral(" beams, energy spread ") + m_spread->text();
    } catch (const std::exception& error) {
        say(QString::fromStdString(error.what()));
        return;
    }
    m_letD.clear();
    m_stackDrawn.clear();
    m_pristine = std::move(pristine);
    m_sobpDrawn = true;
    m_curveHasPeak = true;  // its plateau stands where a single curve's peak would
    m_lowerPeakCm.reset();
    m_curve = std::move(sum);
    m_curveSpreadMeV = 0;
    m_curveReport = std::make_unique<Report>(std::move(curveReport));
    drawCurve(*m_curve);
    // The sobp query's notes (a plateau flat only within more than 2 %) are the user's to see,
    // in the read-out line while it reads nothing else.
    m_modelWarning.clear();
    for (const std::string& note : m_curveReport->notes) {
        if (note.rfind("the plateau is flat only", 0) == 0) {
            m_modelWarning = qText(note);
        }
    }
    say(m_modelWarning);
}

void DepthDoseWindow::paintPristinePeaks(ChartCanvas& canvas) const
{
    canvas.setLineWidth(1);
    const double plateau = m_curve->figures.peakDose;
    for (const PristinePeak& peak : m_pristine) {
        const DepthDoseCurve& c = peak.curve;
        canvas.point(depthDosePoint(m_frame, 0, peak.weight * c.doseMeVCm2PerG.front() / plateau));
        for (std::size_t i = 1; i < c.depthGPerCm2.size(); ++i) {
            canvas.lineTo(depthDosePoint(m_frame, c.depthGPerCm2[i] / m_density,
                                         peak.weight * c.doseMeVCm2PerG[i] / plateau),
                          kPristineColour);
        }
    }
}

std::vector<QueryLayer> DepthDoseWindow::stackLayers(std::vector<std::string>& texts)
{
    texts = stackWords(m_through->text().toStdString());
    std::vector<QueryLayer> layers;
    for (const std::string& text : texts) {
        // The layer syntax of vorn-calc's slab and bragg --through, read by the same function.
        const LayerText layer = readLayerText(text);
        const std::string key = layer.material.text();
        auto found = m_layerMaterials.find(key);
        if (found == m_layerMaterials.end()) {
            found =
                m_layerMaterials
                    .emplace(key,
                             std::make_unique<Material>(resolveMaterial(layer.material, m_search)))
                    .first;
        }
        layers.push_back({found->second.get(), layer.thickness});
    }
    return layers;
}

void DepthDoseWindow::drawCurve(const DepthDoseCurve& curve)
{
    m_frame = depthDoseFrame(curve.depthGPerCm2.back() / m_density);
    // The LET axis shares the dose axis' grid: a step of it for each dose step, the largest
    // LET_d up to R20 below its top. Past R20 the few protons left carry a LET_d that climbs
    // steeply and means little for the dose, so the curve stops there.
    m_letStepKeVPerUm = 0;
    if (!m_letD.empty()) {
        double largest = 0;
        for (std::size_t i = 0; i < m_letD.size() && i < curve.depthGPerCm2.size(); ++i) {
            if (curve.depthGPerCm2[i] <= curve.figures.r20 && std::isfinite(m_letD[i])) {
                largest = std::max(largest, m_letD[i]);
            }
        }
        const long doseSteps = std::lround(m_frame.dose.max / m_frame.dose.step);
        m_letStepKeVPerUm = niceStep(largest / static_cast<double>(std::max(doseSteps, 1L)));
    }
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
    if (m_sobpDrawn) {
        m_figures->setText(m_sobpFigures);
    }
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

    paintPristinePeaks(canvas);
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
    paintLet(canvas);
    canvas.setFontSize(14);
    canvas.setTextPosition({6.0f, -0.9f});
    canvas.drawText(QStringLiteral("Depth,   cm"), TextEnd::LineEnds);
    canvas.setFontSize(12);
    canvas.setTextPosition({-1.5f, 19.05f});
    canvas.drawText(m_sobpDrawn      ? QStringLiteral("Dose,   % of the plateau")
                    : m_curveHasPeak ? QStringLiteral("Dose,   % of the peak")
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
    // A spread-out peak's plateau ends where a single curve has its peak.
    const QString peakText =
        (m_sobpDrawn ? QStringLiteral("plateau to ") : QStringLiteral("peak ")) +
        fourDigits(cm(f.peakDepth)) + QStringLiteral(" cm");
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

void DepthDoseWindow::paintLet(ChartCanvas& canvas) const
{
    if (m_letD.empty() || !(m_letStepKeVPerUm > 0)) {
        return;
    }
    const DepthDoseCurve& curve = *m_curve;
    // A LET value as a height on the dose axis.
    const auto at = [this](double depthCm, double letKeVPerUm) {
        return depthDosePoint(m_frame, depthCm,
                              letKeVPerUm / m_letStepKeVPerUm * m_frame.dose.step);
    };
    canvas.setLineWidth(2);
    bool started = false;
    for (std::size_t i = 0; i < m_letD.size() && i < curve.depthGPerCm2.size(); ++i) {
        if (curve.depthGPerCm2[i] > curve.figures.r20 || !std::isfinite(m_letD[i])) {
            break;
        }
        const ChartPoint point = at(curve.depthGPerCm2[i] / m_density, m_letD[i]);
        if (started) {
            canvas.lineTo(point, kLetColour);
        } else {
            canvas.point(point);
            started = true;
        }
    }
    // The right-hand axis: its labels inside the plot's right edge, beside the dose's grid.
    canvas.setLineWidth(1);
    canvas.setFontSize(11);
    const long doseSteps = std::lround(m_frame.dose.max / m_frame.dose.step);
    for (long k = 2; k <= doseSteps; k += 2) {
        const double let = static_cast<double>(k) * m_letStepKeVPerUm;
        const QString label = qText(axisLabel(let));
        const ChartPoint tick = at(m_frame.depth.max, let);
        canvas.line({kPlotRight - 0.25f, tick.y}, {kPlotRight, tick.y}, kLetColour);
        canvas.setTextPosition({kPlotRight - 0.3f - canvas.textWidth(label), tick.y + 0.3f});
        canvas.drawText(label, TextEnd::LineEnds);
    }
    const QString title = QStringLiteral("LET_d,  keV/um");
    canvas.setTextPosition({kPlotRight - kGap - canvas.textWidth(title), kPlotTop - 0.3f});
    canvas.drawText(title, TextEnd::LineEnds);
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
    QString let;
    if (i + 1 < m_letD.size() && curve.depthGPerCm2[i] <= curve.figures.r20) {
        let = QStringLiteral(",  LET_d ") + fourDigits((1 - t) * m_letD[i] + t * m_letD[i + 1]) +
              QStringLiteral(" keV/um");
    }
    say(QStringLiteral("depth ") + fourDigits(depthCm) + QStringLiteral(" cm:  dose ") +
        fourDigits(100 * relative) +
        (m_sobpDrawn ? QStringLiteral(" % of the plateau, ") : QStringLiteral(" % of the peak, ")) +
        fourDigits(dose) + QStringLiteral(" MeV cm2/g per proton/cm2") + let);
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
        QString beam = QStringLiteral("Beam: ") + fourDigits(m_curve->energyMeV) +
                       QStringLiteral(" MeV, energy spread ") + fourDigits(m_curveSpreadMeV) +
                       QStringLiteral(" MeV (one standard deviation)");
        if (m_sobpDrawn) {
            beam = m_sobpBeam;
        } else if (!m_stackDrawn.empty()) {
            // The figures are of the beam entering the material; the beam itself is as typed.
            beam = QStringLiteral("Beam: ") + m_beamText + QStringLiteral(", entering ") +
                   qText(m_subject.name()) + QStringLiteral(" at ") +
                   fourDigits(m_curve->energyMeV) + QStringLiteral(" MeV, energy spread ") +
                   fourDigits(m_curveSpreadMeV) + QStringLiteral(" MeV");
        }
        painter.drawText(QRect(m_material->x(), m_energy->y(), width(), m_energy->height()),
                         Qt::AlignLeft | Qt::AlignVCenter, beam);
        // The stack the beam passed before the material, where the field stands.
        QString stack;
        for (const std::string& layer : m_stackDrawn) {
            stack += (stack.isEmpty() ? QString() : QStringLiteral(", ")) + qText(layer);
        }
        if (!stack.isEmpty()) {
            painter.drawText(QRect(m_material->x(), m_through->y(), width(), m_through->height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Before it: ") + stack +
                                 QStringLiteral(" (depths in ") + qText(m_subject.name()) +
                                 QStringLiteral(")"));
        }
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
    std::optional<QString> failure = saveCurveCsv(target->path);
    if (!failure) {
        failure = rememberSaveFolder(QStringLiteral("folders/table"), target->path);
    }
    if (failure) {
        warn(*failure);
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
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, wrappableText(text), QMessageBox::Ok,
                    this);
    box.exec();
}

}  // namespace vorn
