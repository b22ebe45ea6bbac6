// A list of values, one a line, as a batch of queries arrives on standard input.
#pragma once

#include "calc/units.h"

#include <string_view>
#include <vector>

namespace vorn {

// A value read from a line, with the line's number (from 1).
struct QuantityLine {
    QuantityText quantity;
    int line;
};

// Each line of text read with parseQuantity. Lines end at LF, CR LF or CR; blank lines and
// lines whose first character other than a space is '#' are skipped. A line that is not a
// quantity is refused with an InputError naming label, the line's number and the problem.
std::vector<QuantityLine> readQuantityLines(std::string_view text, Quantity quantity,
                                            std::string_view label);

}  // namespace vorn
