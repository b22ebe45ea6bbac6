// The Bragg curve: the un-straggled dose in fine depth bins from the range table, then one
// Gaussian convolution.
#include "calc/depth_dose.h"

#include "calc/interpolation.h"
#include "calc/units.h"
#include "text/decimal_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace vorn {

namespace {

// Four-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr std::array<double, 4> kGaussNodes{-0.8611363115940526, -0.3399810435848563,
                                            0.3399810435848563, 0.8611363115940526};
constexpr std::array<double, 4> kGaussWeights{0.3478548451374538, 0.6521451548625461,
                                              0.6521451548625461, 0.3478548451374538};

// The Gaussian is cut at this many standard deviations (a weight of 6e-16 beyond).
constexpr double kKernelSigmas = 8;
// Bins are a sixteenth of sigma wide. The convolved curve is sampled at their edges and
// interpolated between them with a cubic, which leaves an error near 1e-7 of the dose: the
// Gaussian makes the curve smooth on the scale of sigma.
constexpr double kBinsPerSigma = 16;
// More bins than this make the bins wider rather than the run longer (only odd tables, whose
// straggling is tiny against their range, come near it).
constexpr double kMaxBins = 2e6;

// The Gaussian's probability between low and high (in standard deviations, low <= high), from
// the side where both tail areas are small: the difference of two cumulative values near 1
// keeps only an absolute 1e-16, which far in the tail is more than the share itself. The
// moments behind LET_d carry the huge stopping powers of the tracks' last micrometres, and
// that error made LET_d negative a few sigma beyond the end of range.
double normalShare(double low, double high)
{
    constexpr double kInvSqrt2 = 0.7071067811865476;
    if (low >= 0) {
        return 0.5 * (std::erfc(low * kInvSqrt2) - std::erfc(high * kInvSqrt2));
    }
    if (high <= 0) {
        return 0.5 * (std::erfc(-high * kInvSqrt2) - std::erfc(-low * kInvSqrt2));
    }
    return 1 - 0.5 * (std::erfc(high * kInvSqrt2) + std::erfc(-low * kInvSqrt2));
}

// The un-straggled dose in bins of depth [k h + offset, (k+1) h + offset) for
// k = firstEdge, ..., as the mean dose over each bin, and its convolution with the Gaussian of
// sigma. Taking each bin's dose as its exact energy balance, rather than the dose at a point,
// carries the integrable singularity at the end of range (the stopping power grows as the
// residual range to the power -0.43) through the convolution without loss; the offset puts
// the end of range on a bin's edge, so that no bin straddles it. Within the last bin, where the
// dose rises without bound, a uniform dose would put its centre of mass a seventh of a bin too
// far from the end: that bin is cut into pieces that halve towards the end (the tail).
class BinnedDose {
public:
    struct Piece {
        double from;
        double to;
        double meanDose;
        double slope = 0;  // as the bins' slopes: meanDose + slope (d - centre) / (to - from)
    };

    // slope, where given, is each bin's density as a straight line: the density at d is
    // meanDose + slope (d - centre) / binWidth within the bin.
    BinnedDose(long firstEdge, double binWidth, double offset, double sigma,
               std::vector<double> meanDose, std::vector<Piece> tail,
               std::vector<double> slope = {})
        : m_firstEdge(firstEdge),
          m_width(binWidth),
          m_offset(offset),
          m_sigma(sigma),
          m_dose(std::move(meanDose)),
          m_tail(std::move(tail)),
          m_slope(std::move(slope))
    {
        m_reach = static_cast<long>(std::ceil(kKernelSigmas * sigma / binWidth)) + 1;
        // m_weight[d + reach] = the share the Gaussian at edge k gives to the bin that starts
        // at edge k - d.
        m_weight.resize(static_cast<std::size_t>(2 * m_reach + 1));
        for (long d = -m_reach; d <= m_reach; ++d) {
            m_weight[static_cast<std::size_t>(d + m_reach)] =
                normalShare(static_cast<double>(d - 1) * binWidth / sigma,
                            static_cast<double>(d) * binWidth / sigma);
        }
        if (!m_slope.empty()) {
            // m_slopeWeight[d + reach] = the integral of (x - centre) / binWidth times the
            // Gaussian at edge k over the bin that starts at edge k - d; with t = x - edge k,
            // the bin is [-d h, (1 - d) h] and its centre (0.5 - d) h.
            const double pdfScale = sigma / std::sqrt(2 * std::numbers::pi);
            m_slopeWeight.resize(m_weight.size());
            for (long d = -m_reach; d <= m_reach; ++d) {
                const double low = -static_cast<double>(d) * binWidth;
                const double high = low + binWidth;
                const auto pdfTerm = [&](double t) {
                    return pdfScale * std::exp(-0.5 * (t / sigma) * (t / sigma));
                };
                const auto i = static_cast<std::size_t>(d + m_reach);
                m_slopeWeight[i] =
                    (pdfTerm(low) - pdfTerm(high) - (low + binWidth / 2) * m_weight[i]) / binWidth;
            }
        }
    }

    double edge(long k) const { return static_cast<double>(k) * m_width + m_offset; }
    // The edge at or below depth z.
    long edgeBelow(double z) const
    {
        return static_cast<long>(std::floor((z - m_offset) / m_width));
    }

    // The convolved dose at edge k.
    double atEdge(long k) const
    {
        double sum = 0;
        const long lo = std::max(k - m_reach, m_firstEdge);
        const long hi = std::min(k + m_reach, lastBin());
        if (m_slope.empty()) {
            for (long start = lo; start <= hi; ++start) {
                sum += m_dose[static_cast<std::size_t>(start - m_firstEdge)] *
                       m_weight[static_cast<std::size_t>(k - start + m_reach)];
            }
        } else {
            for (long start = lo; start <= hi; ++start) {
                const auto bin = static_cast<std::size_t>(start - m_firstEdge);
                const auto offset = static_cast<std::size_t>(k - start + m_reach);
                sum += m_dose[bin] * m_weight[offset] + m_slope[bin] * m_slopeWeight[offset];
            }
        }
        return sum + tailAt(edge(k));
    }

    // The convolved dose at any depth.
    double at(double z) const
    {
        const long centre = edgeBelow(z);
        const long lo = std::max(centre - m_reach, m_firstEdge);
        const long hi = std::min(centre + m_reach, lastBin());
        double sum = 0;
        double upper = (z - edge(lo)) / m_sigma;
        for (long start = lo; start <= hi; ++start) {
            const double lower = (z - edge(start + 1)) / m_sigma;
            sum +=
                m_dose[static_cast<std::size_t>(start - m_firstEdge)] * normalShare(lower, upper);
            upper = lower;
        }
        return sum + tailAt(z);
    }

private:
    double tailAt(double z) const
    {
        if (m_tail.empty() || std::abs(z - m_tail.front().from) > kKernelSigmas * m_sigma) {
            return 0;
        }
        double sum = 0;
        for (const Piece& piece : m_tail) {
            const double share = normalShare((z - piece.to) / m_sigma, (z - piece.from) / m_sigma);
            sum += piece.meanDose * share;
            if (piece.slope != 0) {
                // The integral of (d - centre) / width times the Gaussian at z over the piece.
                const double low = (piece.from - z) / m_sigma;
                const double high = (piece.to - z) / m_sigma;
                const double pdfScale = m_sigma / std::sqrt(2 * std::numbers::pi);
                const double first =
                    pdfScale * (std::exp(-0.5 * low * low) - std::exp(-0.5 * high * high)) +
                    (z - (piece.from + piece.to) / 2) * share;
                sum += piece.slope * first / (piece.to - piece.from);
            }
        }
        return sum;
    }

    long lastBin() const { return m_firstEdge + static_cast<long>(m_dose.size()) - 1; }

    long m_firstEdge;
    double m_width;
    double m_offset;
    double m_sigma;
    std::vector<double> m_dose;
    std::vector<Piece> m_tail;
    std::vector<double> m_slope;
    long m_reach = 0;
    std::vector<double> m_weight;
    std::vector<double> m_slopeWeight;
};

// The depth beyond from (where the dose is above level) at which the dose falls to level,
// with the dose below level at to: regula falsi with the Illinois step, to a ten-millionth of
// the interval.
double distalDepth(const BinnedDose& dose, double level, double from, double to)
{
    double a = from;
    double b = to;
    double fa = dose.at(a) - level;
    double fb = dose.at(b) - level;
    const double tolerance = (b - a) * 1e-7;
    int side = 0;
    for (int i = 0; i < 100 && b - a > tolerance; ++i) {
        const double c = (a * fb - b * fa) / (fb - fa);
        const double fc = dose.at(c) - level;
        if (fc > 0) {
            a = c;
            fa = fc;
            if (side == 1) {
                fb /= 2;
            }
            side = 1;
        } else {
            b = c;
            fb = fc;
            if (side == -1) {
                fa /= 2;
            }
            side = -1;
        }
        if (fc == 0) {
            return c;
        }
    }
    return (a * fb - b * fa) / (fb - fa);
}

// The depth of the maximum within [a, b], by golden-section search.
double peakDepthWithin(const BinnedDose& dose, double a, double b)
{
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double fc = dose.at(c);
    double fd = dose.at(d);
    while (b - a > 1e-7 * (1 + std::abs(b))) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = dose.at(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = dose.at(d);
        }
    }
    return (a + b) / 2;
}

// The convolved curve at every bin edge from first on, and between edges a cubic through the
// four nearest (Lagrange): what the output grid and the search for the figures read.
class SampledDose {
public:
    SampledDose(const BinnedDose& dose, long first, long last) : m_dose(dose), m_first(first)
    {
        m_values.reserve(static_cast<std::size_t>(last - first + 1));
        for (long k = first; k <= last; ++k) {
            m_values.push_back(dose.atEdge(k));
        }
    }

    long first() const { return m_first; }
    long last() const { return m_first + static_cast<long>(m_values.size()) - 1; }
    double atEdge(long k) const { return m_values[static_cast<std::size_t>(k - m_first)]; }

    double at(double z) const
    {
        const long k = std::clamp(m_dose.edgeBelow(z), m_first + 1, last() - 2);
        const double t = (z - m_dose.edge(k)) / (m_dose.edge(k + 1) - m_dose.edge(k));
        const double w0 = -t * (t - 1) * (t - 2) / 6;
        const double w1 = (t + 1) * (t - 1) * (t - 2) / 2;
        const double w2 = -(t + 1) * t * (t - 2) / 2;
        const double w3 = (t + 1) * t * (t - 1) / 6;
        return w0 * atEdge(k - 1) + w1 * atEdge(k) + w2 * atEdge(k + 1) + w3 * atEdge(k + 2);
    }

private:
    const BinnedDose& m_dose;
    long m_first;
    std::vector<double> m_values;
};

DepthDoseFigures figuresOf(const BinnedDose& dose, const SampledDose& sampled)
{
    DepthDoseFigures figures;
    // The highest edge at depth 0 or beyond, then the maximum between its neighbours.
    const long start = std::max(sampled.first(), dose.edgeBelow(0) + 1);
    long peak = start;
    for (long k = start; k <= sampled.last(); ++k) {
        if (sampled.atEdge(k) > sampled.atEdge(peak)) {
            peak = k;
        }
    }
    const double low = std::max(0.0, dose.edge(peak - 1));
    const double high = dose.edge(std::min(peak + 1, sampled.last()));
    figures.peakDepth = peakDepthWithin(dose, low, high);
    figures.peakDose = dose.at(figures.peakDepth);
    if (figures.peakDose < sampled.atEdge(peak)) {
        figures.peakDepth = std::max(0.0, dose.edge(peak));
        figures.peakDose = dose.at(figures.peakDepth);
    }
    figures.entranceDose = dose.at(0);
    // Each level is crossed between the last edge above it and the next one; the edges run on
    // to 6 sigma past the end of range, where the dose is nil.
    const auto distal = [&](double fraction) {
        const double level = fraction * figures.peakDose;
        long k = peak;
        while (k < sampled.last() && sampled.atEdge(k + 1) > level) {
            ++k;
        }
        const double from = k == peak ? figures.peakDepth : dose.edge(k);
        return distalDepth(dose, level, from, dose.edge(k + 1));
    };
    figures.r90 = distal(0.9);
    figures.r80 = distal(0.8);
    figures.r50 = distal(0.5);
    figures.r20 = distal(0.2);
    return figures;
}

}  // namespace

EnergySpread readEnergySpread(std::string_view text)
{
    std::string_view number = text;
    const auto trimEnd = [&number] {
        while (!number.empty() && number.back() == ' ') {
            number.remove_suffix(1);
        }
    };
    trimEnd();
    EnergySpread spread;
    if (!number.empty() && number.back() == '%') {
        number.remove_suffix(1);
        trimEnd();
        while (!number.empty() && number.front() == ' ') {
            number.remove_prefix(1);
        }
        double percent = 0;
        if (readDecimal(number, percent) != DecimalRead::Number) {
            throw QuantityError(std::string(text) + ": not a percentage");
        }
        spread.relative = true;
        spread.fraction = percent / 100;
    } else {
        try {
            const QuantityText q = parseQuantity(text, Quantity::Energy);
            spread.absoluteMeV = toBase(q.value, *q.unit, 0);
        } catch (const QuantityError& error) {
            throw QuantityError(std::string(error.what()) + "; or a percentage such as 1%");
        }
    }
    const double value = spread.relative ? spread.fraction : spread.absoluteMeV;
    if (!(value >= 0)) {
        throw QuantityError(std::string(text) + ": below zero");
    }
    if (!std::isfinite(value)) {
        throw QuantityError(std::string(text) + ": the number is too large");
    }
    return spread;
}

double parseEnergySpread(std::string_view text, double beamEnergyMeV)
{
    const double spread = readEnergySpread(text).at(beamEnergyMeV);
    if (!std::isfinite(spread)) {
        throw QuantityError(std::string(text) + ": the number is too large");
    }
    return spread;
}

std::optional<std::string> energySpreadProblem(double spreadMeV, double beamEnergyMeV)
{
    if (spreadMeV >= 0 && spreadMeV <= kMaxEnergySpreadFraction * beamEnergyMeV) {
        return std::nullopt;
    }
    const std::string spread =
        std::isfinite(spreadMeV) ? shortestNumberText(spreadMeV) + " MeV" : "beyond any number";
    return "an energy spread of " + spread + " is more than " +
           shortestNumberText(kMaxEnergySpreadFraction * 100) + " % of the beam's energy, " +
           shortestNumberText(beamEnergyMeV) +
           " MeV: the model widens the curve by the spread to first order, which holds only "
           "for a spread small next to the energy";
}

std::optional<std::string> energySpreadProblem(const EnergySpread& spread)
{
    if (!spread.relative || spread.fraction <= kMaxEnergySpreadFraction) {
        return std::nullopt;
    }
    return "an energy spread of " + shortestNumberText(spread.fraction * 100) +
           " % of the beam's energy is more than the " +
           shortestNumberText(kMaxEnergySpreadFraction * 100) +
           " % the model takes: it widens the curve by the spread to first order, which holds "
           "only for a spread small next to the energy";
}

double scaledFluenceLoss(double meanInverseCubeRootA, double waterMeanInverseCubeRootA)
{
    return kWaterFluenceLossCm2PerG * meanInverseCubeRootA / waterMeanInverseCubeRootA;
}

namespace {

// The bins of the un-straggled curve: sigma / 16 wide, ending on R0; before depth 0 they
// continue the curve with the residual ranges beyond R0, so that the convolution near the
// entrance averages over the beam's range spread like everywhere else instead of seeing the
// dose drop to nothing in front of the material.
struct BinGrid {
    double width = 0;
    double offset = 0;  // in (-width, 0]: R0 falls on edge lastEdge
    long firstEdge = 0;
    long lastEdge = 0;
    double edge(long k) const { return static_cast<double>(k) * width + offset; }
};

BinGrid binGrid(double r0, double sigma)
{
    BinGrid grid;
    grid.width = std::max(sigma / kBinsPerSigma, (r0 + 2 * kKernelSigmas * sigma) / kMaxBins);
    const auto reach = static_cast<long>(std::ceil(kKernelSigmas * sigma / grid.width)) + 1;
    grid.firstEdge = -reach;
    grid.lastEdge = static_cast<long>(std::ceil(r0 / grid.width));
    grid.offset = r0 - static_cast<double>(grid.lastEdge) * grid.width;
    return grid;
}

// energyAtDepth with the CSDA range at the beam's energy, r0, already looked up.
double energyAtResidual(const PathLengthTable& ranges, double residual)
{
    const double firstRange = ranges.firstRange(RangeKind::Csda);
    if (residual <= 0) {
        return 0.0;
    }
    return residual < firstRange ? ranges.firstEnergyMeV() * residual / firstRange
                                 : ranges.energyInSpan(RangeKind::Csda, residual);
}

}  // namespace

double energyAtDepth(const PathLengthTable& ranges, double energyMeV, double depthGPerCm2)
{
    if (depthGPerCm2 == 0) {
        return energyMeV;
    }
    return energyAtResidual(ranges, ranges.rangeInSpan(RangeKind::Csda, energyMeV) - depthGPerCm2);
}

DepthDoseCurve computeDepthDose(const PathLengthTable& ranges, const StragglingTable& straggling,
                                double energyMeV, double stepGPerCm2, const DepthDoseModel& model)
{
    if (!(stepGPerCm2 > 0)) {
        throw std::invalid_argument("the depth step must be above zero");
    }
    DepthDoseCurve curve;
    curve.energyMeV = energyMeV;
    curve.csdaRangeGPerCm2 = ranges.rangeGPerCm2(RangeKind::Csda, energyMeV);
    curve.projectedRangeGPerCm2 = ranges.rangeInSpan(RangeKind::Projected, energyMeV);
    if (!(energyMeV > ranges.firstEnergyMeV())) {
        throw std::invalid_argument("a beam at the table's first energy has no depth-dose curve");
    }
    const double r0 = curve.csdaRangeGPerCm2;

    // dR/dE at the beam's energy, for the range spread of its energy spread.
    const double rangePerEnergy = 1 / ranges.rangeStoppingPower(RangeKind::Csda, energyMeV);
    const double sigmaR2 = straggling.rangeVariance(energyMeV);
    const double spreadRange = rangePerEnergy * model.energySpreadMeV;
    curve.rangeStragglingGPerCm2 = std::sqrt(sigmaR2);
    const double sigma = std::sqrt(sigmaR2 + spreadRange * spreadRange);
    curve.sigmaGPerCm2 = sigma;

    const double end = r0 + 6 * sigma;
    const BinGrid grid = binGrid(r0, sigma);
    const long firstEdge = grid.firstEdge;
    const long lastEdge = grid.lastEdge;
    const auto energyAt = [&](double z) {
        return z == 0 ? energyMeV : energyAtResidual(ranges, r0 - z);
    };
    const double nuclear = model.fluenceLossCm2PerG / (1 + model.fluenceLossCm2PerG * r0);
    // The mean dose between depths a and b, where the mean proton has energies ea and eb.
    const auto meanDoseOver = [&](double a, double b, double ea, double eb) {
        const double fluence = std::max(0.0, 1 + model.fluenceLossCm2PerG * (r0 - (a + b) / 2)) /
                               (1 + model.fluenceLossCm2PerG * r0);
        const double electronic = fluence * (ea - eb);
        const double local = model.localFraction * nuclear * (b - a) * (ea + eb) / 2;
        return (electronic + local) / (b - a);
    };
    std::vector<double> meanDose(static_cast<std::size_t>(lastEdge - firstEdge));
    const auto edge = [&](long k) { return grid.edge(k); };
    double energyBefore = energyAt(edge(firstEdge));
    for (long k = firstEdge; k + 1 < lastEdge; ++k) {
        const double energyAfter = energyAt(edge(k + 1));
        meanDose[static_cast<std::size_t>(k - firstEdge)] =
            meanDoseOver(edge(k), edge(k + 1), energyBefore, energyAfter);
        energyBefore = energyAfter;
    }
    // The last bin ends at R0 itself, where the energy is zero: in pieces of half the
    // residual range each, the last 1/1024 of the bin whole.
    std::vector<BinnedDose::Piece> tail;
    double from = edge(lastEdge - 1);
    for (int piece = 0; piece < 10; ++piece) {
        const double to = r0 - (r0 - from) / 2;
        const double energyTo = energyAt(to);
        tail.push_back({from, to, meanDoseOver(from, to, energyBefore, energyTo)});
        from = to;
        energyBefore = energyTo;
    }
    tail.push_back({from, r0, meanDoseOver(from, r0, energyBefore, 0)});
    const BinnedDose dose(firstEdge, grid.width, grid.offset, sigma, std::move(meanDose),
                          std::move(tail));
    const SampledDose sampled(dose, dose.edgeBelow(0) - 2, dose.edgeBelow(end) + 3);

    const auto outputs = static_cast<std::size_t>(std::ceil(end / stepGPerCm2)) + 1;
    curve.depthGPerCm2.resize(outputs);
    curve.doseMeVCm2PerG.resize(outputs);
    for (std::size_t i = 0; i < outputs; ++i) {
        const double z = static_cast<double>(i) * stepGPerCm2;
        curve.depthGPerCm2[i] = z;
        curve.doseMeVCm2PerG[i] = std::max(0.0, sampled.at(z));
    }
    curve.figures = figuresOf(dose, sampled);
    return curve;
}

LetCurve computeLet(const MaterialTable& table, const PathLengthTable& ranges,
                    const DepthDoseCurve& curve, double densityGPerCm3, const DepthDoseModel& model)
{
    if (!(densityGPerCm3 > 0)) {
        throw std::invalid_argument("the density must be above zero");
    }
    const double r0 = curve.csdaRangeGPerCm2;
    const double sigma = curve.sigmaGPerCm2;
    const double cut = ranges.firstRange(RangeKind::Csda);
    const double beta = model.fluenceLossCm2PerG;
    const BinGrid grid = binGrid(r0, sigma);

    // The fluence, and its integrals times S and S^2, over the un-straggled depths [a, b]
    // (residual ranges r0 - b to r0 - a, those below the cut left out), each divided by b - a:
    // four-point Gauss-Legendre in ln r, where S near the end of a track is nearly a power law.
    // With each its slope within [a, b]: 12 times the mean of the density times
    // (d - centre) / (b - a), d the depth r0 - r, so that a straight line with that slope has
    // the bin's mean and first moment. A flat density in each bin would put the moments'
    // weight, which rises steeply towards the end of the tracks, in the wrong place within
    // the bins near it: LET_t off by 2e-4 at R0 and 7e-4 a sigma beyond.
    struct Moments {
        double fluence = 0;
        double stopping = 0;
        double square = 0;
        double fluenceSlope = 0;
        double stoppingSlope = 0;
        double squareSlope = 0;
    };
    const auto meanOver = [&](double a, double b) {
        Moments m;
        const double centre = (a + b) / 2;
        const double low = std::max(r0 - b, cut);
        const double high = r0 - a;
        if (!(high > low)) {
            return m;
        }
        const double logLow = std::log(low);
        const double halfWidth = (std::log(high) - logLow) / 2;
        for (std::size_t k = 0; k < kGaussNodes.size(); ++k) {
            const double r = std::exp(logLow + halfWidth * (1 + kGaussNodes[k]));
            const double s = interpolateStopping(table, ranges.energyInSpan(RangeKind::Csda, r))[0];
            const double w =
                kGaussWeights[k] * halfWidth * r * std::max(0.0, 1 + beta * r) / (b - a);
            m.fluence += w;
            m.stopping += w * s;
            m.square += w * s * s;
            const double x = 12 * (r0 - r - centre) / (b - a);
            m.fluenceSlope += w * x;
            m.stoppingSlope += w * s * x;
            m.squareSlope += w * s * s * x;
        }
        return m;
    };
    const auto bins = static_cast<std::size_t>(grid.lastEdge - grid.firstEdge);
    std::array<std::vector<double>, 3> means;
    std::array<std::vector<double>, 3> slopes;
    std::array<std::vector<BinnedDose::Piece>, 3> tails;
    for (std::size_t q = 0; q < 3; ++q) {
        means[q].assign(bins, 0);
        slopes[q].assign(bins, 0);
    }
    const auto add = [&](const Moments& m, std::size_t bin) {
        means[0][bin] = m.fluence;
        means[1][bin] = m.stopping;
        means[2][bin] = m.square;
        slopes[0][bin] = m.fluenceSlope;
        slopes[1][bin] = m.stoppingSlope;
        slopes[2][bin] = m.squareSlope;
    };
    for (long k = grid.firstEdge; k + 1 < grid.lastEdge; ++k) {
        add(meanOver(grid.edge(k), grid.edge(k + 1)), static_cast<std::size_t>(k - grid.firstEdge));
    }
    // The last bin, up to the cut, in pieces of half the residual range each. The piece that
    // ends at the cut is the last one whatever r0 - (r0 - cut) rounds to: left to the loop's
    // condition, a rounding a hair above the cut would add empty pieces without end.
    double from = grid.edge(grid.lastEdge - 1);
    for (bool last = false; !last && r0 - from > cut;) {
        last = !(r0 - from > 4 * cut);
        const double to = last ? r0 - cut : r0 - (r0 - from) / 2;
        const Moments m = meanOver(from, to);
        tails[0].push_back({from, to, m.fluence, m.fluenceSlope});
        tails[1].push_back({from, to, m.stopping, m.stoppingSlope});
        tails[2].push_back({from, to, m.square, m.squareSlope});
        from = to;
    }

    LetCurve let;
    let.depthGPerCm2 = curve.depthGPerCm2;
    const std::size_t outputs = let.depthGPerCm2.size();
    let.trackAveragedKeVPerUm.resize(outputs);
    let.doseAveragedKeVPerUm.resize(outputs);
    if (outputs == 0) {
        return let;
    }
    std::vector<BinnedDose> moments;
    std::vector<SampledDose> sampled;
    moments.reserve(3);
    sampled.reserve(3);
    // Beyond the Gaussian's reach past the end of range no primary is left and there is no
    // LET; the edges are sampled only up to there, however far the deepest depth asked lies
    // (one step longer than the curve must not cost memory in proportion to the step).
    const double reach = r0 + kKernelSigmas * sigma;
    const auto [first, last] =
        std::minmax_element(let.depthGPerCm2.begin(), let.depthGPerCm2.end());
    const double deepest = std::min(*last, reach);
    const double shallowest = std::min(*first, deepest);
    for (std::size_t i = 0; i < 3; ++i) {
        moments.emplace_back(grid.firstEdge, grid.width, grid.offset, sigma, std::move(means[i]),
                             std::move(tails[i]), std::move(slopes[i]));
        sampled.emplace_back(moments[i], moments[i].edgeBelow(shallowest) - 2,
                             moments[i].edgeBelow(deepest) + 3);
    }
    // MeV cm2/g times g/cm3 is MeV/cm, a tenth of a keV/um.
    const double toKeVPerUm = densityGPerCm3 / 10;
    for (std::size_t i = 0; i < outputs; ++i) {
        const double z = let.depthGPerCm2[i];
        const double nan = std::numeric_limits<double>::quiet_NaN();
        if (!(z <= reach)) {
            let.trackAveragedKeVPerUm[i] = nan;
            let.doseAveragedKeVPerUm[i] = nan;
            continue;
        }
        // Between the edges the cubic through the four nearest, as the dose is read: straight
        // lines would be off by up to 8e-4 of LET_t half-way between edges near the distal
        // edge (the moments bend on the scale of sigma, the edges sigma / 16 apart).
        std::array<double, 3> n{};
        for (std::size_t q = 0; q < 3; ++q) {
            n[q] = sampled[q].at(z);
        }
        const bool any = n[0] > 0 && n[1] > 0 && n[2] > 0;
        let.trackAveragedKeVPerUm[i] = any ? n[1] / n[0] * toKeVPerUm : nan;
        let.doseAveragedKeVPerUm[i] = any ? n[2] / n[1] * toKeVPerUm : nan;
    }
    return let;
}

}  // namespace vorn
