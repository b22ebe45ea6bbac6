// Range straggling and the energy spread after a layer, against Bortfeld's fit for water and
// against the propagation of a spread through layers.
#include "calc/straggling.h"

#include "calc/bundled_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace {

using WaterStraggling = test::WaterTablesTest;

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

// Through a thin layer the beam gains Bohr's thin-absorber variance, rate x thickness; through
// a thick one the spread must not depend on how the layer is cut into slices, which holds only
// when the incoming spread is carried through each slice with S(E_out) / S(E_in).
TEST_F(WaterStraggling, EnergySpreadIsBohrsInAThinLayerAndAddsUpOverSlices)
{
    const StragglingTable& table = *straggling;

    const double energy = 150;
    const double thin = 0.001;  // g/cm2
    const std::vector<LayerPassage> thinPassage = passLayers(energy, {{&*ranges, thin}});
    const double thinSpread = energySpreadsAfterLayers(thinPassage, {&table}, 0)[0];
    const double rate = bohrStragglingRate(energy, test::kWaterZOverA);
    // The energy loss comes from the range column (four significant digits), good to 0.2 % here.
    EXPECT_NEAR(thinSpread / std::sqrt(rate * thin), 1, 2e-3) << "vs Bohr's thin-absorber form";

    struct Case {
        const char* name;
        double incomingMeV;
    };
    for (const Case c : {Case{"monoenergetic", 0.0}, Case{"1.5 MeV spread in", 1.5}}) {
        SCOPED_TRACE(c.name);
        const double whole = 12.0;  // g/cm2: 150 MeV leave with about 60 MeV
        const std::vector<LayerPassage> one = passLayers(energy, {{&*ranges, whole}});
        std::vector<Layer> slices(6, Layer{&*ranges, whole / 6});
        const std::vector<LayerPassage> six = passLayers(energy, slices);
        const double spreadOne = energySpreadsAfterLayers(one, {&table}, c.incomingMeV)[0];
        const std::vector<double> spreadSix = energySpreadsAfterLayers(
            six, std::vector<const StragglingTable*>(6, &table), c.incomingMeV);
        EXPECT_NEAR(one[0].energyOutMeV, six[5].energyOutMeV, 1e-9);
        EXPECT_NEAR(spreadSix[5] / spreadOne, 1, 1e-6);
        EXPECT_GT(spreadOne, c.incomingMeV);
    }

    // A layer that stops the proton leaves no beam, hence no spread.
    const std::vector<LayerPassage> stopped = passLayers(energy, {{&*ranges, 1}, {&*ranges, 20}});
    const std::vector<double> spreads = energySpreadsAfterLayers(stopped, {&table, &table}, 0);
    EXPECT_GT(spreads[0], 0);
    EXPECT_TRUE(std::isnan(spreads[1]));
}

// Bohr's rate is the projectile's charge squared at its speed: an alpha particle (CODATA's
// mass) as fast as a proton straggles four times as much, a deuteron as much.
TEST(BohrRateTest, ChargeSquaredAtTheProjectilesOwnSpeed)
{
    const physics::Projectile alpha{"alpha particle", 2, 4, 4.001506179127, 3727.3794066};
    const physics::Projectile deuteron{"deuteron", 1, 2, 2.013553212745, 1875.61294257};
    const double protonMeV = 200;
    for (const bool relativistic : {true, false}) {
        SCOPED_TRACE(relativistic);
        const double proton =
            bohrStragglingRate(protonMeV, test::kWaterZOverA, {relativistic, physics::proton()});
        const auto atSameSpeed = [&](const physics::Projectile& projectile) {
            const double energyMeV =
                protonMeV * projectile.restEnergyMeV / physics::proton().restEnergyMeV;
            return bohrStragglingRate(energyMeV, test::kWaterZOverA, {relativistic, projectile});
        };
        EXPECT_NEAR(atSameSpeed(alpha) / proton, 4, 1e-9);
        EXPECT_NEAR(atSameSpeed(deuteron) / proton, 1, 1e-9);
    }
}

}  // namespace
}  // namespace vorn
