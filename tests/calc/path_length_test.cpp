// The one range-energy relation: rows exact, one exit energy for every answer that follows a
// proton through a layer, and how far it lies from an integration of the stopping power.
#include "calc/path_length.h"

#include "calc/bundled_tables.h"
#include "calc/depth_dose.h"
#include "calc/layer_stack.h"
#include "calc/stopping_integration.h"
#include "calc/water_equivalent.h"
#include "data/material_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vorn {
namespace {

// Every bundled table, and the made-up one of the fixture (which needs no build).
std::vector<MaterialTable> allTables()
{
    std::vector<MaterialTable> tables;
    tables.push_back(test::validTable());
#ifdef VORN_BUNDLED_DATA_DIR
    for (const auto& entry : std::filesystem::directory_iterator(VORN_BUNDLED_DATA_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".ke" || extension == ".kem") {
            MaterialTable& table = tables.emplace_back();
            loadTableValues(entry.path(), table);
        }
    }
#endif
    return tables;
}

TEST(PathLength, RowsComeBackExactlyAndTheInverseIsOne)
{
    for (const MaterialTable& table : allTables()) {
        SCOPED_TRACE(table.materialName());
        const PathLengthTable paths(table);
        for (const RangeKind kind : {RangeKind::Csda, RangeKind::Projected}) {
            for (int row = 1; row <= kTableRows; ++row) {
                ASSERT_EQ(paths.rangeGPerCm2(kind, table.energy(row)), table.ranges(kind, row))
                    << "row " << row;
                ASSERT_EQ(paths.energyMeV(kind, table.ranges(kind, row)), table.energy(row))
                    << "row " << row;
            }
            // Between rows: rising, and energy -> range -> energy back to rounding.
            double last = 0;
            double worst = 0;
            for (double e = 0.001; e <= 10000; e *= 1.0173) {
                const double range = paths.rangeGPerCm2(kind, e);
                ASSERT_GT(range, last) << e << " MeV";
                last = range;
                worst = std::max(worst, std::abs(paths.energyMeV(kind, range) / e - 1));
            }
            EXPECT_LT(worst, 1e-12);
        }
    }
}

TEST(PathLength, EnergyAfterIsTheInverseOfTheRangeLeft)
{
    const MaterialTable table = test::validTable();
    const PathLengthTable paths(table);
    const double range = paths.rangeGPerCm2(RangeKind::Csda, 50);
    EXPECT_EQ(paths.energyAfter(50, 0), 50);
    EXPECT_NEAR(paths.energyAfter(50, range - table.ranges(RangeKind::Csda, 40)) / table.energy(40),
                1, 1e-12);
    EXPECT_EQ(paths.energyAfter(50, range), 0);  // stops at the back face
    EXPECT_EQ(paths.energyAfter(50, range - 0.5 * paths.firstRange(RangeKind::Csda)), 0);
    EXPECT_THROW(paths.rangeGPerCm2(RangeKind::Csda, 20000), OutOfSpanError);
    EXPECT_THROW(paths.energyMeV(RangeKind::Projected, 0), OutOfSpanError);
}

#ifdef VORN_BUNDLED_DATA_DIR
class BundledPaths : public testing::Test {
protected:
    struct Loaded {
        test::BundledTable bundled;
        std::unique_ptr<PathLengthTable> paths;
        WetMaterial wet{};
    };
    void SetUp() override
    {
        for (const char* file :
             {"Water, Liquid.kem", "Polymethyl Methacralate (Lucite, Perspex).kem", "Aluminum.ke",
              "Lead.ke", "Air, Dry (near sea level).kem", "Bone, Cortical (ICRP).kem",
              "Silicon.ke"}) {
            Loaded& l = loaded[file];
            l.bundled = test::bundledTable(file);
            l.paths = std::make_unique<PathLengthTable>(l.bundled.table);
            l.wet = {l.paths.get(), l.bundled.densityGPerCm3};
        }
    }
    std::map<std::string, Loaded> loaded;
};

// slab (passLayers), wet, the Bragg curve's depth axis and energy(range(E) - t), for the same
// layer: one number, to 1e-6 of the energy the layer takes.
TEST_F(BundledPaths, EveryAnswerGivesTheSameExitEnergy)
{
    const WetMaterial& water = loaded["Water, Liquid.kem"].wet;
    for (auto& [file, l] : loaded) {
        for (const double energy : {1.0, 10.0, 70.0, 150.0, 200.0, 250.0}) {
            const PathLengthTable& paths = *l.paths;
            const double range = paths.rangeGPerCm2(RangeKind::Csda, energy);
            for (const double fraction : {1e-4, 0.01, 0.2, 0.5, 0.9, 0.99}) {
                SCOPED_TRACE(testing::Message()
                             << file << ", " << energy << " MeV, " << fraction << " of the range");
                const double t = fraction * range;
                const LayerPassage passage = passLayers(energy, {{&paths, t}})[0];
                ASSERT_FALSE(passage.stopped);
                const double slab = passage.energyOutMeV;
                const double lost = energy - slab;
                const WaterEquivalentPath wet = waterEquivalent(energy, {{&l.wet, t}}, water);
                EXPECT_NEAR(wet.layers[0].passage.energyOutMeV, slab, 1e-6 * lost);
                EXPECT_NEAR(energyAtDepth(paths, energy, t), slab, 1e-6 * lost);
                EXPECT_NEAR(paths.energyMeV(RangeKind::Csda,
                                            paths.rangeGPerCm2(RangeKind::Csda, energy) - t),
                            slab, 1e-6 * lost);
            }
        }
    }
    // Through a stack, layer after layer, and the same in wet.
    const std::vector<std::string> files{"Polymethyl Methacralate (Lucite, Perspex).kem",
                                         "Aluminum.ke", "Air, Dry (near sea level).kem",
                                         "Water, Liquid.kem"};
    std::vector<Layer> layers;
    std::vector<WetLayer> wetLayers;
    for (const std::string& file : files) {
        layers.push_back({loaded[file].paths.get(), 1.5});
        wetLayers.push_back({&loaded[file].wet, 1.5});
    }
    const std::vector<LayerPassage> slab = passLayers(150, layers);
    const WaterEquivalentPath wet = waterEquivalent(150, wetLayers, water);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(wet.layers[i].passage.energyOutMeV, slab[i].energyOutMeV) << files[i];
    }
}

// The energy after a layer against dE/dx = -S(E), S the table's total stopping power as
// interpolateStopping gives it, by fourth-order Runge-Kutta. The ranges meet the range column
// at every row; between rows they follow the integral of 1/S scaled by the interval's factor
// c_j (path_length.h), so that the one difference left is the column's rounding: as a depth,
// at most the largest |c_j - 1| over the intervals the layer crosses, times the thickness.
TEST_F(BundledPaths, FollowsAnIntegrationOfTheStoppingPowerUpToTheColumnsRounding)
{
    std::vector<double> thinErrors;
    for (auto& [file, l] : loaded) {
        const MaterialTable& table = l.bundled.table;
        const PathLengthTable& paths = *l.paths;
        const auto factor = [&](double e) {
            return paths.stoppingPower(e) / paths.rangeStoppingPower(RangeKind::Csda, e);
        };
        for (const double energy : {0.5, 5.0, 30.0, 100.0, 150.0, 230.0}) {
            const double range = paths.rangeGPerCm2(RangeKind::Csda, energy);
            for (const double fraction : {1e-3, 0.05, 0.5, 0.95}) {
                SCOPED_TRACE(testing::Message()
                             << file << ", " << energy << " MeV, " << fraction << " of the range");
                const double t = fraction * range;
                const double e = test::energyAfterByIntegration(table, energy, t, 2000);
                const double out = paths.energyAfter(energy, t);
                double bound = std::abs(factor(out) - 1);
                for (int row = 1; row <= kTableRows; ++row) {
                    if (table.energy(row) > out && table.energy(row) <= energy) {
                        bound = std::max(bound, std::abs(factor(table.energy(row)) - 1));
                    }
                }
                bound = std::max(bound, std::abs(factor(energy) - 1));
                // As a depth: (E - E_RK) / S against the thickness.
                const double depthOff = std::abs(out - e) / paths.stoppingPower(e) / t;
                EXPECT_LT(depthOff, bound + 2e-5)
                    << "exit " << out << " MeV against " << e << " MeV by integration";
                if (fraction < 0.01) {
                    thinErrors.push_back(std::abs(out - e) / (energy - e));
                }
            }
        }
    }
    // Measured on all 139 tables (docs/physics-notes.md): thin layers 5.6e-4 of the energy lost
    // (median), where a power law of the range column between rows gives 2.8e-3.
    std::sort(thinErrors.begin(), thinErrors.end());
    EXPECT_LT(thinErrors[thinErrors.size() / 2], 1e-3);
}
#endif

}  // namespace
}  // namespace vorn
