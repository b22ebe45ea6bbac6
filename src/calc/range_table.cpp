// The refusals of the range lookups: their messages, and the check of a range column.
#include "calc/range_table.h"

#include "text/input_error.h"
#include "text/number_text.h"

namespace vorn {

namespace {

// Row 1 of a material table file is on line 7.
constexpr int kFirstRowLine = 7;

}  // namespace

std::string outOfSpanMessage(std::string_view valueText, std::string_view what,
                             std::string_view materialName, double low, double high,
                             std::string_view unit)
{
    std::string message(valueText);
    message += " is outside ";
    message += what;
    message += " of ";
    message += materialName;
    message += ": ";
    message += plainNumberText(low);
    message += " to ";
    message += plainNumberText(high);
    message += ' ';
    message += unit;
    return message;
}

std::string_view rangeKindText(RangeKind kind)
{
    return kind == RangeKind::Csda ? "the CSDA ranges" : "the projected ranges";
}

void checkRangeColumn(const MaterialTable& table, RangeKind kind, std::string_view fileLabel)
{
    const std::string name = kind == RangeKind::Csda ? "CSDA range" : "projected range";
    for (int row = 1; row <= kTableRows; ++row) {
        const double range = table.ranges(kind, row);
        const int line = row + kFirstRowLine - 1;
        if (!(range > 0)) {
            throw InputError(
                std::string(fileLabel), line,
                "the " + name + " " + plainNumberText(range) + " g/cm2 is not above zero");
        }
        if (row > 1 && !(range > table.ranges(kind, row - 1))) {
            throw InputError(std::string(fileLabel), line,
                             "the " + name + " " + plainNumberText(range) +
                                 " g/cm2 is not above the one of the row before it (" +
                                 plainNumberText(table.ranges(kind, row - 1)) +
                                 " g/cm2); ranges must rise with the energy");
        }
    }
}

}  // namespace vorn
