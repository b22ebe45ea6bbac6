// Pristine peaks on a range grid, their non-negative least-squares weights and the figures of
// the summed curve.
#include "calc/sobp.h"

#include "calc/range_table.h"
#include "text/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace vorn {

namespace {

// Solves G_PP z = h_P for the indices in passive by Cholesky; empty when G_PP is not positive
// definite to working precision (a column dependent on the others).
std::optional<std::vector<double>> solvePassive(const std::vector<std::vector<double>>& g,
                                                const std::vector<double>& h,
                                                const std::vector<std::size_t>& passive)
{
    const std::size_t m = passive.size();
    std::vector<double> l(m * m, 0.0);
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            double sum = g[passive[i]][passive[j]];
            for (std::size_t k = 0; k < j; ++k) {
                sum -= l[i * m + k] * l[j * m + k];
            }
            if (i == j) {
                if (!(sum > 1e-12 * g[passive[i]][passive[i]])) {
                    return std::nullopt;
                }
                l[i * m + i] = std::sqrt(sum);
            } else {
                l[i * m + j] = sum / l[j * m + j];
            }
        }
    }
    std::vector<double> z(m);
    for (std::size_t i = 0; i < m; ++i) {
        double sum = h[passive[i]];
        for (std::size_t k = 0; k < i; ++k) {
            sum -= l[i * m + k] * z[k];
        }
        z[i] = sum / l[i * m + i];
    }
    for (std::size_t i = m; i-- > 0;) {
        double sum = z[i];
        for (std::size_t k = i + 1; k < m; ++k) {
            sum -= l[k * m + i] * z[k];
        }
        z[i] = sum / l[i * m + i];
    }
    return z;
}

}  // namespace

std::vector<double> nonNegativeLeastSquares(const std::vector<std::vector<double>>& columns,
                                            const std::vector<double>& b)
{
    const std::size_t n = columns.size();
    // The normal equations: the problems here have a few dozen columns and well-separated
    // peaks, for which G = A^T A is well enough conditioned.
    std::vector<std::vector<double>> g(n, std::vector<double>(n, 0.0));
    std::vector<double> h(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            double sum = 0;
            for (std::size_t r = 0; r < b.size(); ++r) {
                sum += columns[i][r] * columns[j][r];
            }
            g[i][j] = sum;
            g[j][i] = sum;
        }
        for (std::size_t r = 0; r < b.size(); ++r) {
            h[i] += columns[i][r] * b[r];
        }
    }
    double scale = 0;
    for (const double v : h) {
        scale = std::max(scale, std::abs(v));
    }
    const double tolerance = 1e-12 * std::max(scale, 1e-300);
    std::vector<double> x(n, 0.0);
    std::vector<bool> isPassive(n, false);
    std::vector<bool> excluded(n, false);
    const auto gradient = [&](std::size_t j) {
        double sum = h[j];
        for (std::size_t k = 0; k < n; ++k) {
            sum -= g[j][k] * x[k];
        }
        return sum;
    };
    for (std::size_t outer = 0; outer < 3 * n + 3; ++outer) {
        std::size_t best = n;
        double bestGradient = tolerance;
        for (std::size_t j = 0; j < n; ++j) {
            if (!isPassive[j] && !excluded[j]) {
                const double w = gradient(j);
                if (w > bestGradient) {
                    bestGradient = w;
                    best = j;
                }
            }
        }
        if (best == n) {
            break;
        }
        isPassive[best] = true;
        for (int inner = 0; inner < static_cast<int>(3 * n + 3); ++inner) {
            std::vector<std::size_t> passive;
            for (std::size_t j = 0; j < n; ++j) {
                if (isPassive[j]) {
                    passive.push_back(j);
                }
            }
            const auto z = solvePassive(g, h, passive);
            const auto position = static_cast<std::size_t>(
                std::find(passive.begin(), passive.end(), best) - passive.begin());
            if (!z || (position < passive.size() && (*z)[position] <= 0 && x[best] == 0)) {
                // The column just taken adds nothing the others do not: leave it out.
                isPassive[best] = false;
                excluded[best] = true;
                break;
            }
            // Step towards z as far as every weight stays at or above zero; the one that
            // reaches zero first (and any other that does) leaves the passive set.
            double alpha = 1;
            std::size_t blocking = passive.size();
            for (std::size_t i = 0; i < passive.size(); ++i) {
                if ((*z)[i] <= 0) {
                    const double xi = x[passive[i]];
                    const double a = xi / (xi - (*z)[i]);
                    if (a < alpha) {
                        alpha = a;
                        blocking = i;
                    }
                }
            }
            for (std::size_t i = 0; i < passive.size(); ++i) {
                x[passive[i]] += alpha * ((*z)[i] - x[passive[i]]);
            }
            if (blocking == passive.size()) {
                break;
            }
            x[passive[blocking]] = 0;
            for (const std::size_t j : passive) {
                if (x[j] <= 0) {
                    x[j] = 0;
                    isPassive[j] = false;
                }
            }
        }
    }
    return x;
}

namespace {

// The doses of the grid between depths, by the cubic through the four nearest points.
double cubicAt(const std::vector<double>& dose, double step, double z)
{
    const auto n = static_cast<long>(dose.size());
    const long k = std::clamp(static_cast<long>(std::floor(z / step)), 1L, n - 3);
    const double t = z / step - static_cast<double>(k);
    const auto at = [&](long i) { return dose[static_cast<std::size_t>(i)]; };
    return -t * (t - 1) * (t - 2) / 6 * at(k - 1) + (t + 1) * (t - 1) * (t - 2) / 2 * at(k) -
           (t + 1) * t * (t - 2) / 2 * at(k + 1) + (t + 1) * t * (t - 1) / 6 * at(k + 2);
}

// Where the dose, above level at grid point first, falls below it: the first grid interval
// beyond, then bisection on the cubic.
double distalCrossing(const std::vector<double>& dose, double step, std::size_t first, double level)
{
    std::size_t i = first;
    while (i + 1 < dose.size() && dose[i + 1] > level) {
        ++i;
    }
    double a = static_cast<double>(i) * step;
    double b = static_cast<double>(i + 1) * step;
    for (int k = 0; k < 60; ++k) {
        const double c = (a + b) / 2;
        (cubicAt(dose, step, c) > level ? a : b) = c;
    }
    return (a + b) / 2;
}

void checkInterval(double from, double to, double step)
{
    if (!(from >= 0) || !(to > from) || !std::isfinite(to)) {
        throw std::invalid_argument(
            "the plateau must run from a depth not below zero to a "
            "greater depth");
    }
    if (!(step > 0)) {
        throw std::invalid_argument("the depth step must be above zero");
    }
}

// sumPeaks on a grid of step, its length rounded up to a multiple of rowsMultiple steps plus
// one (the rows past the curves' ends hold no dose).
Sobp sumPeaksOnGrid(const PathLengthTable& ranges, const StragglingTable& straggling, double from,
                    double to, const std::vector<double>& energies, const DepthDoseModel& model,
                    const EnergySpread& spread, double step, int refineRounds,
                    std::size_t rowsMultiple)
{
    Sobp sobp;
    sobp.fromGPerCm2 = from;
    sobp.toGPerCm2 = to;
    std::vector<DepthDoseCurve> curves;
    curves.reserve(energies.size());
    std::size_t length = 0;
    for (const double energy : energies) {
        DepthDoseModel m = model;
        m.energySpreadMeV = spread.at(energy);
        if (const auto problem = energySpreadProblem(m.energySpreadMeV, energy)) {
            throw std::invalid_argument(*problem);
        }
        curves.push_back(computeDepthDose(ranges, straggling, energy, step, m));
        length = std::max(length, curves.back().depthGPerCm2.size());
    }
    length = (length - 1 + rowsMultiple - 1) / rowsMultiple * rowsMultiple + 1;
    // The fit's rows: the grid depths within the plateau.
    const auto firstRow = static_cast<std::size_t>(std::ceil(from / step - 1e-9));
    const auto lastRow = static_cast<std::size_t>(std::floor(to / step + 1e-9));
    if (lastRow >= length || lastRow < firstRow) {
        throw std::invalid_argument("no peak reaches the plateau's distal end");
    }
    std::vector<std::vector<double>> columns;
    columns.reserve(curves.size());
    for (const DepthDoseCurve& curve : curves) {
        std::vector<double> column(lastRow - firstRow + 1, 0.0);
        for (std::size_t r = firstRow; r <= lastRow && r < curve.doseMeVCm2PerG.size(); ++r) {
            column[r - firstRow] = curve.doseMeVCm2PerG[r];
        }
        columns.push_back(std::move(column));
    }
    const std::size_t rows = lastRow - firstRow + 1;
    std::vector<double> weights = nonNegativeLeastSquares(columns, std::vector<double>(rows, 1.0));
    // Least squares lets the ripple peak where the pristine peaks are sharpest. Where that
    // misses the goal, Lawson's iteration towards the smallest largest deviation (C. L.
    // Lawson, 1961) weights each depth by how far it missed, |r_i| u_i, and solves again; the
    // flattest answer is kept. It is not used otherwise: it makes neighbouring weights
    // alternate, which least squares alone does not.
    const auto flatnessOf = [&](const std::vector<double>& w, std::vector<double>* residual) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (std::size_t r = 0; r < rows; ++r) {
            double d = 0;
            for (std::size_t j = 0; j < columns.size(); ++j) {
                d += w[j] * columns[j][r];
            }
            low = std::min(low, d);
            high = std::max(high, d);
            if (residual) {
                (*residual)[r] = d - 1;
            }
        }
        return (high - low) / (high + low);
    };
    std::vector<double> residual(rows);
    double best = flatnessOf(weights, &residual);
    if (refineRounds > 0 && best > kSobpFlatnessGoal) {
        std::vector<double> rowWeight(rows, 1.0);
        std::vector<double> trial = weights;
        for (int round = 0; round < refineRounds; ++round) {
            double sum = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                rowWeight[r] *= std::abs(residual[r]) + 1e-12;
                sum += rowWeight[r];
            }
            std::vector<std::vector<double>> scaled = columns;
            std::vector<double> target(rows);
            for (std::size_t r = 0; r < rows; ++r) {
                rowWeight[r] /= sum;
                const double root = std::sqrt(rowWeight[r]);
                target[r] = root;
                for (auto& column : scaled) {
                    column[r] *= root;
                }
            }
            trial = nonNegativeLeastSquares(scaled, target);
            const double flatness = flatnessOf(trial, &residual);
            if (flatness < best) {
                best = flatness;
                weights = trial;
            }
        }
    }
    double total = 0;
    for (const double w : weights) {
        total += w;
    }
    if (!(total > 0)) {
        throw std::invalid_argument("no peak gives dose within the plateau");
    }
    sobp.doseMeVCm2PerG.assign(length, 0.0);
    for (std::size_t j = 0; j < curves.size(); ++j) {
        if (weights[j] <= 0) {
            continue;
        }
        const double share = weights[j] / total;
        const DepthDoseCurve& curve = curves[j];
        for (std::size_t i = 0; i < curve.doseMeVCm2PerG.size(); ++i) {
            sobp.doseMeVCm2PerG[i] += share * curve.doseMeVCm2PerG[i];
        }
        sobp.peaks.push_back({curve.energyMeV, spread.at(curve.energyMeV), curve.csdaRangeGPerCm2,
                              curve.figures.peakDepth, share});
    }
    std::sort(sobp.peaks.begin(), sobp.peaks.end(),
              [](const SobpPeak& a, const SobpPeak& b) { return a.energyMeV > b.energyMeV; });
    sobp.depthGPerCm2.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        sobp.depthGPerCm2[i] = static_cast<double>(i) * step;
    }

    SobpFigures& f = sobp.figures;
    f.minDose = sobp.doseMeVCm2PerG[firstRow];
    f.maxDose = f.minDose;
    double sum = 0;
    for (std::size_t r = firstRow; r <= lastRow; ++r) {
        const double d = sobp.doseMeVCm2PerG[r];
        f.minDose = std::min(f.minDose, d);
        f.maxDose = std::max(f.maxDose, d);
        sum += d;
    }
    f.plateauDose = sum / static_cast<double>(lastRow - firstRow + 1);
    f.flatness = (f.maxDose - f.minDose) / (f.maxDose + f.minDose);
    f.entranceDose = sobp.doseMeVCm2PerG.front();
    // The distal levels are crossed beyond the plateau's last grid point (its dose is near the
    // plateau's) or, for 90 % in a plateau that dips that low, within it: from its last row on.
    f.r90 = distalCrossing(sobp.doseMeVCm2PerG, step, lastRow, 0.9 * f.plateauDose);
    f.r80 = distalCrossing(sobp.doseMeVCm2PerG, step, lastRow, 0.8 * f.plateauDose);
    f.r20 = distalCrossing(sobp.doseMeVCm2PerG, step, lastRow, 0.2 * f.plateauDose);
    return sobp;
}

// The fit and the figures need a grid that resolves the narrowest peak: at a step of half a
// centimetre the weights made the dose flat at the grid depths alone (a flatness of 1e-15
// over 10-15 cm of water with 11 peaks, R80 and entrance-to-plateau shifting with the step).
// Fitted on a step cut into equal parts until it is at most this fraction of the narrowest
// peak's sigma, the sum is then written on the step asked.
constexpr double kFitStepsPerSigma = 8;
// The finer grid holds at most this many depths (a plateau from the surface has peaks of a
// few MeV whose sigma is micrometres; they carry little of the dose).
constexpr double kMaxFitDepths = 2e4;

// The peaks of energies weighted and summed on a grid of step, as described above.
Sobp sumPeaks(const PathLengthTable& ranges, const StragglingTable& straggling, double from,
              double to, const std::vector<double>& energies, const DepthDoseModel& model,
              const EnergySpread& spread, double step, int refineRounds)
{
    std::size_t parts = 1;
    if (!energies.empty()) {
        const auto [low, high] = std::minmax_element(energies.begin(), energies.end());
        const auto curveOf = [&](double energy) {
            DepthDoseModel m = model;
            m.energySpreadMeV = spread.at(energy);
            return computeDepthDose(ranges, straggling, energy, 1e6, m);
        };
        const DepthDoseCurve narrowest = curveOf(*low);
        const DepthDoseCurve deepest = curveOf(*high);
        const double length = deepest.csdaRangeGPerCm2 + 6 * deepest.sigmaGPerCm2;
        const double wanted = std::ceil(step * kFitStepsPerSigma / narrowest.sigmaGPerCm2);
        const double allowed = std::max(1.0, std::floor(kMaxFitDepths * step / length));
        parts = static_cast<std::size_t>(std::clamp(wanted, 1.0, allowed));
    }
    if (parts == 1) {
        return sumPeaksOnGrid(ranges, straggling, from, to, energies, model, spread, step,
                              refineRounds, 1);
    }
    Sobp sobp = sumPeaksOnGrid(ranges, straggling, from, to, energies, model, spread,
                               step / static_cast<double>(parts), refineRounds, parts);
    const std::size_t rows = (sobp.doseMeVCm2PerG.size() - 1) / parts + 1;
    sobp.depthGPerCm2.resize(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        sobp.depthGPerCm2[i] = static_cast<double>(i) * step;
        sobp.doseMeVCm2PerG[i] = sobp.doseMeVCm2PerG[i * parts];
    }
    sobp.doseMeVCm2PerG.resize(rows);
    return sobp;
}

}  // namespace

Sobp computeSobpOfEnergies(const PathLengthTable& ranges, const StragglingTable& straggling,
                           double fromGPerCm2, double toGPerCm2,
                           const std::vector<double>& energiesMeV, const DepthDoseModel& model,
                           const EnergySpread& spread, double stepGPerCm2)
{
    checkInterval(fromGPerCm2, toGPerCm2, stepGPerCm2);
    if (energiesMeV.empty()) {
        throw std::invalid_argument("a spread-out peak needs at least one pristine peak");
    }
    return sumPeaks(ranges, straggling, fromGPerCm2, toGPerCm2, energiesMeV, model, spread,
                    stepGPerCm2, 0);
}

Sobp computeSobp(const PathLengthTable& ranges, const StragglingTable& straggling,
                 double fromGPerCm2, double toGPerCm2, const DepthDoseModel& model,
                 const EnergySpread& spread, const SobpOptions& options)
{
    checkInterval(fromGPerCm2, toGPerCm2, options.stepGPerCm2);
    // Before the deepest peak is sought: a spread that widens the peaks without bound would
    // send the search to ever higher energies and name one of them.
    if (const auto problem = energySpreadProblem(spread)) {
        throw std::invalid_argument(*problem);
    }
    if (options.spacingGPerCm2 < 0 || !std::isfinite(options.spacingGPerCm2)) {
        throw std::invalid_argument("the spacing of the peaks must be above zero");
    }
    if (options.maxPeaks < 2) {
        throw std::invalid_argument("a spread-out peak needs at least two pristine peaks");
    }
    const double lowest = ranges.rangeInSpan(RangeKind::Csda, ranges.firstEnergyMeV());
    const double highest = ranges.lastRange(RangeKind::Csda);
    // The deepest peak: its maximum at the plateau's end. The maximum trails the CSDA range by
    // a length that changes slowly with the energy; two corrections place it within a
    // thousandth of that length.
    const auto peakCurve = [&](double csdaRange) {
        if (!(csdaRange > lowest) || csdaRange > highest) {
            throw OutOfSpanError(
                "a plateau ending at " + plainNumberText(toGPerCm2) + " g/cm2 is " +
                (csdaRange > highest ? "beyond what beams of " : "shallower than any beam of ") +
                ranges.materialName() + "'s table " + (csdaRange > highest ? "reach" : "reaches") +
                " (" + plainNumberText(ranges.firstEnergyMeV()) + " to " +
                plainNumberText(ranges.lastEnergyMeV()) + " MeV)");
        }
        const double energy = ranges.energyInSpan(RangeKind::Csda, csdaRange);
        DepthDoseModel m = model;
        m.energySpreadMeV = spread.at(energy);
        return computeDepthDose(ranges, straggling, energy, 1e6, m);
    };
    double top = toGPerCm2;
    DepthDoseCurve deepest = peakCurve(top);
    for (int i = 0; i < 3; ++i) {
        top += toGPerCm2 - deepest.figures.peakDepth;
        deepest = peakCurve(top);
    }
    const double width = toGPerCm2 - fromGPerCm2;
    double spacing = options.spacingGPerCm2;
    if (spacing == 0) {
        // One peak past each end of the plateau's grid keeps its edges up.
        spacing = std::max(deepest.sigmaGPerCm2, width / (options.maxPeaks - 2));
    }
    std::vector<double> energies;
    for (int i = 0; i < options.maxPeaks; ++i) {
        const double csdaRange = top - i * spacing;
        if (!(csdaRange > lowest) ||
            deepest.figures.peakDepth - i * spacing < fromGPerCm2 - 1.5 * spacing) {
            break;
        }
        energies.push_back(ranges.energyInSpan(RangeKind::Csda, csdaRange));
    }
    Sobp sobp = sumPeaks(ranges, straggling, fromGPerCm2, toGPerCm2, energies, model, spread,
                         options.stepGPerCm2, options.refineRounds);
    sobp.spacingGPerCm2 = spacing;
    return sobp;
}

}  // namespace vorn
