// A spread-out Bragg peak: pristine peaks on a range grid, weighted so that their summed dose
// is flat over a depth interval.
#pragma once

#include "calc/depth_dose.h"

#include <vector>

namespace vorn {

// The x >= 0 that minimises |A x - b| (Lawson and Hanson's active-set algorithm, "Solving
// Least Squares Problems", 1974, chapter 23), A given column by column (columns[j][i] is row i
// of column j, every column as long as b). Columns that are not independent of the chosen ones
// are left at zero.
std::vector<double> nonNegativeLeastSquares(const std::vector<std::vector<double>>& columns,
                                            const std::vector<double>& b);

// The plateau the peaks are weighted for: within +- 2 % of its middle.
inline constexpr double kSobpFlatnessGoal = 0.02;

struct SobpOptions {
    // The depth grid of the curve written (above zero). The weights are fitted, and the
    // figures read, on this step cut into equal parts until it resolves the narrowest peak.
    double stepGPerCm2 = 0.01;
    // The CSDA ranges of neighbouring peaks differ by this; 0 chooses it: the sigma of the
    // deepest peak's curve (straggling and energy spread), or wider where the interval would
    // need more than maxPeaks peaks.
    double spacingGPerCm2 = 0;
    int maxPeaks = 30;
    // Where least squares leaves the plateau less flat than kSobpFlatnessGoal, rounds of
    // re-weighting the depths by how far the sum missed (towards the least largest
    // deviation); the flattest of the plain fit and these is kept. 0: least squares alone.
    int refineRounds = 20;
};

struct SobpPeak {
    double energyMeV = 0;
    double energySpreadMeV = 0;
    double csdaRangeGPerCm2 = 0;
    double peakDepthGPerCm2 = 0;
    // The share of the protons the peak gets: the weights of the peaks add up to 1.
    double weight = 0;
};

// Figures of the summed curve; depths in g/cm2, doses per unit fluence (all peaks together).
struct SobpFigures {
    double plateauDose = 0;  // mean over [from, to]
    double minDose = 0;      // over [from, to]
    double maxDose = 0;
    // (max - min) / (max + min) over [from, to]: the dose lies within +- this of the middle.
    double flatness = 0;
    double entranceDose = 0;  // at depth 0
    double entranceToPlateau() const { return entranceDose / plateauDose; }
    double r90 = 0;  // distal depths where the dose has fallen to 90, 80, 20 % of the plateau
    double r80 = 0;
    double r20 = 0;
    double distalFalloff() const { return r20 - r80; }  // the 80-20 % fall-off
};

struct Sobp {
    double fromGPerCm2 = 0;
    double toGPerCm2 = 0;
    double spacingGPerCm2 = 0;
    std::vector<SobpPeak> peaks;       // deepest first; only those with a weight above zero
    std::vector<double> depthGPerCm2;  // 0, step, 2 step, ... to past the deepest peak's end
    std::vector<double> doseMeVCm2PerG;
    SobpFigures figures;
};

// The peaks, their weights and the summed curve that make the dose flat over
// [fromGPerCm2, toGPerCm2]. The deepest peak has its maximum at toGPerCm2; the others follow
// at the spacing in CSDA range, down to the first whose maximum lies a spacing short of
// fromGPerCm2. Each peak is computeDepthDose's curve of its energy with model (the energy
// spread spread.at(its energy)); the weights are the non-negative least-squares fit of the
// sum to a constant at the depths within the interval of a grid that resolves the narrowest
// peak (the step cut into equal parts, an eighth of its sigma or finer), then where that misses the
// goal options.refineRounds towards the smallest largest deviation. Peaks the fit leaves at zero
// are dropped. Throws std::invalid_argument when the interval is empty, starts below zero, or the
// step or spacing is not above zero where given; OutOfSpanError when the table does not reach
// toGPerCm2.
Sobp computeSobp(const PathLengthTable& ranges, const StragglingTable& straggling,
                 double fromGPerCm2, double toGPerCm2, const DepthDoseModel& model,
                 const EnergySpread& spread, const SobpOptions& options = {});

// The same with the peaks' energies given (any order), for a plan made elsewhere: the plain
// least-squares weights.
Sobp computeSobpOfEnergies(const PathLengthTable& ranges, const StragglingTable& straggling,
                           double fromGPerCm2, double toGPerCm2,
                           const std::vector<double>& energiesMeV, const DepthDoseModel& model,
                           const EnergySpread& spread, double stepGPerCm2);

}  // namespace vorn
