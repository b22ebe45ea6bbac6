// Ranges between table rows and the energy from a range: exact rows, exact inverse, refusals.
#include "calc/range_table.h"

#include "data/material_fixture.h"
#include "text/input_error.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vorn {
namespace {

constexpr RangeKind kKinds[] = {RangeKind::Csda, RangeKind::Projected};

MaterialTable fixtureTable()
{
    MaterialTable table;
    loadTableValues(test::validText(), "t.ke", table);
    return table;
}

double relative(double a, double b)
{
    return std::abs(a - b) / std::abs(b);
}

TEST(RangeTable, RowsComeBackExactly)
{
    const MaterialTable table = fixtureTable();
    const RangeTable ranges(table);
    for (const RangeKind kind : kKinds) {
        for (int row = 1; row <= kTableRows; ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            EXPECT_EQ(ranges.rangeGPerCm2(kind, table.energy(row)), table.ranges(kind, row));
            EXPECT_EQ(ranges.energyMeV(kind, table.ranges(kind, row)), table.energy(row));
        }
    }
}

// Between two rows the range is a power of the energy: on a table where it is one everywhere,
// R = 0.02 E^1.75, every energy gives that power, and the lookup chooses the right interval.
TEST(RangeTable, IsLinearInLogEnergyAndLogRange)
{
    MaterialTable table = fixtureTable();
    for (int row = 1; row <= kTableRows; ++row) {
        const double range = 0.02 * std::pow(table.energy(row), 1.75);
        table.setRanges(RangeKind::Csda, row, range);
    }
    const RangeTable ranges(table);
    for (const double energy : {0.00123, 0.0456, 1.0, 7.89, 150.0, 9999.0}) {
        EXPECT_NEAR(
            relative(ranges.rangeGPerCm2(RangeKind::Csda, energy), 0.02 * std::pow(energy, 1.75)),
            0, 1e-13)
            << energy << " MeV";
    }
    // Just above row 50 the interval is rows 50 and 51: the line of another interval would
    // miss a table whose slope changes there.
    table.setRanges(RangeKind::Csda, 51, table.ranges(RangeKind::Csda, 51) * 1.1);
    const RangeTable kinked(table);
    const double e50 = table.energy(50);
    const double e51 = table.energy(51);
    const double middle = std::sqrt(e50 * e51);
    const double expected =
        std::sqrt(table.ranges(RangeKind::Csda, 50) * table.ranges(RangeKind::Csda, 51));
    EXPECT_NEAR(relative(kinked.rangeGPerCm2(RangeKind::Csda, middle), expected), 0, 1e-13);
    EXPECT_NEAR(relative(kinked.energyMeV(RangeKind::Csda, expected), middle), 0, 1e-13);
}

TEST(RangeTable, InverseRoundTripsAcrossTheSpanAndAtItsEnds)
{
    const MaterialTable table = fixtureTable();
    const RangeTable ranges(table);
    std::vector<double> energies;
    // 20,000 energies spread evenly in log energy, the ends, and the doubles beside each row.
    for (int i = 0; i <= 20000; ++i) {
        energies.push_back(0.001 * std::pow(10.0, 7.0 * i / 20000));
    }
    for (int row = 1; row <= kTableRows; ++row) {
        const double e = table.energy(row);
        energies.insert(energies.end(), {e, std::nextafter(e, 0.0), std::nextafter(e, 1e300)});
    }
    double worst = 0;
    for (const RangeKind kind : kKinds) {
        for (const double energy : energies) {
            if (!ranges.spansEnergy(energy)) {
                continue;  // the doubles just outside the first and last rows
            }
            const double range = ranges.rangeGPerCm2(kind, energy);
            worst = std::max(worst, relative(ranges.energyMeV(kind, range), energy));
            const double back = ranges.rangeGPerCm2(kind, ranges.energyMeV(kind, range));
            worst = std::max(worst, relative(back, range));
        }
        EXPECT_EQ(ranges.energyMeV(kind, ranges.firstRange(kind)), 0.001);
        EXPECT_EQ(ranges.energyMeV(kind, ranges.lastRange(kind)), 10000);
    }
    EXPECT_LT(worst, 1e-12);
}

TEST(RangeTable, RefusesValuesOutsideTheTableNamingMaterialAndSpan)
{
    const MaterialTable table = fixtureTable();
    const RangeTable ranges(table);
    const double lastCsda = table.ranges(RangeKind::Csda, kTableRows);
    struct Case {
        const char* name;
        std::function<double()> lookup;
        std::string message;
    };
    const Case cases[] = {
        {"above the last energy", [&] { return ranges.rangeGPerCm2(RangeKind::Csda, 20000); },
         "20000 MeV is outside the table of TESTIUM: 0.001 to 10000 MeV"},
        {"below the first energy",
         [&] { return ranges.rangeGPerCm2(RangeKind::Projected, 0.0009); },
         "0.0009 MeV is outside the table of TESTIUM: 0.001 to 10000 MeV"},
        {"zero energy", [&] { return ranges.rangeGPerCm2(RangeKind::Csda, 0); },
         "0 MeV is outside the table of TESTIUM: 0.001 to 10000 MeV"},
        {"beyond the last range", [&] { return ranges.energyMeV(RangeKind::Csda, lastCsda * 2); },
         plainNumberText(lastCsda * 2) + " g/cm2 is outside the CSDA ranges of TESTIUM: " +
             plainNumberText(table.ranges(RangeKind::Csda, 1)) + " to " +
             plainNumberText(lastCsda) + " g/cm2"},
        {"negative range", [&] { return ranges.energyMeV(RangeKind::Projected, -1); },
         "-1 g/cm2 is outside the projected ranges of TESTIUM: " +
             plainNumberText(table.ranges(RangeKind::Projected, 1)) + " to " +
             plainNumberText(table.ranges(RangeKind::Projected, kTableRows)) + " g/cm2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.lookup();
            ADD_FAILURE() << "extrapolated";
        } catch (const OutOfSpanError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(RangeTable, RefusesRangeColumnsThatCannotBeInverted)
{
    struct Case {
        const char* name;
        int row;
        double range;
        const char* problem;
    };
    const Case cases[] = {
        {"zero", 1, 0, "the CSDA range 0 g/cm2 is not above zero"},
        {"not rising", 40, -1,
         "the CSDA range {} g/cm2 is not above the one of the row before it ({} g/cm2); ranges "
         "must rise with the energy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialTable table = fixtureTable();
        const double before = table.ranges(RangeKind::Csda, c.row - (c.row > 1 ? 1 : 0));
        // -1 stands for "the same as the row before".
        table.setRanges(RangeKind::Csda, c.row, c.range < 0 ? before : c.range);
        EXPECT_NO_THROW(checkRangeColumn(table, RangeKind::Projected, "t.ke"));
        try {
            checkRangeColumn(table, RangeKind::Csda, "t.ke");
            ADD_FAILURE() << "accepted";
        } catch (const InputError& error) {
            EXPECT_EQ(error.file(), "t.ke");
            EXPECT_EQ(error.line(), c.row + 6);  // row 1 is on line 7
            std::string expected = c.problem;
            for (std::size_t at; (at = expected.find("{}")) != std::string::npos;) {
                expected.replace(at, 2, plainNumberText(before));
            }
            EXPECT_EQ(error.problem(), expected);
        }
    }
}

}  // namespace
}  // namespace vorn
