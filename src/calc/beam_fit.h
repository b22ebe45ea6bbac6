// The beam behind a measured depth-dose curve: the energy whose R80 or R90 is a measured depth,
// the energy spread whose distal fall-off is a measured width, and both at once.
#pragma once

#include "calc/depth_dose.h"

namespace vorn {

// The distal depth a measured range is given as: where the dose has fallen to 90 or 80 % of
// the peak.
enum class DistalLevel { R90, R80 };

// The figure of the curve that level names.
double distalDepth(const DepthDoseFigures& figures, DistalLevel level);

// How close the answers come to what was measured: the curve of the answer gives back the
// measured depth or width within this, in g/cm2 (a ten-thousandth of a millimetre of water).
inline constexpr double kBeamFitToleranceGPerCm2 = 1e-5;

struct BeamFit {
    double energyMeV = 0;
    double energySpreadMeV = 0;  // the spread the answer's curve was computed with
    DepthDoseFigures figures;    // of the answer's curve
    int curves = 0;              // how many curves the search computed
};

// The beam energy whose curve (computeDepthDose with model, the spread given by spread at that
// energy) has its R90 or R80 at depthGPerCm2. The distal depths rise with the energy as the
// CSDA range does, trailing it by a few sigma that change slowly with it: the search steps in
// CSDA range by the depth still missing, then by secants, to within kBeamFitToleranceGPerCm2.
// Throws OutOfSpanError when no energy of the table reaches the depth; std::invalid_argument
// when the depth is not above zero, or when the spread at the energy found is beyond the
// model's bound (energySpreadProblem); std::runtime_error should the search not converge.
BeamFit energyForDistalDepth(const PathLengthTable& ranges, const StragglingTable& straggling,
                             DistalLevel level, double depthGPerCm2, const DepthDoseModel& model,
                             const EnergySpread& spread);

// The energy spread (MeV) whose curve at energyMeV has the distal 80-20 % fall-off
// falloffGPerCm2. The fall-off grows with sigma^2 = sigma_R^2 + (dR/dE sigma_E)^2 and its
// square nearly in proportion to sigma_E^2, so the search runs in sigma_E^2, bracketed
// (regula falsi, Illinois step) between no spread and the model's bound, a tenth of the energy.
// Throws std::invalid_argument when the width is narrower than straggling alone makes it at
// that energy or wider than the bound gives (each message with the width there), or the width
// is not above zero; OutOfSpanError as computeDepthDose.
BeamFit energySpreadForFalloff(const PathLengthTable& ranges, const StragglingTable& straggling,
                               double energyMeV, double falloffGPerCm2,
                               const DepthDoseModel& model);

// Energy and spread together from a measured R90 or R80 and 80-20 % fall-off: the two searches
// above in turn, each from the other's last answer, until neither moves (the fall-off hardly
// depends on the energy, the distal depth only a little on the spread). Throws as the two do.
BeamFit beamForDistalDepthAndFalloff(const PathLengthTable& ranges,
                                     const StragglingTable& straggling, DistalLevel level,
                                     double depthGPerCm2, double falloffGPerCm2,
                                     const DepthDoseModel& model);

}  // namespace vorn
