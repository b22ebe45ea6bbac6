// The bundled material tables that the build writes, loaded for the tests that measure physics
// on realistic stopping powers and ranges, and the fixture of the tests that follow a beam
// through water.
#pragma once

#include "calc/path_length.h"
#include "calc/straggling.h"
#include "data/material_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vorn::test {

struct BundledTable {
    MaterialTable table;
    double densityGPerCm3 = 0;
};

// Electrons per unit mass of water: 10 electrons per 18.01528 g/mol of H2O (mol/g).
inline constexpr double kWaterZOverA = 10 / 18.01528;

#ifdef VORN_BUNDLED_DATA_DIR
inline constexpr bool kHaveBundledTables = true;
inline BundledTable bundledTable(const std::string& fileName)
{
    BundledTable loaded;
    loaded.densityGPerCm3 =
        loadTableValues(std::filesystem::path(VORN_BUNDLED_DATA_DIR) / fileName, loaded.table);
    return loaded;
}
#else
inline constexpr bool kHaveBundledTables = false;
inline BundledTable bundledTable(const std::string&)
{
    return {};
}
#endif

// Liquid water's bundled table with the range and straggling tables the beam answers are made
// from; every test of it is skipped where the build wrote no tables. A fixture that loads more
// calls this SetUp first and returns when IsSkipped().
class WaterTablesTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!kHaveBundledTables) {
            GTEST_SKIP() << "the bundled tables are not built";
        }
        water = bundledTable("Water, Liquid.kem");
        ranges.emplace(water.table);
        straggling.emplace(water.table, kWaterZOverA);
    }

    BundledTable water;
    std::optional<PathLengthTable> ranges;
    std::optional<StragglingTable> straggling;
};

}  // namespace vorn::test
