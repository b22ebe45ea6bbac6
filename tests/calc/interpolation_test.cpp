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

// Stopping powers that zigzag by a factor 10 from row to row: 1, 10, 1, ... MeV cm2/g
// (electronic; nuclear and total are 0.5 and 1.5 times that), on the fixture's energy grid
// times energyScale. Every interval has its own power law, so a wrong interval shows.
MaterialTable zigzagTable(double energyScale = 1)
{
    MaterialTable table;
    const std::array<double, 3> factors{1, 0.5, 1.5};
    for (int row = 1; row <= kTableRows; ++row) {
        table.setEnergy(row,
                        energyScale * std::pow(10.0, -3.0 + 7.0 * (row - 1) / (kTableRows - 1)));
        for (std::size_t k = 0; k < 3; ++k) {
            table.setStopping(kKinds[k], row, factors[k] * (row % 2 == 1 ? 1 : 10));
        }
    }
    return table;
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
    // A quarter of the way (in log energy) from row m to row m + 1 the answer is
    // S(m)^(3/4) S(m + 1)^(1/4): 10^(1/4) = 1.77827941 above an odd row, 10 * 10^(-1/4) =
    // 5.62341325 above an even one. The interval m - 1, m would give 10^(-1/4) or 10^(5/4).
    const MaterialTable table = zigzagTable();
    struct Case {
        int row;
        double electronic;
    };
    for (const Case c : {Case{1, 1.7782794100389228}, Case{7, 1.7782794100389228},
                         Case{64, 5.623413251903491}, Case{131, 1.7782794100389228}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        const double quarter = std::exp(0.75 * std::log(table.energy(c.row)) +
                                        0.25 * std::log(table.energy(c.row + 1)));
        const auto result = interpolateStopping(table, quarter);
        EXPECT_NEAR(result[0], c.electronic, 1e-12 * c.electronic);
        EXPECT_NEAR(result[1], 0.5 * c.electronic, 1e-12 * c.electronic);
        EXPECT_NEAR(result[2], 1.5 * c.electronic, 1e-12 * c.electronic);
        // At row m + 1 itself the interval is m, m + 1: exactly that row's value.
        EXPECT_NEAR(interpolateStopping(table, table.energy(c.row + 1))[0],
                    table.stopping(StoppingKind::Electronic, c.row + 1), 1e-14 * 10);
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
    // Rows 0.0005 to 5000 MeV: 10000 MeV lies a factor 2 above row 132, so the line of rows
    // 131 (1) and 132 (10) continues to 10 * 10^(131 log10(2) / 7) = 4.30092e6.
    const MaterialTable low = zigzagTable(0.5);
    std::array<double, 3> result{};
    ASSERT_NO_THROW(result = interpolateStopping(low, kQueryEnergyMax));
    EXPECT_NEAR(result[0], 4300919.831305323, 4300919.831305323 * 1e-11);
    EXPECT_FALSE(tableSpans(low, kQueryEnergyMax));
    // Rows 0.002 to 20000 MeV: 0.001 MeV lies a factor 2 below row 1, on the line of rows 1
    // (1) and 2 (10): 10^(-131 log10(2) / 7) = 2.32508e-6.
    const MaterialTable high = zigzagTable(2);
    result = interpolateStopping(high, kQueryEnergyMin);
    EXPECT_NEAR(result[0], 2.325084026726677e-06, 2.325084026726677e-06 * 1e-11);
    EXPECT_FALSE(tableSpans(high, kQueryEnergyMin));
    EXPECT_TRUE(tableSpans(high, 0.002));
    EXPECT_TRUE(tableSpans(high, 20000));
}

}  // namespace
}  // namespace vorn
