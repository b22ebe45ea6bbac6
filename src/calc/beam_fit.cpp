// Searches on the depth-dose model for the energy and spread that give measured figures.
#include "calc/beam_fit.h"

#include "calc/range_table.h"
#include "text/number_text.h"

#include <cmath>
#include <stdexcept>

namespace vorn {

namespace {

constexpr int kMaxCurves = 60;

// The figures of the curve of energyMeV with spreadMeV. The output step only chooses where the
// curve is written, not its figures: one step longer than the curve writes two depths.
DepthDoseFigures figuresOf(const PathLengthTable& ranges, const StragglingTable& straggling,
                           double energyMeV, double spreadMeV, const DepthDoseModel& model)
{
    DepthDoseModel m = model;
    m.energySpreadMeV = spreadMeV;
    return computeDepthDose(ranges, straggling, energyMeV, 1e6, m).figures;
}

const char* levelName(DistalLevel level)
{
    return level == DistalLevel::R90 ? "R90" : "R80";
}

void checkSpread(double spreadMeV, double energyMeV)
{
    if (const auto problem = energySpreadProblem(spreadMeV, energyMeV)) {
        throw std::invalid_argument(*problem);
    }
}

}  // namespace

double distalDepth(const DepthDoseFigures& figures, DistalLevel level)
{
    return level == DistalLevel::R90 ? figures.r90 : figures.r80;
}

BeamFit energyForDistalDepth(const PathLengthTable& ranges, const StragglingTable& straggling,
                             DistalLevel level, double depthGPerCm2, const DepthDoseModel& model,
                             const EnergySpread& spread)
{
    if (!(depthGPerCm2 > 0) || !std::isfinite(depthGPerCm2)) {
        throw std::invalid_argument(std::string("an ") + levelName(level) +
                                    " must be a depth above zero");
    }
    if (const auto problem = energySpreadProblem(spread)) {
        throw std::invalid_argument(*problem);
    }
    const double lowest = ranges.rangeInSpan(RangeKind::Csda, ranges.firstEnergyMeV());
    const double highest = ranges.lastRange(RangeKind::Csda);
    // A depth too shallow for the table's first energy is not "beyond" anything: say which
    // end of the table it misses.
    const auto outOfReach = [&](double csdaRange) {
        return OutOfSpanError(
            std::string("an ") + levelName(level) + " of " + plainNumberText(depthGPerCm2) +
            " g/cm2 is " +
            (csdaRange > highest ? "beyond what beams of " : "shallower than any beam of ") +
            ranges.materialName() + "'s table " + (csdaRange > highest ? "reach" : "reaches") +
            " (" + plainNumberText(ranges.firstEnergyMeV()) + " to " +
            plainNumberText(ranges.lastEnergyMeV()) + " MeV)");
    };
    BeamFit fit;
    // The search runs in the CSDA range x of the beam; g(x) = distal depth - measured depth.
    const auto evaluate = [&](double x) {
        if (!(x > lowest) || x > highest) {
            throw outOfReach(x);
        }
        const double energy = ranges.energyInSpan(RangeKind::Csda, x);
        const double spreadMeV = spread.at(energy);
        ++fit.curves;
        fit.energyMeV = energy;
        fit.energySpreadMeV = spreadMeV;
        fit.figures = figuresOf(ranges, straggling, energy, spreadMeV, model);
        return distalDepth(fit.figures, level) - depthGPerCm2;
    };
    double x0 = depthGPerCm2;
    if (x0 > highest) {
        throw outOfReach(x0);
    }
    double g0 = evaluate(x0);
    // The distal depth trails the CSDA range by nearly the same length at neighbouring
    // energies: adding what is missing lands close to the answer.
    double x1 = x0 - g0;
    double g1 = evaluate(x1);
    while (std::abs(g1) > kBeamFitToleranceGPerCm2) {
        if (fit.curves >= kMaxCurves || g1 == g0) {
            throw std::runtime_error(std::string("the search for the energy of an ") +
                                     levelName(level) + " of " + plainNumberText(depthGPerCm2) +
                                     " g/cm2 did not converge");
        }
        const double x2 = x1 - g1 * (x1 - x0) / (g1 - g0);
        x0 = x1;
        g0 = g1;
        x1 = x2;
        g1 = evaluate(x1);
    }
    checkSpread(fit.energySpreadMeV, fit.energyMeV);
    return fit;
}

BeamFit energySpreadForFalloff(const PathLengthTable& ranges, const StragglingTable& straggling,
                               double energyMeV, double falloffGPerCm2, const DepthDoseModel& model)
{
    if (!(falloffGPerCm2 > 0) || !std::isfinite(falloffGPerCm2)) {
        throw std::invalid_argument("a distal fall-off must be a width above zero");
    }
    BeamFit fit;
    fit.energyMeV = energyMeV;
    // h(u) = fall-off at sigma_E = sqrt(u), minus the width measured.
    const auto evaluate = [&](double u) {
        const double spread = std::sqrt(u);
        ++fit.curves;
        fit.energySpreadMeV = spread;
        fit.figures = figuresOf(ranges, straggling, energyMeV, spread, model);
        return fit.figures.distalFalloff() - falloffGPerCm2;
    };
    const double bound = kMaxEnergySpreadFraction * energyMeV;
    double a = 0;
    double fa = evaluate(a);
    if (fa > kBeamFitToleranceGPerCm2) {
        throw std::invalid_argument("a distal fall-off of " + plainNumberText(falloffGPerCm2) +
                                    " g/cm2 is narrower than range straggling alone makes it at " +
                                    plainNumberText(energyMeV) + " MeV in " +
                                    ranges.materialName() + ": " +
                                    plainNumberText(fit.figures.distalFalloff()) + " g/cm2");
    }
    if (fa >= -kBeamFitToleranceGPerCm2) {
        return fit;
    }
    double b = bound * bound;
    double fb = evaluate(b);
    if (fb < -kBeamFitToleranceGPerCm2) {
        throw std::invalid_argument(
            "a distal fall-off of " + plainNumberText(falloffGPerCm2) + " g/cm2 is wider than " +
            plainNumberText(energyMeV) + " MeV in " + ranges.materialName() +
            " gives with the largest energy spread the model takes (" +
            plainNumberText(kMaxEnergySpreadFraction * 100) +
            " % of the energy): " + plainNumberText(fit.figures.distalFalloff()) + " g/cm2");
    }
    if (fb <= kBeamFitToleranceGPerCm2) {
        return fit;
    }
    int side = 0;
    while (true) {
        if (fit.curves >= kMaxCurves) {
            throw std::runtime_error("the search for the energy spread of a fall-off of " +
                                     plainNumberText(falloffGPerCm2) + " g/cm2 did not converge");
        }
        const double c = (a * fb - b * fa) / (fb - fa);
        const double fc = evaluate(c);
        if (std::abs(fc) <= kBeamFitToleranceGPerCm2) {
            return fit;
        }
        if (fc < 0) {
            a = c;
            fa = fc;
            if (side == -1) {
                fb /= 2;
            }
            side = -1;
        } else {
            b = c;
            fb = fc;
            if (side == 1) {
                fa /= 2;
            }
            side = 1;
        }
    }
}

BeamFit beamForDistalDepthAndFalloff(const PathLengthTable& ranges,
                                     const StragglingTable& straggling, DistalLevel level,
                                     double depthGPerCm2, double falloffGPerCm2,
                                     const DepthDoseModel& model)
{
    double spread = model.energySpreadMeV;
    int curves = 0;
    for (int round = 0; round < 20; ++round) {
        EnergySpread given;
        given.absoluteMeV = spread;
        const BeamFit energy =
            energyForDistalDepth(ranges, straggling, level, depthGPerCm2, model, given);
        BeamFit both =
            energySpreadForFalloff(ranges, straggling, energy.energyMeV, falloffGPerCm2, model);
        curves += energy.curves + both.curves;
        spread = both.energySpreadMeV;
        if (std::abs(distalDepth(both.figures, level) - depthGPerCm2) <= kBeamFitToleranceGPerCm2) {
            both.curves = curves;
            return both;
        }
    }
    throw std::runtime_error("the search for the energy and spread of an " +
                             std::string(levelName(level)) + " of " +
                             plainNumberText(depthGPerCm2) + " g/cm2 and a fall-off of " +
                             plainNumberText(falloffGPerCm2) + " g/cm2 did not converge");
}

}  // namespace vorn
