// The numerical Bragg curve on water's table against Bortfeld's analytical model for water
// (Med. Phys. 24 (1997) 2024): his un-straggled power-law curve convolved with the same
// Gaussian, by an independent quadrature.
#include "calc/depth_dose.h"
#include "calc/units.h"

#include "calc/bundled_tables.h"
#include "calc/interpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace vorn {
namespace {

class WaterDepthDose : public test::WaterTablesTest {
protected:
    void SetUp() override
    {
        WaterTablesTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        lead = test::bundledTable("Lead.ke");
    }
    double cm(double gPerCm2) const { return gPerCm2 / water.densityGPerCm3; }

    test::BundledTable lead;
};

// Bortfeld's model: the range-energy relation R = alpha E^p, p fitted to the table's CSDA
// ranges from 2 MeV to E0 (least squares in logarithms; below a few MeV the range grows more
// slowly than any one power law says, and the last 2 MeV of a proton are 0.07 mm of water) and
// alpha then set so that R0 = alpha E0^p is the table's; linear fluence loss, no tail fluence.
// Depths in g/cm2.
class BortfeldCurve {
public:
    BortfeldCurve(const MaterialTable& table, double energyMeV, double r0, double sigma)
        : m_r0(r0), m_sigma(sigma)
    {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int row = 1; row <= kTableRows; ++row) {
            const double e = table.energy(row);
            if (e >= 2 && e <= energyMeV) {
                const double x = std::log(e);
                const double y = std::log(table.ranges(RangeKind::Csda, row));
                n += 1;
                sx += x;
                sy += y;
                sxx += x * x;
                sxy += x * y;
            }
        }
        m_p = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double alpha = r0 / std::pow(energyMeV, m_p);
        const double beta = kWaterFluenceLossCm2PerG;
        const double scale = 1 / (m_p * std::pow(alpha, 1 / m_p) * (1 + beta * r0));
        m_singular = scale;
        m_regular = scale * (beta + kLocalNuclearFraction * beta * m_p);
    }

    // The dose at depth z: the integral over residual ranges r of
    // (A r^(1/p - 1) + B r^(1/p)) G(z - (R0 - r)), with r = u^p, which turns the singular
    // term into a constant: dr = p u^(p-1) du. Simpson's rule over +-8 sigma.
    double at(double z) const
    {
        const double rLow = std::max(0.0, m_r0 - z - 8 * m_sigma);
        const double rHigh = m_r0 - z + 8 * m_sigma;
        if (rHigh <= 0) {
            return 0;
        }
        const double uLow = std::pow(rLow, 1 / m_p);
        const double uHigh = std::pow(rHigh, 1 / m_p);
        const int n = 1000;
        const double du = (uHigh - uLow) / n;
        double sum = 0;
        for (int i = 0; i <= n; ++i) {
            const double u = uLow + i * du;
            const double r = std::pow(u, m_p);
            const double t = (z - (m_r0 - r)) / m_sigma;
            const double gauss = std::exp(-t * t / 2) / (m_sigma * std::sqrt(2 * std::numbers::pi));
            const double f = m_p * (m_singular + m_regular * r) * gauss;
            sum += f * (i == 0 || i == n ? 1 : (i % 2 == 1 ? 4 : 2));
        }
        return sum * du / 3;
    }

private:
    double m_r0;
    double m_sigma;
    double m_p = 0;
    double m_singular = 0;
    double m_regular = 0;
};

TEST_F(WaterDepthDose, MonoenergeticCurveMatchesBortfeldsModel)
{
    for (const double energy : {100.0, 150.0, 200.0}) {
        SCOPED_TRACE(testing::Message() << energy << " MeV");
        const DepthDoseCurve curve = computeDepthDose(*ranges, *straggling, energy, 0.01);
        const DepthDoseFigures& f = curve.figures;
        EXPECT_NEAR(cm(f.r80), cm(curve.csdaRangeGPerCm2), 0.03) << "R80 vs the CSDA range, cm";

        const BortfeldCurve reference(water.table, energy, curve.csdaRangeGPerCm2,
                                      curve.sigmaGPerCm2);
        double referencePeak = 0;
        for (const double z : curve.depthGPerCm2) {
            referencePeak = std::max(referencePeak, reference.at(z));
        }
        double worst = 0;
        double worstDepth = 0;
        for (std::size_t i = 0; i < curve.depthGPerCm2.size(); ++i) {
            const double z = curve.depthGPerCm2[i];
            const double off = std::abs(curve.doseMeVCm2PerG[i] - reference.at(z)) / referencePeak;
            if (off > worst) {
                worst = off;
                worstDepth = z;
            }
        }
        EXPECT_LT(worst, 0.03) << "largest difference, of the peak dose, at " << cm(worstDepth)
                               << " cm";
        const double referenceRatio = referencePeak / reference.at(0);
        EXPECT_NEAR(f.peakToEntrance() / referenceRatio, 1, 0.05)
            << "peak-to-entrance " << f.peakToEntrance() << " vs " << referenceRatio;
    }
}

// A Gaussian's 80-20 % width is proportional to its sigma; near the end of range the curve is
// dominated by it, so the distal fall-off grows with sigma.
TEST_F(WaterDepthDose, EnergySpreadWidensTheFalloffAsSigmaSays)
{
    for (const double energy : {100.0, 200.0}) {
        SCOPED_TRACE(testing::Message() << energy << " MeV");
        const DepthDoseCurve narrow = computeDepthDose(*ranges, *straggling, energy, 0.01);
        DepthDoseModel spread;
        spread.energySpreadMeV = 0.01 * energy;
        const DepthDoseCurve wide = computeDepthDose(*ranges, *straggling, energy, 0.01, spread);
        const double sigmaRatio = wide.sigmaGPerCm2 / narrow.sigmaGPerCm2;
        EXPECT_GT(sigmaRatio, 1.2);
        EXPECT_NEAR(wide.figures.distalFalloff() / narrow.figures.distalFalloff(), sigmaRatio,
                    0.03 * sigmaRatio);
    }
}

// The grid step only chooses where the curve is written: a coarse or odd step, even one longer
// than the whole curve (10 MeV: 1.2 mm), gives the same doses at the same depths and the same
// figures as a fine one.
TEST_F(WaterDepthDose, StepDoesNotChangeTheCurve)
{
    for (const double energy : {150.0, 10.0}) {
        const DepthDoseCurve fine = computeDepthDose(*ranges, *straggling, energy, 0.0005);
        for (const double step : {0.01, 0.037, 0.5}) {
            SCOPED_TRACE(testing::Message() << energy << " MeV, step " << step << " g/cm2");
            const DepthDoseCurve coarse = computeDepthDose(*ranges, *straggling, energy, step);
            const DepthDoseFigures& a = fine.figures;
            const DepthDoseFigures& b = coarse.figures;
            EXPECT_NEAR(b.peakDose / a.peakDose, 1, 1e-6);
            EXPECT_NEAR(b.peakDepth, a.peakDepth, 1e-6);
            EXPECT_NEAR(b.r80, a.r80, 1e-6);
            EXPECT_NEAR(b.distalFalloff(), a.distalFalloff(), 1e-6);
            EXPECT_NEAR(b.entranceDose, a.entranceDose, 1e-9 * a.peakDose);
            for (std::size_t i = 0; i < coarse.depthGPerCm2.size(); ++i) {
                const auto j =
                    static_cast<std::size_t>(std::lround(coarse.depthGPerCm2[i] / 0.0005));
                if (j < fine.depthGPerCm2.size()) {
                    EXPECT_NEAR(coarse.doseMeVCm2PerG[i], fine.doseMeVCm2PerG[j], 1e-9 * a.peakDose)
                        << "at " << coarse.depthGPerCm2[i];
                }
            }
        }
        EXPECT_LT(fine.figures.peakDepth, fine.csdaRangeGPerCm2);
        EXPECT_GT(fine.figures.r80, fine.figures.peakDepth);
    }
}

// At the entrance the spectrum is the beam's own, only spread by straggling over sigma: both
// averages are the electronic stopping power at the beam's energy. Deeper, LET_d >= LET_t
// (the dose weights fast and slow protons by their S once more), and both rise as the protons
// slow down, on to the distal 20 % point and past it.
TEST_F(WaterDepthDose, LetStartsAtTheStoppingPowerAndRisesToTheDistalEdge)
{
    const double leadZOverA = 82 / 207.2;
    const PathLengthTable leadRanges(lead.table);
    const StragglingTable leadStraggling(lead.table, leadZOverA);
    struct Case {
        const test::BundledTable* material;
        const PathLengthTable* ranges;
        const StragglingTable* straggling;
        double energyMeV;
    };
    const Case cases[] = {{&water, &*ranges, &*straggling, 70},
                          {&water, &*ranges, &*straggling, 150},
                          {&water, &*ranges, &*straggling, 230},
                          {&lead, &leadRanges, &leadStraggling, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.material->table.materialName() << ", " << c.energyMeV << " MeV");
        const double density = c.material->densityGPerCm3;
        const DepthDoseCurve curve = computeDepthDose(*c.ranges, *c.straggling, c.energyMeV, 0.01);
        const LetCurve let = computeLet(c.material->table, *c.ranges, curve, density);
        ASSERT_EQ(let.depthGPerCm2, curve.depthGPerCm2);
        const double entrance =
            interpolateStopping(c.material->table, c.energyMeV)[0] * density / 10;
        EXPECT_NEAR(let.trackAveragedKeVPerUm[0] / entrance, 1, 1e-3);
        EXPECT_NEAR(let.doseAveragedKeVPerUm[0] / entrance, 1, 1e-3);
        for (std::size_t i = 0; i < let.depthGPerCm2.size(); ++i) {
            const double t = let.trackAveragedKeVPerUm[i];
            const double d = let.doseAveragedKeVPerUm[i];
            ASSERT_TRUE(std::isfinite(t) && std::isfinite(d)) << "at " << let.depthGPerCm2[i];
            EXPECT_GE(d, t * (1 - 1e-12)) << "at " << let.depthGPerCm2[i];
            if (i > 0 && let.depthGPerCm2[i] <= curve.figures.r20) {
                EXPECT_GE(t, let.trackAveragedKeVPerUm[i - 1]) << "at " << let.depthGPerCm2[i];
                EXPECT_GE(d, let.doseAveragedKeVPerUm[i - 1]) << "at " << let.depthGPerCm2[i];
            }
        }
        EXPECT_GT(let.doseAveragedKeVPerUm.back(), 10 * entrance);
    }
    EXPECT_THROW(
        computeLet(water.table, *ranges, computeDepthDose(*ranges, *straggling, 150, 0.1), 0),
        std::invalid_argument);
}

// A coarse step puts a row several sigma past the end of range, where the fluence left is
// 1e-12 of the entrance's: the Gaussian's shares there must not be differences of numbers near
// one (LET_d came out negative at R0 + 7.2 sigma), and a depth beyond any primary has no LET
// and costs nothing to ask for.
TEST_F(WaterDepthDose, LetFarBeyondTheEndOfRangeStaysAnAverage)
{
    DepthDoseCurve curve = computeDepthDose(*ranges, *straggling, 150, 1);
    const double r0 = curve.csdaRangeGPerCm2;
    const double sigma = curve.sigmaGPerCm2;
    const std::vector<double> beyond{6, 6.5, 7, 7.25, 7.5, 7.75};
    curve.depthGPerCm2.clear();
    for (const double k : beyond) {
        curve.depthGPerCm2.push_back(r0 + k * sigma);
    }
    curve.depthGPerCm2.push_back(1e12);
    const LetCurve let = computeLet(water.table, *ranges, curve, water.densityGPerCm3);
    for (std::size_t i = 0; i < beyond.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "R0 + " << beyond[i] << " sigma");
        const double t = let.trackAveragedKeVPerUm[i];
        const double d = let.doseAveragedKeVPerUm[i];
        ASSERT_TRUE(t > 0 && d >= t && d < 100) << t << " " << d;
        if (i > 0) {
            EXPECT_GT(t, let.trackAveragedKeVPerUm[i - 1]);
            EXPECT_GT(d, let.doseAveragedKeVPerUm[i - 1]);
        }
    }
    EXPECT_TRUE(std::isnan(let.trackAveragedKeVPerUm.back()));
    EXPECT_TRUE(std::isnan(let.doseAveragedKeVPerUm.back()));
}

// The analytical model of Wilkens and Oelfke (Med. Phys. 30 (2003) 806) with Bortfeld's range
// straggling and the spectrum cut at 1 keV gives LET_t 4.85 and LET_d 7.9 keV/um at the peak of
// 150 MeV protons in water. Bohr's rate without its relativistic factor comes within 2 % of
// Bortfeld's sigma; with the factor sigma is 6 % wider and the peak LET some 3 % lower.
TEST_F(WaterDepthDose, LetAtThePeakAgreesWithTheAnalyticalModel)
{
    DepthDoseModel model;
    model.straggling.relativistic = false;
    const StragglingTable plain(water.table, test::kWaterZOverA, model.straggling);
    DepthDoseCurve curve = computeDepthDose(*ranges, plain, 150, 0.01, model);
    curve.depthGPerCm2 = {curve.figures.peakDepth};
    const LetCurve let = computeLet(water.table, *ranges, curve, water.densityGPerCm3, model);
    EXPECT_NEAR(let.trackAveragedKeVPerUm[0] / 4.85, 1, 0.05);
    EXPECT_NEAR(let.doseAveragedKeVPerUm[0] / 7.9, 1, 0.05);
}

// The integral of r^nu exp(-(r - mu)^2 / (2 s^2)) over r > 0, in closed form through the
// parabolic cylinder function D_-(nu+1)(-mu/s) (Gradshteyn and Ryzhik 3.462.1), D from its two
// Kummer series (Abramowitz and Stegun 19.12.3, 13.1.2): the integrals the analytical LET
// model of Wilkens and Oelfke is made of. Long double, for |mu| / s up to about ten.
long double gaussPowerIntegral(long double nu, long double mu, long double s)
{
    const auto kummer = [](long double a, long double b, long double z) {
        long double term = 1;
        long double sum = 1;
        for (int n = 0; n < 5000 && std::fabs(term) > 1e-22L * std::fabs(sum); ++n) {
            term *= (a + n) / (b + n) * z / (n + 1);
            sum += term;
        }
        return sum;
    };
    const long double v = -(nu + 1);
    const long double x = -mu / s;
    const long double z = x * x / 2;
    const long double pi = std::numbers::pi_v<long double>;
    const long double d =
        std::pow(2.0L, v / 2) * std::exp(-z / 2) *
        (std::sqrt(pi) / std::tgamma((1 - v) / 2) * kummer(-v / 2, 0.5L, z) -
         std::sqrt(2 * pi) * x / std::tgamma(-v / 2) * kummer((1 - v) / 2, 1.5L, z));
    return std::pow(s, nu + 1) * std::tgamma(nu + 1) * std::exp(-mu * mu / (4 * s * s)) * d;
}

// With the Bragg-Kleeman rule for the table (R = alpha E^p, so S = r^(1/p - 1) / (p alpha^(1/p))
// at residual range r), LET_t over the Gaussian spectrum weighted by the linear fluence loss is
//   [I(1/p - 1) + beta I(1/p)] / [I(0) + beta I(1)] / (p alpha^(1/p)),  mu = R0 - z,
// the analytical model's closed form, with the spectrum cut as the table cuts it (0.001 MeV,
// 1.1e-8 g/cm2 of residual range: without the cut LET_t would be 2e-4 higher at R0).
TEST(BraggKleemanLet, TrackAveragedLetIsTheAnalyticalClosedForm)
{
    const double alpha = 0.0022;
    const double p = 1.77;
    MaterialTable table;
    table.setMaterialName("Bragg-Kleeman water");
    for (int row = 1; row <= kTableRows; ++row) {
        const double e = row == 1 ? 0.001
                         : row == kTableRows
                             ? 10000.0
                             : 0.001 * std::pow(10.0, 7.0 * (row - 1) / (kTableRows - 1));
        const double s = std::pow(e, 1 - p) / (p * alpha);
        table.setEnergy(row, e);
        table.setStopping(StoppingKind::Electronic, row, s);
        table.setStopping(StoppingKind::Nuclear, row, 1e-12 * s);
        table.setStopping(StoppingKind::Total, row, s * (1 + 1e-12));
        table.setRanges(RangeKind::Csda, row, alpha * std::pow(e, p));
        table.setRanges(RangeKind::Projected, row, alpha * std::pow(e, p));
    }
    const PathLengthTable ranges(table);
    const StragglingTable straggling(table, test::kWaterZOverA);
    const double beta = kWaterFluenceLossCm2PerG;
    const double sPrefactor = 1 / (p * std::pow(alpha, 1 / p));
    for (const double energy : {100.0, 200.0}) {
        DepthDoseCurve curve = computeDepthDose(ranges, straggling, energy, 1);
        const double r0 = curve.csdaRangeGPerCm2;
        const double sigma = curve.sigmaGPerCm2;
        curve.depthGPerCm2.clear();
        for (double k = -8; k <= 2; k += 0.37) {
            curve.depthGPerCm2.push_back(r0 + k * sigma);
        }
        const LetCurve let = computeLet(table, ranges, curve, 10);  // 10 g/cm3: keV/um = MeV cm2/g
        double worst = 0;
        // The spectrum is cut where the table ends, at the residual range of 0.001 MeV; over
        // [0, cut] the Gaussian is constant to 1e-12, so the part cut off is
        // G(mu) cut^(nu + 1) / (nu + 1).
        const long double cut = ranges.firstRange(RangeKind::Csda);
        for (std::size_t i = 0; i < curve.depthGPerCm2.size(); ++i) {
            const long double mu = r0 - curve.depthGPerCm2[i];
            const long double g = std::exp(-mu * mu / (2.0L * sigma * sigma));
            const auto integral = [&](long double nu) {
                return gaussPowerIntegral(nu, mu, sigma) - g * std::pow(cut, nu + 1) / (nu + 1);
            };
            const long double a = 1 / p - 1;
            const long double closed = (integral(a) + beta * integral(a + 1)) /
                                       (integral(0) + beta * integral(1)) * sPrefactor;
            const double off =
                std::abs(let.trackAveragedKeVPerUm[i] / static_cast<double>(closed) - 1);
            EXPECT_LT(off, 2e-5) << energy << " MeV, " << (curve.depthGPerCm2[i] - r0) / sigma
                                 << " sigma from R0";
            worst = std::max(worst, off);
        }
        RecordProperty("worst_relative_" + std::to_string(static_cast<int>(energy)),
                       testing::PrintToString(worst));
    }
}

// The spread enters the curve to first order: at most a tenth of the beam's energy, said with
// the bound and why (a spread of the whole energy was taken before).
TEST(EnergySpread, TheModelTakesATenthOfTheEnergyAtMost)
{
    struct Case {
        const char* text;
        double energyMeV;
        bool usable;
    };
    const Case cases[] = {
        {"1%", 150, true},     {"1.5 MeV", 150, true}, {"15 MeV", 150, true}, {"0", 150, true},
        {"10.1%", 150, false}, {"16 MeV", 150, false}, {"120%", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double spread = parseEnergySpread(c.text, c.energyMeV);
        const std::optional<std::string> problem = energySpreadProblem(spread, c.energyMeV);
        EXPECT_EQ(!problem.has_value(), c.usable) << problem.value_or("");
        if (problem) {
            EXPECT_NE(problem->find("is more than 10 % of the beam's energy"), std::string::npos)
                << *problem;
        }
    }
    // A percentage that overflows is no spread.
    EXPECT_THROW(parseEnergySpread("1e308 %", 10000), QuantityError);
    // Kept in its form, a percentage follows whatever energy it is applied to.
    const EnergySpread percent = readEnergySpread("1 %");
    EXPECT_TRUE(percent.relative);
    EXPECT_DOUBLE_EQ(percent.at(150), 1.5);
    EXPECT_DOUBLE_EQ(percent.at(70), 0.7);
    const EnergySpread energy = readEnergySpread("1500 keV");
    EXPECT_FALSE(energy.relative);
    EXPECT_DOUBLE_EQ(energy.at(70), 1.5);
    EXPECT_THROW(readEnergySpread("-1%"), QuantityError);
}

}  // namespace
}  // namespace vorn
