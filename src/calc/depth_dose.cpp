// The Bragg curve: the un-straggled dose in fine depth bins from the range table, then one
// Gaussian convolution.
#include "calc/depth_dose.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorn {

namespace {

// The Gaussian is cut at this many standard deviations (a weight of 6e-16 beyond).
constexpr double kKernelSigmas = 8;
// Bins are at most a quarter of sigma wide, so that the curve is smooth between them.
constexpr double kBinsPerSigma = 4;
// More bins than this make the bins coarser rather than the run longer.
constexpr double kMaxBins = 2e6;

double normalCdf(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// The un-straggled dose in bins [k h, (k+1) h) of depth for k = firstEdge, ..., as the mean
// dose over each bin, and its convolution with the Gaussian of sigma. Taking each bin's dose
// as its exact energy balance, rather than the dose at a point, carries the integrable
// singularity at the end of range (the stopping power grows as the residual range to the
// power -0.43) through the convolution without loss.
class BinnedDose {
public:
    BinnedDose(long firstEdge, double binWidth, double sigma, std::vector<double> meanDose)
        : m_firstEdge(firstEdge), m_width(binWidth), m_sigma(sigma), m_dose(std::move(meanDose))
    {
        const auto reach = static_cast<long>(std::ceil(kKernelSigmas * sigma / binWidth));
        m_reach = reach;
        // weight[d + reach] = the share of a bin starting d bins before a point that the
        // Gaussian gives to it.
        m_weight.resize(static_cast<std::size_t>(2 * reach + 1));
        for (long d = -reach; d <= reach; ++d) {
            m_weight[static_cast<std::size_t>(d + reach)] =
                normalCdf(static_cast<double>(d) * binWidth / sigma) -
                normalCdf(static_cast<double>(d - 1) * binWidth / sigma);
        }
    }

    // The convolved dose at the depth of edge k (an integer number of bins).
    double atEdge(long k) const
    {
        double sum = 0;
        const long lo = std::max(k - m_reach, m_firstEdge);
        const long hi = std::min(k + m_reach, m_firstEdge + static_cast<long>(m_dose.size()) - 1);
        for (long start = lo; start <= hi; ++start) {
            sum += m_dose[static_cast<std::size_t>(start - m_firstEdge)] *
                   m_weight[static_cast<std::size_t>(k - start + m_reach)];
        }
        return sum;
    }

    // The convolved dose at any depth.
    double at(double z) const
    {
        const auto centre = static_cast<long>(std::floor(z / m_width));
        const long lo = std::max(centre - m_reach, m_firstEdge);
        const long hi =
            std::min(centre + m_reach, m_firstEdge + static_cast<long>(m_dose.size()) - 1);
        double sum = 0;
        double upper = normalCdf((z - static_cast<double>(lo) * m_width) / m_sigma);
        for (long start = lo; start <= hi; ++start) {
            const double lower =
                normalCdf((z - static_cast<double>(start + 1) * m_width) / m_sigma);
            sum += m_dose[static_cast<std::size_t>(start - m_firstEdge)] * (upper - lower);
            upper = lower;
        }
        return sum;
    }

private:
    long m_firstEdge;
    double m_width;
    double m_sigma;
    std::vector<double> m_dose;
    long m_reach = 0;
    std::vector<double> m_weight;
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

DepthDoseFigures figuresOf(const BinnedDose& dose, const DepthDoseCurve& curve)
{
    DepthDoseFigures figures;
    const std::vector<double>& z = curve.depthGPerCm2;
    const std::vector<double>& d = curve.doseMeVCm2PerG;
    const auto peak = static_cast<std::size_t>(std::max_element(d.begin(), d.end()) - d.begin());
    const double low = z[peak == 0 ? 0 : peak - 1];
    const double high = z[std::min(peak + 1, z.size() - 1)];
    figures.peakDepth = peakDepthWithin(dose, low, high);
    figures.peakDose = std::max(dose.at(figures.peakDepth), d[peak]);
    figures.entranceDose = d.front();
    // Each level is crossed between the last grid depth above it and the next one; the grid
    // runs on far past the distal edge, where the dose is zero.
    const auto distal = [&](double fraction) {
        const double level = fraction * figures.peakDose;
        std::size_t i = peak;
        while (i + 1 < d.size() && d[i + 1] > level) {
            ++i;
        }
        const double from = std::max(z[i], i == peak ? figures.peakDepth : z[i]);
        return distalDepth(dose, level, from, z[std::min(i + 1, z.size() - 1)]);
    };
    figures.r90 = distal(0.9);
    figures.r80 = distal(0.8);
    figures.r50 = distal(0.5);
    figures.r20 = distal(0.2);
    return figures;
}

}  // namespace

double scaledFluenceLoss(double meanInverseCubeRootA, double waterMeanInverseCubeRootA)
{
    return kWaterFluenceLossCm2PerG * meanInverseCubeRootA / waterMeanInverseCubeRootA;
}

DepthDoseCurve computeDepthDose(const RangeTable& ranges, const StragglingTable& straggling,
                                double energyMeV, double stepGPerCm2, const DepthDoseModel& model)
{
    if (!(stepGPerCm2 > 0)) {
        throw std::invalid_argument("the depth step must be above zero");
    }
    DepthDoseCurve curve;
    curve.energyMeV = energyMeV;
    curve.projectedRangeGPerCm2 = ranges.rangeGPerCm2(RangeKind::Projected, energyMeV);
    curve.csdaRangeGPerCm2 = ranges.rangeInSpan(RangeKind::Csda, energyMeV);
    if (!(energyMeV > ranges.firstEnergyMeV())) {
        throw std::invalid_argument("a beam at the table's first energy has no depth-dose curve");
    }
    const double r0 = curve.projectedRangeGPerCm2;
    const double firstRange = ranges.firstRange(RangeKind::Projected);
    const double firstEnergy = ranges.firstEnergyMeV();

    // dR_p/dE at the beam's energy, for the range spread of its energy spread.
    const double h = 1e-4 * energyMeV;
    const double rangePerEnergy = (ranges.rangeInSpan(RangeKind::Projected, energyMeV + h) -
                                   ranges.rangeInSpan(RangeKind::Projected, energyMeV - h)) /
                                  (2 * h);
    const double sigmaR2 = straggling.rangeVariance(energyMeV);
    const double spreadRange = rangePerEnergy * model.energySpreadMeV;
    curve.rangeStragglingGPerCm2 = std::sqrt(sigmaR2);
    const double sigma = std::sqrt(sigmaR2 + spreadRange * spreadRange);
    curve.sigmaGPerCm2 = sigma;

    // Bins: an integer number of them per output step, at most a quarter sigma wide.
    const double end = r0 + 6 * sigma;
    const auto outputs = static_cast<long>(std::ceil(end / stepGPerCm2)) + 1;
    double perStep = std::max(1.0, std::ceil(kBinsPerSigma * stepGPerCm2 / sigma));
    perStep = std::min(perStep, std::max(1.0, std::floor(kMaxBins / static_cast<double>(outputs))));
    const auto binsPerStep = static_cast<long>(perStep);
    const double width = stepGPerCm2 / perStep;
    // Before depth 0 the bins continue the curve with the residual ranges beyond R0, so that
    // the convolution near the entrance averages over the beam's range spread like everywhere
    // else instead of seeing the dose drop to nothing in front of the material.
    const auto reach = static_cast<long>(std::ceil(kKernelSigmas * sigma / width));
    const long firstEdge = -reach;
    const auto lastEdge = static_cast<long>(std::ceil(r0 / width));

    const auto energyAt = [&](double z) {
        const double residual = r0 - z;
        if (residual <= 0) {
            return 0.0;
        }
        // Below the table's first row the energy goes to zero in proportion to the residual
        // range: the last 0.001 MeV of a proton, placed within a few nanometres of its end.
        return residual < firstRange ? firstEnergy * residual / firstRange
                                     : ranges.energyInSpan(RangeKind::Projected, residual);
    };
    const double nuclear = model.fluenceLossCm2PerG / (1 + model.fluenceLossCm2PerG * r0);
    std::vector<double> meanDose(static_cast<std::size_t>(lastEdge - firstEdge));
    double energyBefore = energyAt(static_cast<double>(firstEdge) * width);
    for (long k = firstEdge; k < lastEdge; ++k) {
        const double zMid = (static_cast<double>(k) + 0.5) * width;
        const double energyAfter = energyAt(static_cast<double>(k + 1) * width);
        const double fluence = std::max(0.0, 1 + model.fluenceLossCm2PerG * (r0 - zMid)) /
                               (1 + model.fluenceLossCm2PerG * r0);
        const double electronic = fluence * (energyBefore - energyAfter);
        const double local =
            model.localFraction * nuclear * width * (energyBefore + energyAfter) / 2;
        meanDose[static_cast<std::size_t>(k - firstEdge)] = (electronic + local) / width;
        energyBefore = energyAfter;
    }
    const BinnedDose dose(firstEdge, width, sigma, std::move(meanDose));

    curve.depthGPerCm2.resize(static_cast<std::size_t>(outputs));
    curve.doseMeVCm2PerG.resize(static_cast<std::size_t>(outputs));
    for (long i = 0; i < outputs; ++i) {
        curve.depthGPerCm2[static_cast<std::size_t>(i)] = static_cast<double>(i) * stepGPerCm2;
        curve.doseMeVCm2PerG[static_cast<std::size_t>(i)] = dose.atEdge(i * binsPerStep);
    }
    curve.figures = figuresOf(dose, curve);
    return curve;
}

}  // namespace vorn
