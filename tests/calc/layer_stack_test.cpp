// Energies after layers: where the proton stops, the energy given to each layer, and a thin
// layer checked against an integration of 1/S of the bundled tables.
#include "calc/layer_stack.h"

#include "calc/interpolation.h"
#include "calc/stopping_integration.h"
#include "data/material_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace vorn {
namespace {

class LayerStack : public testing::Test {
protected:
    MaterialTable m_table = test::validTable();
    PathLengthTable m_ranges{m_table};
    double rangeAt(double energy) const { return m_ranges.rangeGPerCm2(RangeKind::Csda, energy); }
};

TEST_F(LayerStack, EachLayerTakesItsShareOfTheRange)
{
    const double energy = 100;
    const double range = rangeAt(energy);
    const std::vector<LayerPassage> passages =
        passLayers(energy, {{&m_ranges, 0.25 * range}, {&m_ranges, 0}, {&m_ranges, 0.5 * range}});
    ASSERT_EQ(passages.size(), 3u);
    // E_out = E(R(E_in) - t): after a quarter and a half of the range, a quarter is left.
    EXPECT_NEAR(passages[2].energyOutMeV, m_ranges.energyMeV(RangeKind::Csda, 0.25 * range),
                1e-12 * energy);
    EXPECT_EQ(passages[1].energyOutMeV, passages[1].energyInMeV);  // no layer, no loss
    double deposited = 0;
    for (std::size_t i = 0; i < passages.size(); ++i) {
        EXPECT_TRUE(passages[i].reached);
        EXPECT_FALSE(passages[i].stopped);
        EXPECT_EQ(passages[i].depositedMeV, passages[i].energyInMeV - passages[i].energyOutMeV);
        if (i > 0) {
            EXPECT_EQ(passages[i].energyInMeV, passages[i - 1].energyOutMeV);
        }
        deposited += passages[i].depositedMeV;
    }
    EXPECT_NEAR(deposited + passages[2].energyOutMeV, energy, 1e-12 * energy);
}

TEST_F(LayerStack, SaysWhereTheProtonStops)
{
    const double energy = 50;
    const double range = rangeAt(energy);
    struct Case {
        const char* name;
        std::vector<double> thicknesses;
        std::size_t stopLayer;
        double stopDepth;
    };
    const Case cases[] = {
        {"inside the first layer", {2 * range, 1}, 0, range},
        {"exactly at the back face of the first", {range, 1}, 0, range},
        {"in the last layer", {0.4 * range, 0.4 * range, range}, 2, 0.2 * range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Layer> layers;
        for (const double t : c.thicknesses) {
            layers.push_back({&m_ranges, t});
        }
        const std::vector<LayerPassage> passages = passLayers(energy, layers);
        for (std::size_t i = 0; i < passages.size(); ++i) {
            const LayerPassage& p = passages[i];
            EXPECT_EQ(p.stopped, i == c.stopLayer) << "layer " << i + 1;
            EXPECT_EQ(p.reached, i <= c.stopLayer) << "layer " << i + 1;
            if (i > c.stopLayer) {
                EXPECT_EQ(p.energyInMeV, 0);
                EXPECT_EQ(p.depositedMeV, 0);
            }
        }
        const LayerPassage& stop = passages[c.stopLayer];
        EXPECT_NEAR(stop.stopDepthGPerCm2, c.stopDepth, 1e-12 * range);
        EXPECT_EQ(stop.energyOutMeV, 0);
        EXPECT_EQ(stop.depositedMeV, stop.energyInMeV);
    }
}

// A residual range below the table's first row would need an energy below the table.
TEST_F(LayerStack, AResidualBelowTheTableCountsAsStopped)
{
    const double energy = 10;
    const double firstRange = m_table.ranges(RangeKind::Csda, 1);
    const double thickness = rangeAt(energy) - 0.5 * firstRange;
    const std::vector<LayerPassage> passages = passLayers(energy, {{&m_ranges, thickness}});
    EXPECT_TRUE(passages[0].stopped);
    EXPECT_EQ(passages[0].stopDepthGPerCm2, thickness);
    EXPECT_EQ(passages[0].depositedMeV, energy);
}

TEST_F(LayerStack, RefusesWhatItCannotAnswer)
{
    EXPECT_THROW(passLayers(20000, {{&m_ranges, 1}}), OutOfSpanError);
    EXPECT_THROW(passLayers(0.0001, {{&m_ranges, 1}}), OutOfSpanError);
    EXPECT_THROW(passLayers(10, {{&m_ranges, 0.1}, {&m_ranges, -1e-9}}), std::invalid_argument);
    try {
        passLayers(20000, {{&m_ranges, 1}});
    } catch (const OutOfSpanError& error) {
        EXPECT_STREQ(error.what(), "20000 MeV is outside the table of TESTIUM: 0.001 to 10000 MeV");
    }
}

#ifdef VORN_BUNDLED_DATA_DIR
// The energy lost in a thin layer, from the range table, against an independent integration
// of the stopping power through the layer: dE/dx = -S(E), S the total stopping power
// interpolated from the same table, fourth-order Runge-Kutta in 4000 steps. The two differ by
// the error of interpolating the range between rows: with rows 12 % apart in energy and
// ln R bending gently against ln E, about (ln 1.13)^2 / 8 x d2 ln R / d(ln E)2, some 1e-4 of
// the range. The difference in energy lost, as a depth (divided by S), must stay within 2e-4
// of the range at entry; in a thin layer that is a larger part of the energy lost itself.
TEST(ThinLayer, AgreesWithAnIntegrationOfTheStoppingPower)
{
    struct Case {
        const char* file;
        double energyMeV;
        double thicknessGPerCm2;
    };
    const Case cases[] = {
        {"Silicon.ke", 10, 0.0699},                                    // 300 µm of silicon
        {"Water, Liquid.kem", 150, 1.0},                               // 1 cm of water
        {"Aluminum.ke", 1, 0.0013495},                                 // 5 µm of aluminium
        {"Polymethyl Methacralate (Lucite, Perspex).kem", 60, 0.238},  // 2 mm of PMMA
        {"Lead.ke", 0.05, 0.0001134},                                  // 0.1 µm of lead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path path = std::filesystem::path(VORN_BUNDLED_DATA_DIR) / c.file;
        if (!std::filesystem::exists(path)) {
            GTEST_SKIP() << path << " is missing";
        }
        MaterialTable table;
        loadTableValues(path, table);
        const PathLengthTable ranges(table);
        const double fromRanges =
            passLayers(c.energyMeV, {{&ranges, c.thicknessGPerCm2}})[0].energyOutMeV;

        const double e =
            test::energyAfterByIntegration(table, c.energyMeV, c.thicknessGPerCm2, 4000);
        const double depthDifference = (fromRanges - e) / interpolateStopping(table, e)[2];
        const double range = ranges.rangeGPerCm2(RangeKind::Csda, c.energyMeV);
        EXPECT_LT(std::abs(depthDifference) / range, 2e-4)
            << "lost " << c.energyMeV - e << " MeV by integration, " << c.energyMeV - fromRanges
            << " MeV from the ranges";
    }
}
#endif

}  // namespace
}  // namespace vorn
