// Water-equivalent thickness against an independent integration of 1/S of both tables.
#include "calc/water_equivalent.h"

#include "calc/bundled_tables.h"
#include "calc/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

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

// The path between two rows is the range column's difference there, as far as the table can
// say: its ranges integrate the true stopping power rather than the interpolated one, and
// both columns are written with four significant digits, so only differences over many rows
// are compared. The inverse returns the energy.
TEST_F(WaterEquivalent, PathLengthsFollowTheRangeColumnAndInvert)
{
    for (auto& [file, l] : loaded) {
        SCOPED_TRACE(file);
        const MaterialTable& t = l.bundled.table;
        for (const auto& [from, to] : {std::pair{20, 50}, {50, 80}, {80, 110}, {100, 132}}) {
            const double fromColumn =
                t.ranges(RangeKind::Csda, to) - t.ranges(RangeKind::Csda, from);
            const double integral =
                l.paths->pathGPerCm2(t.energy(to)) - l.paths->pathGPerCm2(t.energy(from));
            EXPECT_NEAR(integral / fromColumn, 1, 2e-3) << "rows " << from << " to " << to;
        }
        for (double e = 0.0011; e < 10000; e *= 1.37) {
            EXPECT_NEAR(l.paths->energyMeV(l.paths->pathGPerCm2(e)) / e, 1, 1e-12) << e << " MeV";
        }
    }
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
        EXPECT_NEAR(path.layers[0].wetCm / expected, 1, 5e-4) << "WET " << path.layers[0].wetCm;
    }
}

// The thin-layer value differs from the WET by the change of the stopping-power ratio across
// the layer, so the two meet as the layer thins.
TEST_F(WaterEquivalent, ThinLayerValueApproachesTheWet)
{
    const WetMaterial& lead = loaded["Lead.ke"].material;
    double lastOff = 1;
    for (const double cm : {1.0, 0.1, 0.01, 0.001}) {
        SCOPED_TRACE(testing::Message() << cm << " cm of lead");
        const WaterEquivalentPath path =
            waterEquivalent(100, {{&lead, cm * lead.densityGPerCm3}}, water());
        const double off = std::abs(path.layers[0].thinLayerWetCm / path.layers[0].wetCm - 1);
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
                (water().paths->pathGPerCm2(150) - water().paths->pathGPerCm2(out)) /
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
                (water().paths->pathGPerCm2(100) + water().paths->firstRangeGPerCm2()) /
                    water().densityGPerCm3,
                1e-12);
}

}  // namespace
}  // namespace vorn
