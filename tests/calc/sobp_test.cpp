// Non-negative least squares on hand-worked cases, and spread-out Bragg peaks in water: flat
// over the plateau asked for, with the figures read off the summed curve.
#include "calc/sobp.h"

#include "calc/bundled_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorn {
namespace {

// Columns (1,0,1) and (0,1,1). For b = (1,1,1) the unconstrained least squares solves
// [[2,1],[1,2]] x = (2,2): x = (2/3, 2/3), both positive, so NNLS gives it. For b = (2,-1,0)
// the unconstrained answer (5/3, -4/3) has a negative weight; with x2 held at zero the best x1
// is (A1 . b) / |A1|^2 = 2/2 = 1, and the gradient for x2, A2 . (b - A x) = -2, says raising x2
// would only make it worse: (1, 0). A column that repeats another adds nothing and stays zero.
TEST(NonNegativeLeastSquares, HandWorkedCases)
{
    const std::vector<std::vector<double>> a{{1, 0, 1}, {0, 1, 1}};
    std::vector<double> x = nonNegativeLeastSquares(a, {1, 1, 1});
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 2.0 / 3, 1e-14);
    EXPECT_NEAR(x[1], 2.0 / 3, 1e-14);

    x = nonNegativeLeastSquares(a, {2, -1, 0});
    EXPECT_NEAR(x[0], 1, 1e-14);
    EXPECT_EQ(x[1], 0);

    x = nonNegativeLeastSquares({{1, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {1, 1, 1});
    EXPECT_NEAR(x[0] + x[1], 2.0 / 3, 1e-14);
    EXPECT_TRUE(x[0] == 0 || x[1] == 0);
    EXPECT_NEAR(x[2], 2.0 / 3, 1e-14);

    // Nothing to gain from any column: all zero.
    x = nonNegativeLeastSquares(a, {-1, -1, -1});
    EXPECT_EQ(x, (std::vector<double>{0, 0}));
}

class WaterSobp : public test::WaterTablesTest {
protected:
    double g(double cm) const { return cm * water.densityGPerCm3; }
};

// Two peaks by hand: with the pristine curves d1, d2 at the grid depths of the plateau, the
// weights solve the 2 x 2 normal equations [[d1.d1, d1.d2], [d1.d2, d2.d2]] w = (sum d1,
// sum d2); the shares are w / (w1 + w2) and the summed curve is their mix at every depth.
TEST_F(WaterSobp, TwoPeaksAsWorkedByHand)
{
    const double step = 0.01;
    const double from = g(12);
    const double to = g(13);
    const std::vector<double> energies{131, 136};
    const Sobp sobp = computeSobpOfEnergies(*ranges, *straggling, from, to, energies, {}, {}, step);
    const DepthDoseCurve low = computeDepthDose(*ranges, *straggling, 131, step);
    const DepthDoseCurve high = computeDepthDose(*ranges, *straggling, 136, step);
    double s11 = 0, s12 = 0, s22 = 0, b1 = 0, b2 = 0;
    for (std::size_t i = 0; i < low.depthGPerCm2.size(); ++i) {
        const double z = low.depthGPerCm2[i];
        if (z >= from - 1e-9 && z <= to + 1e-9) {
            const double d1 = low.doseMeVCm2PerG[i];
            const double d2 = high.doseMeVCm2PerG[i];
            s11 += d1 * d1;
            s12 += d1 * d2;
            s22 += d2 * d2;
            b1 += d1;
            b2 += d2;
        }
    }
    const double det = s11 * s22 - s12 * s12;
    const double w1 = (s22 * b1 - s12 * b2) / det;
    const double w2 = (s11 * b2 - s12 * b1) / det;
    ASSERT_GT(w1, 0);
    ASSERT_GT(w2, 0);
    ASSERT_EQ(sobp.peaks.size(), 2u);
    EXPECT_EQ(sobp.peaks[0].energyMeV, 136);  // deepest first
    EXPECT_NEAR(sobp.peaks[0].weight, w2 / (w1 + w2), 1e-9);
    EXPECT_NEAR(sobp.peaks[1].weight, w1 / (w1 + w2), 1e-9);
    ASSERT_EQ(sobp.depthGPerCm2.size(), high.depthGPerCm2.size());
    for (std::size_t i = 0; i < sobp.depthGPerCm2.size(); i += 97) {
        const double d1 = i < low.doseMeVCm2PerG.size() ? low.doseMeVCm2PerG[i] : 0;
        EXPECT_NEAR(sobp.doseMeVCm2PerG[i], (w1 * d1 + w2 * high.doseMeVCm2PerG[i]) / (w1 + w2),
                    1e-12);
    }
    EXPECT_DOUBLE_EQ(sobp.figures.entranceDose, sobp.doseMeVCm2PerG[0]);
    EXPECT_GT(sobp.figures.r80, to);
    EXPECT_GT(sobp.figures.r20, sobp.figures.r80);
}

// The plateau of 10-15 cm in water at the default settings: flat within +-2 % with at most 30
// peaks, the weights a share of the protons each (the deepest the most), the distal fall-off
// about that of the deepest pristine peak, and more dose at the entrance than a pristine
// peak's (peak-to-entrance a few) since the shallower peaks add their plateaus.
TEST_F(WaterSobp, FlatOverTenToFifteenCentimetres)
{
    struct Case {
        double fromCm;
        double toCm;
        EnergySpread spread;
    };
    const Case cases[] = {{10, 15, {}}, {10, 15, {0, 0.01, true}}, {2, 5, {}}, {20, 28, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fromCm << "-" << c.toCm << " cm, spread " << c.spread.fraction);
        const Sobp sobp = computeSobp(*ranges, *straggling, g(c.fromCm), g(c.toCm), {}, c.spread);
        const SobpFigures& f = sobp.figures;
        EXPECT_LE(f.flatness, 0.02);
        EXPECT_LE(sobp.peaks.size(), 30u);
        EXPECT_GE(sobp.peaks.size(), 5u);
        double total = 0;
        for (const SobpPeak& peak : sobp.peaks) {
            EXPECT_GT(peak.weight, 0);
            total += peak.weight;
        }
        EXPECT_NEAR(total, 1, 1e-12);
        EXPECT_NEAR(sobp.peaks.front().peakDepthGPerCm2, g(c.toCm), 0.01);
        for (std::size_t i = 1; i < sobp.peaks.size(); ++i) {
            EXPECT_GT(sobp.peaks.front().weight, sobp.peaks[i].weight);
        }
        EXPECT_GT(f.r90, g(c.toCm));
        EXPECT_LT(f.r90, g(c.toCm) + 0.3);
        const DepthDoseFigures deepest =
            computeDepthDose(*ranges, *straggling, sobp.peaks.front().energyMeV, 1,
                             DepthDoseModel{.energySpreadMeV = sobp.peaks.front().energySpreadMeV})
                .figures;
        EXPECT_NEAR(f.distalFalloff() / deepest.distalFalloff(), 1, 0.25);
        EXPECT_GT(f.entranceToPlateau(), 1 / deepest.peakToEntrance());
        EXPECT_LT(f.entranceToPlateau(), 1);
        RecordProperty("flatness_" + std::to_string(static_cast<int>(c.fromCm)) + "_" +
                           std::to_string(static_cast<int>(c.toCm)),
                       testing::PrintToString(f.flatness));
    }
}

// The depth step only thins the rows written: fitted on the step's own grid, half a
// centimetre gave 11 peaks "flat" within 1e-15 between which the dose was not, and 2 cm three
// peaks with R80 short of the plateau's end. Every step gives the peaks and figures of the
// fine grid, and its rows are the weighted pristine curves at those depths.
TEST_F(WaterSobp, TheStepOnlyThinsTheRows)
{
    SobpOptions fine;
    fine.stepGPerCm2 = 0.01;
    const Sobp reference = computeSobp(*ranges, *straggling, g(10), g(15), {}, {}, fine);
    for (const double step : {0.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "step " << step << " g/cm2");
        SobpOptions coarse;
        coarse.stepGPerCm2 = step;
        const Sobp sobp = computeSobp(*ranges, *straggling, g(10), g(15), {}, {}, coarse);
        ASSERT_EQ(sobp.peaks.size(), reference.peaks.size());
        for (std::size_t i = 0; i < sobp.peaks.size(); ++i) {
            EXPECT_EQ(sobp.peaks[i].energyMeV, reference.peaks[i].energyMeV);
            EXPECT_NEAR(sobp.peaks[i].weight, reference.peaks[i].weight, 0.01);
        }
        const SobpFigures& f = sobp.figures;
        const SobpFigures& r = reference.figures;
        EXPECT_NEAR(f.flatness, r.flatness, 0.001);
        EXPECT_NEAR(f.r80, r.r80, 0.005);
        EXPECT_NEAR(f.distalFalloff(), r.distalFalloff(), 0.005);
        EXPECT_NEAR(f.entranceToPlateau(), r.entranceToPlateau(), 0.001);
        ASSERT_GE(sobp.depthGPerCm2.size(), 2u);
        std::vector<double> sum(sobp.depthGPerCm2.size(), 0.0);
        for (const SobpPeak& peak : sobp.peaks) {
            const DepthDoseCurve curve =
                computeDepthDose(*ranges, *straggling, peak.energyMeV, step);
            for (std::size_t i = 0; i < sum.size() && i < curve.doseMeVCm2PerG.size(); ++i) {
                sum[i] += peak.weight * curve.doseMeVCm2PerG[i];
            }
        }
        for (std::size_t i = 0; i < sum.size(); ++i) {
            EXPECT_DOUBLE_EQ(sobp.depthGPerCm2[i], static_cast<double>(i) * step);
            EXPECT_NEAR(sobp.doseMeVCm2PerG[i], sum[i], 1e-9 * r.plateauDose) << "row " << i;
        }
    }
}

TEST_F(WaterSobp, BadPlateausAreRefused)
{
    EXPECT_THROW(computeSobp(*ranges, *straggling, g(15), g(10), {}, {}), std::invalid_argument);
    EXPECT_THROW(computeSobp(*ranges, *straggling, -1, g(10), {}, {}), std::invalid_argument);
    EXPECT_THROW(computeSobp(*ranges, *straggling, 10, 1e9, {}, {}), OutOfSpanError);
    SobpOptions options;
    options.stepGPerCm2 = 0;
    EXPECT_THROW(computeSobp(*ranges, *straggling, g(10), g(15), {}, {}, options),
                 std::invalid_argument);
}

}  // namespace
}  // namespace vorn
