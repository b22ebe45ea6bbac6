// What a range lookup refuses: values beyond a table's span, and range columns that could not
// be inverted. The lookups themselves are PathLengthTable's (calc/path_length.h).
#pragma once

#include "data/material_table.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// A value beyond the first or last row of a table: tables are never extrapolated.
// what() reads, for example, "20000 MeV is outside the table of Water, Liquid: 0.001 to
// 10000 MeV".
class OutOfSpanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message of an OutOfSpanError: valueText (as the user wrote it) is outside what
// ("the table", "the CSDA ranges") of materialName, which spans low to high unit.
std::string outOfSpanMessage(std::string_view valueText, std::string_view what,
                             std::string_view materialName, double low, double high,
                             std::string_view unit);

// "the CSDA ranges" or "the projected ranges", for messages.
std::string_view rangeKindText(RangeKind kind);

// Refuses a range column that a lookup cannot use: every range must be above zero and above
// the one of the row before, or the inverse would not be one. Throws InputError naming
// fileLabel and the row's line.
void checkRangeColumn(const MaterialTable& table, RangeKind kind, std::string_view fileLabel);

}  // namespace vorn
