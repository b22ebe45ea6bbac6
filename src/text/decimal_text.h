// Decimal number text shared by the file reader and the energy field: its shape and its value.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vorn {

// Length of the longest start of text shaped as a decimal number: an optional sign, digits
// with an optional point, at least one digit on either side of the point, then optionally
// "E" or "e", an optional sign and at least one digit. 0 when text does not begin with one.
// Words such as "inf" or "nan" and forms such as "0x1p3" are not numbers here.
std::size_t decimalShapeLength(std::string_view text);

// The double nearest to text, which must be exactly a decimal shape as above (checked by the
// caller). A magnitude below the smallest double gives a zero of the text's sign; one beyond
// the largest double gives an empty optional.
std::optional<double> decimalValue(std::string_view text);

// Reads the decimal shape at the start of text in one scan and returns its length (0 when
// text does not begin with one, as decimalShapeLength). For a length above 0, value is set
// as decimalValue gives it, or tooLarge when that is an empty optional.
std::size_t readLeadingDecimal(std::string_view text, double& value, bool& tooLarge);

enum class DecimalRead { Number, NotANumber, TooLarge };

// The whole of text as one decimal number, as decimalShapeLength and decimalValue would read
// it, in one scan: Number (value set), NotANumber (text is not entirely a decimal shape, or
// is empty), or TooLarge (beyond the largest double).
DecimalRead readDecimal(std::string_view text, double& value);

}  // namespace vorn
