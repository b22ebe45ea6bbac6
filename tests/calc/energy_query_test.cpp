// The energy field's answer: the ranges at the energy, and the values as one line.
#include "calc/energy_query.h"
#include "data/material_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace vorn {
namespace {

TEST(EnergyQuery, RangesAtARowsEnergyAreTheRowsAndBetweenRowsLieBetween)
{
    const MaterialTable table = test::validTable();
    const PathLengthTable ranges = checkedRanges(table, "Testium.ke");
    const std::array<double, 2> atRow = rangesAtEnergy(ranges, table.energy(40));
    EXPECT_EQ(atRow[0], table.ranges(RangeKind::Csda, 40));
    EXPECT_EQ(atRow[1], table.ranges(RangeKind::Projected, 40));
    const double between = std::sqrt(table.energy(40) * table.energy(41));
    const std::array<double, 2> inside = rangesAtEnergy(ranges, between);
    EXPECT_GT(inside[0], table.ranges(RangeKind::Csda, 40));
    EXPECT_LT(inside[0], table.ranges(RangeKind::Csda, 41));
}

TEST(EnergyQuery, AColumnThatCannotBeLookedUpIsNamed)
{
    MaterialTable table = test::validTable();
    table.setRanges(RangeKind::Projected, 50, table.ranges(RangeKind::Projected, 49));
    try {
        checkedRanges(table, "Testium.ke");
        FAIL() << "no refusal";
    } catch (const InputError& error) {
        EXPECT_EQ(error.file(), "Testium.ke");
        EXPECT_EQ(error.line(), 56);  // row 50 of the file
    }
}

TEST(EnergyQuery, ValuesLineHoldsEveryDigitAndTheUnits)
{
    const EnergyAnswer answer{100, {1.0 / 3, 2e-5, 0.1 + 0.2}};
    const std::string line = valuesLine(answer, {7.5, 1e300});
    std::istringstream fields(line);
    std::string field;
    std::vector<std::string> cells;
    while (std::getline(fields, field, '\t')) {
        cells.push_back(field);
    }
    ASSERT_EQ(cells.size(), 6U);
    EXPECT_EQ(cells[0], "100 MeV");
    EXPECT_EQ(std::strtod(cells[1].c_str(), nullptr), 1.0 / 3);
    EXPECT_EQ(std::strtod(cells[3].c_str(), nullptr), 0.1 + 0.2);
    EXPECT_TRUE(cells[3].ends_with(" MeV cm2/g"));
    EXPECT_EQ(cells[5], "1e+300 g/cm2");
}

}  // namespace
}  // namespace vorn
