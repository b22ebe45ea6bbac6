// The rows, notes and figures of a depth-dose curve.
#include "calc/depth_dose_report.h"

#include "text/number_text.h"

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

}  // namespace

Report depthDoseReport(const DepthDoseCurve& curve, const DepthDoseModel& model,
                       const Provenance& provenance, const Unit& lengthUnit,
                       FluenceLossSource fluenceLoss, const std::string& zOverANote)
{
    const std::string u(lengthUnit.symbol);
    Report report;
    report.materials = {provenance};
    report.columns = {
        {"depth", u}, {"dose", "MeV cm2/g"}, {"dose_per_proton", "Gy cm2"}, {"relative_dose", ""}};
    const DepthDoseFigures& f = curve.figures;
    const double density = provenance.densityGPerCm3;
    const auto length = [&](double gPerCm2) { return fromBase(gPerCm2, lengthUnit, density); };
    for (std::size_t i = 0; i < curve.depthGPerCm2.size(); ++i) {
        const double dose = curve.doseMeVCm2PerG[i];
        report.cells.insert({length(curve.depthGPerCm2[i]), dose,
                                                 dose * kGrayCm2PerMeVCm2PerG, dose / f.peakDose});
    }
    report.notes.emplace_back(kModelNote);
    report.notes.push_back("primary fluence falling linearly with depth: beta = " +
                           shortestNumberText(model.fluenceLossCm2PerG) + " cm2/g" +
                           fluenceLossText(fluenceLoss) +
                           "; gamma = " + shortestNumberText(model.localFraction) +
                           " of the nuclear-interaction energy deposited locally; no tail of "
                           "secondaries");
    const double loss = model.fluenceLossCm2PerG * curve.csdaRangeGPerCm2;
    if (loss > 1) {
        report.notes.push_back(
            "beta R0 = " + formatScientific(loss) +
            ": most protons are lost to nuclear interactions before the end of range, where "
            "a linear fluence loss and a local deposit are rough; the model is meant for "
            "beta R0 below 1 (in water up to about 400 MeV)");
    }
    report.notes.push_back(zOverANote);
    report.notes.push_back("Gaussian: sigma^2 = sigma_R^2 + (dR/dE sigma_E0)^2, sigma_E0 = " +
                           shortestNumberText(model.energySpreadMeV) + " MeV");
    report.notes.emplace_back(
        "dose per unit fluence: MeV cm2/g per proton/cm2, and Gy cm2 per proton");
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

}  // namespace vorn
