// The bundled material tables that the build writes, loaded for the tests that measure physics
// on realistic stopping powers and ranges.
#pragma once

#include "data/material_table.h"

#include <filesystem>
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

}  // namespace vorn::test
