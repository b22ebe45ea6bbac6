// Log-log interpolation between table rows: choice of the interval and the formula.
#include "calc/interpolation.h"

#include "data/material_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace {

constexpr std::array<StoppingKind, 3> kKinds{StoppingKind::Electronic, StoppingKind::Nuclear,
                                             StoppingKind::Total};

MaterialTable loadedTable(const MaterialFileContent& content)
{
    MaterialTable table;
    const std::string text = materialFileText(content);
    loadTableValues(text, "t.ke", table);
    return table;
}

// Every stopping power falls as 1/E: 100 MeV cm2/g at 1 MeV, on the same grid as the fixture.
MaterialTable inverseTable()
{
    MaterialTable table;
    for (int row = 1; row <= kTableRows; ++row) {
        const double energy = std::pow(10.0, -3.0 + 7.0 * (row - 1) / (kTableRows - 1));
        table.setEnergy(row, energy);
        for (const StoppingKind kind : kKinds) {
            table.setStopping(kind, row, 100.0 / energy);
        }
    }
    return table;
}

// The formula on rows lower and lower + 1, anchored at the upper row, step by step.
double expectedBetween(const MaterialTable& table, int lower, StoppingKind kind, double energy)
{
    const double u = std::log(table.energy(lower + 1));
    const double l = std::log(table.energy(lower));
    const double e = std::log(energy);
    const double a = std::log(table.stopping(kind, lower + 1));
    const double b = std::log(table.stopping(kind, lower));
    return std::exp(a - ((a - b) * (u - e)) / (u - l));
}

TEST(Interpolation, AtARowsEnergyGivesThatRow)
{
    const MaterialTable table = loadedTable(test::validContent());
    for (const int row : {1, 2, 50, 131, 132}) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const auto result = interpolateStopping(table, table.energy(row));
        for (std::size_t k = 0; k < 3; ++k) {
            // exp(ln S) is S to within the rounding of the two functions.
            const double stopping = table.stopping(kKinds[k], row);
            EXPECT_NEAR(result[k], stopping, stopping * 1e-14);
        }
    }
    const double first = table.stopping(StoppingKind::Total, 1);
    EXPECT_NEAR(interpolateStopping(table, kQueryEnergyMin)[2], first, first * 1e-14);
    const double last = table.stopping(StoppingKind::Electronic, 132);
    EXPECT_NEAR(interpolateStopping(table, kQueryEnergyMax)[0], last, last * 1e-14);
}

TEST(Interpolation, ChoosesTheIntervalAboveARow)
{
    const MaterialTable table = loadedTable(test::validContent());
    for (const int row : {1, 7, 64, 131}) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        // Just above row m the interval is m, m + 1; at row m itself it is m - 1, m.
        const double above = table.energy(row) * (1 + 1e-6);
        const auto result = interpolateStopping(table, above);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(result[k], expectedBetween(table, row, kKinds[k], above));
        }
        const double between = std::sqrt(table.energy(row) * table.energy(row + 1));
        EXPECT_EQ(interpolateStopping(table, between)[1],
                  expectedBetween(table, row, StoppingKind::Nuclear, between));
    }
}

TEST(Interpolation, FollowsAPowerLawBetweenRows)
{
    // On a 1/E interval, E = 3 gives 100/3 and E = sqrt(10) gives 10 sqrt(10).
    const MaterialTable table = inverseTable();
    for (const double energy : {3.0, std::sqrt(10.0), 0.0015, 777.0, 9999.0}) {
        SCOPED_TRACE(testing::Message() << "E = " << energy);
        for (const double value : interpolateStopping(table, energy)) {
            EXPECT_NEAR(value, 100.0 / energy, 1e-12 * 100.0 / energy);
        }
    }
}

TEST(Interpolation, TablesNotSpanningTheQueryRangeExtendTheirEndIntervals)
{
    MaterialFileContent content = test::validContent();
    for (auto& row : content.rows) {
        row[0] *= 0.5;  // 0.0005 to 5000 MeV
    }
    MaterialTable low = loadedTable(content);
    for (auto& row : content.rows) {
        row[0] *= 4;  // 0.002 to 20000 MeV
    }
    MaterialTable high = loadedTable(content);
    // Above the last row the line of rows 131 and 132 continues; nothing past row 132 is read.
    std::array<double, 3> result{};
    ASSERT_NO_THROW(result = interpolateStopping(low, kQueryEnergyMax));
    EXPECT_EQ(result[2], expectedBetween(low, 131, StoppingKind::Total, kQueryEnergyMax));
    EXPECT_FALSE(tableSpans(low, kQueryEnergyMax));
    // Below row 1 that of rows 1 and 2.
    result = interpolateStopping(high, kQueryEnergyMin);
    EXPECT_EQ(result[0], expectedBetween(high, 1, StoppingKind::Electronic, kQueryEnergyMin));
    EXPECT_FALSE(tableSpans(high, kQueryEnergyMin));
    EXPECT_TRUE(tableSpans(high, 0.002));
    EXPECT_TRUE(tableSpans(high, 20000));
}

}  // namespace
}  // namespace vorn
