// The rows, notes and figures of a depth-dose curve.
#include "calc/depth_dose_report.h"

#include "text/number_text.h"

#include <cmath>

namespace vorn {

namespace {

constexpr std::string_view kModelNote =
    "depth-dose model: Bortfeld, Med. Phys. 24 (1997) 2024, on the table's own stopping powers "
    "and ranges: depth as the CSDA path length (the energy at a depth is the energy after a "
    "layer that thick), continuous slowing down, Bohr straggling and the energy spread as one "
    "Gaussian";

std::string fluenceLossText(FluenceLossSource source)
{
    switch (source) {
        case FluenceLossSource::Water:
            return " (water's)";
        case FluenceLossSource::ScaledEstimate:
            return " (water's 0.012 scaled by the nuclei's mean A^(-1/3): an estimate)";
        case FluenceLossSource::UnknownComposition:
            break;
    }
    return " (water's: the composition is not known)";
}

// The model and its parameters, as every curve's report states them; csdaRange is the deepest
// curve's R0.
void addModelNotes(Report& report, double csdaRangeGPerCm2, const DepthDoseModel& model,
                   FluenceLossSource fluenceLoss, const std::string& zOverANote,
                   const std::string& spreadText)
{
    report.notes.emplace_back(kModelNote);
    report.notes.push_back("primary fluence falling linearly with depth: beta = " +
                           shortestNumberText(model.fluenceLossCm2PerG) + " cm2/g" +
                           fluenceLossText(fluenceLoss) +
                           "; gamma = " + shortestNumberText(model.localFraction) +
                           " of the nuclear-interaction energy deposited locally; no tail of "
                           "secondaries");
    const double loss = model.fluenceLossCm2PerG * csdaRangeGPerCm2;
    if (loss > 1) {
        report.notes.push_back(
            "beta R0 = " + formatScientific(loss) +
            ": most protons are lost to nuclear interactions before the end of range, where "
            "a linear fluence loss and a local deposit are rough; the model is meant for "
            "beta R0 below 1 (in water up to about 400 MeV)");
    }
    report.notes.push_back(zOverANote);
    report.notes.push_back("Gaussian: sigma^2 = sigma_R^2 + (dR/dE sigma_E0)^2, sigma_E0 = " +
                           spreadText);
    report.notes.emplace_back(
        "dose per unit fluence of a broad beam (a field wide against the protons' lateral "
        "spread; a pencil beam's laterally integrated dose follows it, its dose on the axis "
        "does not): "
        "MeV cm2/g per proton/cm2, and Gy cm2 per proton");
}

// The unit of the LET columns and figures, computeLet's, written as the stopping units write it.
constexpr std::string_view kLetUnit = "keV/µm";

// The columns of a dose curve's rows, and one row's cells: the depth in the length unit, the
// dose per unit fluence in both units, and the dose relative to referenceDose (the peak's for
// a pristine curve, the plateau's for a spread-out peak).
std::vector<ReportColumn> doseColumns(const std::string& lengthSymbol)
{
    return {{"depth", lengthSymbol},
            {"dose", "MeV cm2/g"},
            {"dose_per_proton", "Gy cm2"},
            {"relative_dose", ""}};
}

void addDoseCells(Report& report, double depthInUnit, double doseMeVCm2PerG, double referenceDose)
{
    report.cells.push_back(depthInUnit);
    report.cells.push_back(doseMeVCm2PerG);
    report.cells.push_back(doseMeVCm2PerG * kGrayCm2PerMeVCm2PerG);
    report.cells.push_back(doseMeVCm2PerG / referenceDose);
}

}  // namespace

const std::string_view kLetNote =
    "LET of the primary protons: LET_t = integral Phi S / integral Phi, LET_d = integral Phi "
    "S^2 / integral Phi S, S the electronic stopping power, over the spectrum the curve is made "
    "of (the Gaussian of ranges, each proton at its residual CSDA range, weighted by the linear "
    "fluence loss); each track is cut at the table's first energy (0.001 MeV): the last of it "
    "counts in neither average, so LET_d at the distal edge is that of protons above 1 keV";

namespace {

// What the rows of a curve's report hold.
enum class CurveRows { Dose, DoseAndLet, Let };

Report curveReport(const DepthDoseCurve& curve, const DepthDoseModel& model,
                   const Provenance& provenance, const Unit& lengthUnit,
                   FluenceLossSource fluenceLoss, const std::string& zOverANote, CurveRows rows,
                   const LetCurve* let)
{
    const std::string u(lengthUnit.symbol);
    const std::string letUnit(kLetUnit);
    Report report;
    report.materials = {provenance};
    switch (rows) {
        case CurveRows::Dose:
            report.columns = doseColumns(u);
            break;
        case CurveRows::DoseAndLet:
            report.columns = doseColumns(u);
            report.columns.push_back({"let_t", letUnit});
            report.columns.push_back({"let_d", letUnit});
            break;
        case CurveRows::Let:
            // The relative dose shows where on the curve each LET is.
            report.columns = {
                {"depth", u}, {"let_t", letUnit}, {"let_d", letUnit}, {"relative_dose", ""}};
            break;
    }
    const DepthDoseFigures& f = curve.figures;
    const double density = provenance.densityGPerCm3;
    const auto length = [&](double gPerCm2) { return fromBase(gPerCm2, lengthUnit, density); };
    for (std::size_t i = 0; i < curve.depthGPerCm2.size(); ++i) {
        const double dose = curve.doseMeVCm2PerG[i];
        const bool haveLet = let != nullptr && i < let->trackAveragedKeVPerUm.size();
        const double letT = haveLet ? let->trackAveragedKeVPerUm[i] : kEmptyCell;
        const double letD = haveLet ? let->doseAveragedKeVPerUm[i] : kEmptyCell;
        if (rows == CurveRows::Let) {
            report.cells.push_back(length(curve.depthGPerCm2[i]));
            report.cells.push_back(letT);
            report.cells.push_back(letD);
            report.cells.push_back(dose / f.peakDose);
            continue;
        }
        addDoseCells(report, length(curve.depthGPerCm2[i]), dose, f.peakDose);
        if (rows == CurveRows::DoseAndLet) {
            report.cells.push_back(letT);
            report.cells.push_back(letD);
        }
    }
    addModelNotes(report, curve.csdaRangeGPerCm2, model, fluenceLoss, zOverANote,
                  shortestNumberText(model.energySpreadMeV) + " MeV");
    if (rows != CurveRows::Dose) {
        report.notes.emplace_back(kLetNote);
    }
    report.figures = {{"energy", "MeV", curve.energyMeV},
                      {"projected_range", u, length(curve.projectedRangeGPerCm2)},
                      {"csda_range", u, length(curve.csdaRangeGPerCm2)},
                      {"sigma_r", u, length(curve.rangeStragglingGPerCm2)},
                      {"sigma", u, length(curve.sigmaGPerCm2)},
                      {"peak_depth", u, length(f.peakDepth)},
                      {"peak_dose", "MeV cm2/g", f.peakDose},
                      {"entrance_dose", "MeV cm2/g", f.entranceDose},
                      {"peak_to_entrance", "", f.peakToEntrance()},
                      {"r90", u, length(f.r90)},
                      {"r80", u, length(f.r80)},
                      {"r50", u, length(f.r50)},
                      {"r20", u, length(f.r20)},
                      {"distal_falloff_80_20", u, length(f.distalFalloff())}};
    return report;
}

}  // namespace

Report depthDoseReport(const DepthDoseCurve& curve, const DepthDoseModel& model,
                       const Provenance& provenance, const Unit& lengthUnit,
                       FluenceLossSource fluenceLoss, const std::string& zOverANote,
                       const LetCurve* let)
{
    return curveReport(curve, model, provenance, lengthUnit, fluenceLoss, zOverANote,
                       let != nullptr ? CurveRows::DoseAndLet : CurveRows::Dose, let);
}

Report letReport(const DepthDoseCurve& curve, const LetCurve& let, const DepthDoseModel& model,
                 const Provenance& provenance, const Unit& lengthUnit,
                 FluenceLossSource fluenceLoss, const std::string& zOverANote)
{
    return curveReport(curve, model, provenance, lengthUnit, fluenceLoss, zOverANote,
                       CurveRows::Let, &let);
}

std::vector<double> letFigureDepths(const DepthDoseCurve& curve)
{
    return {curve.figures.peakDepth, curve.figures.r80};
}

void addLetFigures(Report& report, const LetCurve& atFigures)
{
    if (atFigures.trackAveragedKeVPerUm.size() < 2) {
        return;
    }
    const std::string u(kLetUnit);
    report.figures.push_back({"let_t_at_peak", u, atFigures.trackAveragedKeVPerUm[0]});
    report.figures.push_back({"let_d_at_peak", u, atFigures.doseAveragedKeVPerUm[0]});
    report.figures.push_back({"let_t_at_r80", u, atFigures.trackAveragedKeVPerUm[1]});
    report.figures.push_back({"let_d_at_r80", u, atFigures.doseAveragedKeVPerUm[1]});
}

namespace {

std::string lengthText(double gPerCm2, const Unit& unit, double density)
{
    return shortestNumberText(fromBase(gPerCm2, unit, density)) + " " + std::string(unit.symbol);
}

std::string fourDigits(double value)
{
    return plainNumberText(std::round(value * 1e4) / 1e4);
}

}  // namespace

void addEnergySearchNotes(Report& report, const BeamFit& fit, DistalLevel level,
                          double measuredGPerCm2, const Unit& lengthUnit, double densityGPerCm3)
{
    const std::string name = level == DistalLevel::R90 ? "R90" : "R80";
    const double back = distalDepth(fit.figures, level);
    report.notes.push_back("energy found for " + name + " = " +
                           lengthText(measuredGPerCm2, lengthUnit, densityGPerCm3) + ": " +
                           shortestNumberText(fit.energyMeV) + " MeV (energy spread " +
                           shortestNumberText(fit.energySpreadMeV) + " MeV), whose curve has its " +
                           name + " " + formatScientific(std::abs(back - measuredGPerCm2)) +
                           " g/cm2 from it (" + std::to_string(fit.curves) + " curves computed)");
    report.figures.insert(
        report.figures.begin(),
        {"measured_" + std::string(level == DistalLevel::R90 ? "r90" : "r80"),
         std::string(lengthUnit.symbol), fromBase(measuredGPerCm2, lengthUnit, densityGPerCm3)});
}

void addSpreadSearchNotes(Report& report, const BeamFit& fit, double measuredGPerCm2,
                          const Unit& lengthUnit, double densityGPerCm3)
{
    report.notes.push_back(
        "energy spread found for a distal 80-20 % fall-off of " +
        lengthText(measuredGPerCm2, lengthUnit, densityGPerCm3) + ": " +
        shortestNumberText(fit.energySpreadMeV) + " MeV at " + shortestNumberText(fit.energyMeV) +
        " MeV, whose curve's fall-off is " +
        formatScientific(std::abs(fit.figures.distalFalloff() - measuredGPerCm2)) +
        " g/cm2 from it");
    report.figures.push_back({"energy_spread", "MeV", fit.energySpreadMeV});
    report.figures.push_back({"measured_distal_falloff_80_20", std::string(lengthUnit.symbol),
                              fromBase(measuredGPerCm2, lengthUnit, densityGPerCm3)});
}

void addStackNotes(Report& report, const DepthDoseThroughStack& through,
                   const std::vector<std::string>& layerTexts)
{
    std::string stack = "before the phantom, a stack of " +
                        std::to_string(through.passages.size()) +
                        (through.passages.size() == 1 ? " layer" : " layers") + ":";
    for (std::size_t i = 0; i < through.passages.size(); ++i) {
        const LayerPassage& p = through.passages[i];
        stack += (i == 0 ? " " : "; ") + std::to_string(i + 1) + ". " +
                 (i < layerTexts.size() ? layerTexts[i] : std::string("layer")) + " " +
                 fourDigits(p.energyInMeV) + " -> " + fourDigits(p.energyOutMeV) + " MeV, spread " +
                 fourDigits(through.energySpreadsMeV[i]) + " MeV";
    }
    report.notes.push_back(stack);
    report.notes.emplace_back(
        "the curve is that of the mean energy and energy spread leaving the stack (as slab "
        "--energy-spread gives them), depths from the phantom's front face, dose per unit "
        "fluence entering the phantom: the protons the stack takes in nuclear interactions "
        "and its scattering sideways (an air gap's only effect) are not counted");
    report.figures.insert(report.figures.begin(),
                          {{"beam_energy", "MeV", through.energyInMeV},
                           {"beam_energy_spread", "MeV", through.energySpreadInMeV},
                           {"energy_into_phantom", "MeV", through.energyOutMeV},
                           {"energy_spread_into_phantom", "MeV", through.energySpreadOutMeV}});
}

namespace {

std::string sobpSpreadText(const Sobp& sobp)
{
    if (sobp.peaks.empty()) {
        return "0 MeV";
    }
    const SobpPeak& deepest = sobp.peaks.front();
    const SobpPeak& shallowest = sobp.peaks.back();
    if (deepest.energySpreadMeV == shallowest.energySpreadMeV) {
        return shortestNumberText(deepest.energySpreadMeV) + " MeV";
    }
    return shortestNumberText(shallowest.energySpreadMeV) + " to " +
           shortestNumberText(deepest.energySpreadMeV) + " MeV";
}

void addSobpFigures(Report& report, const Sobp& sobp, const Unit& lengthUnit, double density)
{
    const std::string u(lengthUnit.symbol);
    const auto length = [&](double gPerCm2) { return fromBase(gPerCm2, lengthUnit, density); };
    const SobpFigures& f = sobp.figures;
    report.figures = {{"plateau_from", u, length(sobp.fromGPerCm2)},
                      {"plateau_to", u, length(sobp.toGPerCm2)},
                      {"peaks", "", static_cast<double>(sobp.peaks.size())},
                      {"spacing", u, length(sobp.spacingGPerCm2)},
                      {"plateau_dose", "MeV cm2/g", f.plateauDose},
                      {"flatness", "", f.flatness},
                      {"min_dose", "MeV cm2/g", f.minDose},
                      {"max_dose", "MeV cm2/g", f.maxDose},
                      {"entrance_dose", "MeV cm2/g", f.entranceDose},
                      {"entrance_to_plateau", "", f.entranceToPlateau()},
                      {"r90", u, length(f.r90)},
                      {"r80", u, length(f.r80)},
                      {"r20", u, length(f.r20)},
                      {"distal_falloff_80_20", u, length(f.distalFalloff())}};
}

void addSobpNotes(Report& report, const Sobp& sobp, const DepthDoseModel& model,
                  FluenceLossSource fluenceLoss, const std::string& zOverANote)
{
    report.notes.emplace_back(
        "spread-out Bragg peak: pristine peaks on a grid of CSDA ranges, the deepest with its "
        "maximum at the plateau's end; weights by non-negative least squares of the summed "
        "dose to a constant at the depths of the plateau on a grid of an eighth of the "
        "narrowest peak's sigma or finer, whatever the rows' step (where that leaves it beyond "
        "+-2 %, the depths re-weighted by their deviation, Lawson, towards the flattest); a "
        "weight is the share of the protons; "
        "flatness = (max - min) / (max + min) over the plateau; distal depths where the dose "
        "falls to 90, 80, 20 % of the plateau's mean");
    addModelNotes(report, sobp.peaks.empty() ? 0 : sobp.peaks.front().csdaRangeGPerCm2, model,
                  fluenceLoss, zOverANote, sobpSpreadText(sobp));
}

}  // namespace

Report sobpPeaksReport(const Sobp& sobp, const DepthDoseModel& model, const Provenance& provenance,
                       const Unit& lengthUnit, FluenceLossSource fluenceLoss,
                       const std::string& zOverANote)
{
    const std::string u(lengthUnit.symbol);
    const double density = provenance.densityGPerCm3;
    Report report;
    report.materials = {provenance};
    report.columns = {{"peak", "", false, true}, {"energy", "MeV"}, {"energy_spread", "MeV"},
                      {"csda_range", u},         {"peak_depth", u}, {"weight", ""}};
    for (std::size_t i = 0; i < sobp.peaks.size(); ++i) {
        const SobpPeak& p = sobp.peaks[i];
        for (const double cell : {static_cast<double>(i + 1), p.energyMeV, p.energySpreadMeV,
                                  fromBase(p.csdaRangeGPerCm2, lengthUnit, density),
                                  fromBase(p.peakDepthGPerCm2, lengthUnit, density), p.weight}) {
            report.cells.push_back(cell);
        }
    }
    addSobpNotes(report, sobp, model, fluenceLoss, zOverANote);
    addSobpFigures(report, sobp, lengthUnit, density);
    return report;
}

Report sobpCurveReport(const Sobp& sobp, const DepthDoseModel& model, const Provenance& provenance,
                       const Unit& lengthUnit, FluenceLossSource fluenceLoss,
                       const std::string& zOverANote)
{
    const std::string u(lengthUnit.symbol);
    const double density = provenance.densityGPerCm3;
    Report report;
    report.materials = {provenance};
    report.columns = doseColumns(u);
    for (std::size_t i = 0; i < sobp.depthGPerCm2.size(); ++i) {
        addDoseCells(report, fromBase(sobp.depthGPerCm2[i], lengthUnit, density),
                     sobp.doseMeVCm2PerG[i], sobp.figures.plateauDose);
    }
    addSobpNotes(report, sobp, model, fluenceLoss, zOverANote);
    for (std::size_t i = 0; i < sobp.peaks.size(); ++i) {
        const SobpPeak& p = sobp.peaks[i];
        report.notes.push_back("peak " + std::to_string(i + 1) + ": " +
                               shortestNumberText(p.energyMeV) + " MeV, weight " +
                               shortestNumberText(p.weight));
    }
    addSobpFigures(report, sobp, lengthUnit, density);
    return report;
}

}  // namespace vorn
