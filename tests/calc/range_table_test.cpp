// The refusals of the range lookups: values beyond the table, and range columns that cannot be
// inverted.
#include "calc/range_table.h"

#include "calc/path_length.h"

#include "data/material_fixture.h"
#include "text/input_error.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn {
namespace {

TEST(RangeSpan, LookupsRefuseValuesOutsideTheTableNamingMaterialAndSpan)
{
    const MaterialTable table = test::validTable();
    const PathLengthTable ranges(table);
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

TEST(RangeSpan, RefusesRangeColumnsThatCannotBeInverted)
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
        MaterialTable table = test::validTable();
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
