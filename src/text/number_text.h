// Numbers as text: the three written forms and the reading of a typed energy.
// None depends on the locale: the decimal separator is always the full stop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// "0.000E+00": four significant digits, at least two exponent digits.
std::string formatScientific(double value);
// "#0.000###": three to six decimals.
std::string formatDensity(double value);
// At most 15 significant digits, fixed notation from 1e-4 to below 1e15, else "1.5E+15".
std::string plainNumberText(double value);
// The number the text begins with (spaces anywhere ignored, &H and &O prefixes), 0 when it
// begins with none; an empty optional when the number overflows a double.
std::optional<double> parseLeadingNumber(std::string_view text);

}  // namespace vorn
