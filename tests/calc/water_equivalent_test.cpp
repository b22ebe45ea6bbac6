// Water-equivalent thickness against an independent integration of 1/S of both tables.
#include "calc/water_equivalent.h"

#include "calc/bundled_tables.h"
#include "calc/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace vorn {
namespace {

struct Loaded {
    test::BundledTable bundled;
    std::unique_ptr<PathLengthTable> paths;
    WetMaterial material{};
};

class WaterEquivalent : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test::kHaveBundledTables) {
            GTEST_SKIP() << "the bundled tables are not built";
        }
        for (const char* file :
             {"Water, Liquid.kem", "Polymethyl Methacralate (Lucite, Perspex).kem", "Aluminum.ke",
              "Lead.ke"}) {
            Loaded& l = loaded[file];
            l.bundled = test::bundledTable(file);
            l.paths = std::make_unique<PathLengthTable>(l.bundled.table);
            l.material = {l.paths.get(), l.bundled.densityGPerCm3};
        }
    }
    const WetMaterial& water() { return loaded["Water, Liquid.kem"].material; }
    std::map<std::string, Loaded> loaded;
};

// The integral of 1/S from low to high MeV: the trapezoid rule on 20,000 steps per decade of
// energy, the stopping power interpolated in the table as everywhere.
double pathLength(const MaterialTable& table, double low, double high)
{
    const int steps = static_cast<int>(std::ceil(20000 * std::log10(high / low)));
    const double ratio = std::pow(high / low, 1.0 / steps);
    double sum = 0;
    double e = low;
    double f = 1 / interpolateStopping(table, e)[2];
    for (int i = 0; i < steps; ++i) {
        const double next = e * ratio;
        const double g = 1 / interpolateStopping(table, next)[2];
        sum += (f + g) / 2 * (next - e);
        e = next;
        f = g;
    }
    return sum;
}

// The energy left after thickness g/cm2: where the path length from E_out to E is thickness.
double energyAfter(const MaterialTable& table, double energyMeV, double thickness)
{
    double low = 0.01;
    double high = energyMeV;
    for (int i = 0; i < 60; ++i) {
        const double mid = std::sqrt(low * high);
        (pathLength(table, mid, energyMeV) > thickness ? low : high) = mid;
    }
    return std::sqrt(low * high);
}

TEST_F(WaterEquivalent, OneCentimetreMatchesAnIndependentIntegration)
{
    const double energy = 150;
    for (const char* file :
         {"Polymethyl Methacralate (Lucite, Perspex).kem", "Aluminum.ke", "Lead.ke"}) {
        SCOPED_TRACE(file);
        const WetMaterial& m = loaded[file].material;
        const double thickness = 1.0 * m.densityGPerCm3;  // 1 cm
        const WaterEquivalentPath path = waterEquivalent(energy, {{&m, thickness}}, water());
        const double out = energyAfter(loaded[file].bundled.table, energy, thickness);
        const MaterialTable& waterTable = loaded["Water, Liquid.kem"].bundled.table;
        const double expected = pathLength(waterTable, out, energy) / water().densityGPerCm3;
        // The WET is a difference of water's ranges, and ranges come back as the range
        // columns give them at every row: between rows the columns' four digits scale the
        // integral of 1/S by up to 1.5e-3 here (1 cm of aluminium: both tables between their
        // rows at 125 and 150 MeV). The integral alone would be within 2e-5 of the physics.
        EXPECT_NEAR(path.layers[0].wetCm / expected, 1, 2e-3) << "WET " << path.layers[0].wetCm;
    }
}

// The thin-layer value differs from the WET by the change of the stopping-power ratio across
// the layer, so the two meet as the layer thins: up to the factors by which the range columns'
// rounding scales each table's 1/S between rows (path_length.h), a few 1e-3 at most.
TEST_F(WaterEquivalent, ThinLayerValueApproachesTheWet)
{
    const WetMaterial& lead = loaded["Lead.ke"].material;
    const double energy = 100;
    const double columns = lead.paths->stoppingPower(energy) /
                           lead.paths->rangeStoppingPower(RangeKind::Csda, energy) *
                           water().paths->rangeStoppingPower(RangeKind::Csda, energy) /
                           water().paths->stoppingPower(energy);
    EXPECT_NEAR(columns, 1, 5e-3);
    double lastOff = 1;
    for (const double cm : {1.0, 0.1, 0.01, 0.001}) {
        SCOPED_TRACE(testing::Message() << cm << " cm of lead");
        const WaterEquivalentPath path =
            waterEquivalent(energy, {{&lead, cm * lead.densityGPerCm3}}, water());
        const double off =
            std::abs(path.layers[0].thinLayerWetCm / columns / path.layers[0].wetCm - 1);
        EXPECT_LT(off, lastOff);
        lastOff = off;
    }
    EXPECT_LT(lastOff, 1e-4) << "10 um of lead";
}

// The WEPL adds the layers' WETs, each what the layer alone gives at the energy it is entered
// with, and that sum is water's range difference over the whole stack.
TEST_F(WaterEquivalent, WeplIsTheSumOfItsLayers)
{
    const WetMaterial& pmma = loaded["Polymethyl Methacralate (Lucite, Perspex).kem"].material;
    const WetMaterial& aluminium = loaded["Aluminum.ke"].material;
    const WetMaterial& lead = loaded["Lead.ke"].material;
    const std::vector<WetLayer> stack{{&pmma, 2.4}, {&aluminium, 1.35}, {&lead, 5.7}, {&pmma, 3}};
    const WaterEquivalentPath path = waterEquivalent(150, stack, water());
    ASSERT_FALSE(path.stopped);
    double sum = 0;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const double alone =
            waterEquivalent(path.layers[i].passage.energyInMeV, {stack[i]}, water()).weplCm;
        EXPECT_NEAR(path.layers[i].wetCm, alone, 1e-12) << "layer " << i + 1;
        sum += path.layers[i].wetCm;
    }
    EXPECT_DOUBLE_EQ(path.weplCm, sum);
    const double out = path.layers.back().passage.energyOutMeV;
    EXPECT_NEAR(path.weplCm,
                (water().paths->rangeGPerCm2(RangeKind::Csda, 150) -
                 water().paths->rangeGPerCm2(RangeKind::Csda, out)) /
                    water().densityGPerCm3,
                1e-12);

    // A stack that stops the proton: the stopping layer takes all the water range left, the
    // ones after it nothing.
    const WaterEquivalentPath stopped =
        waterEquivalent(100, {{&pmma, 2}, {&lead, 50}, {&pmma, 1}}, water());
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(stopped.layers[1].passage.stopped);
    EXPECT_FALSE(stopped.layers[2].passage.reached);
    EXPECT_NEAR(stopped.weplCm,
                water().paths->rangeGPerCm2(RangeKind::Csda, 100) / water().densityGPerCm3, 1e-12);
}

}  // namespace
}  // namespace vorn
