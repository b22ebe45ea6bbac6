// Range straggling and the energy spread after a layer, against Bortfeld's fit for water and
// against the propagation of a spread through layers.
#include "calc/straggling.h"

#include "calc/bundled_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace {

class WaterStraggling : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test::kHaveBundledTables) {
            GTEST_SKIP() << "the bundled tables are not built";
        }
        water = test::bundledTable("Water, Liquid.kem");
    }
    test::BundledTable water;
};

int rowOf(const MaterialTable& table, double energyMeV)
{
    for (int row = 1; row <= kTableRows; ++row) {
        if (table.energy(row) == energyMeV) {
            return row;
        }
    }
    return 0;
}

// Bortfeld (Med. Phys. 24 (1997) 2024, eq. 17) fitted sigma_R = 0.012 R^0.935 (cm, R in cm)
// to Bohr's rate without the relativistic factor; the factor (1 - beta^2/2) / (1 - beta^2)
// raises sigma_R^2 by about the mean of beta^2 over the slowing down, weighted by 1/S^3
// towards the start: sigma_R by 4 % at 100 MeV to 8.5 % at 200 MeV.
TEST_F(WaterStraggling, RangeSpreadMatchesBortfeldsFitAndTheRelativisticFactor)
{
    const StragglingTable plain(water.table, test::kWaterZOverA, {.relativistic = false});
    const StragglingTable relativistic(water.table, test::kWaterZOverA);
    double lastRaised = 1;
    for (const double energy : {100.0, 150.0, 200.0}) {
        SCOPED_TRACE(testing::Message() << energy << " MeV");
        const int row = rowOf(water.table, energy);
        ASSERT_GT(row, 0);
        const double rangeCm = water.table.ranges(RangeKind::Csda, row) / water.densityGPerCm3;
        const double fitCm = 0.012 * std::pow(rangeCm, 0.935);
        const double sigmaCm = std::sqrt(plain.rangeVariance(energy)) / water.densityGPerCm3;
        EXPECT_NEAR(sigmaCm / fitCm, 1, 0.02) << "vs Bortfeld's fit " << fitCm << " cm";

        const double raised =
            std::sqrt(relativistic.rangeVariance(energy) / plain.rangeVariance(energy));
        EXPECT_GT(raised, lastRaised) << "the factor grows with the energy";
        EXPECT_GT(raised, 1.035);
        EXPECT_LT(raised, 1.09);
        lastRaised = raised;
    }
}

}  // namespace
}  // namespace vorn
