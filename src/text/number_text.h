// Numbers as text: the three written forms and the reading of a typed energy.
// None depends on the locale: the decimal separator is always the full stop.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// Every number Vorn writes, in files, outputs, the windows and messages, is written by one of
// the functions below. None looks at the locale, and none writes an infinity or a not-a-number
// as if it were a number: each throws NonFiniteNumberError for one. That is a last guard; the
// queries refuse a non-finite result earlier, naming the input that led to it.
class NonFiniteNumberError : public std::domain_error {
public:
    explicit NonFiniteNumberError(double value);
};

// "0.000E+00": four significant digits, at least two exponent digits.
std::string formatScientific(double value);
// "#0.000###": three to six decimals.
std::string formatDensity(double value);
// At most 15 significant digits, fixed notation from 1e-4 to below 1e15, else "1.5E+15".
std::string plainNumberText(double value);
// The shortest decimal text that reads back as exactly value ("0.1", "1e-07", "150"): what
// csv, tsv and json outputs and the provenance lines write.
std::string shortestNumberText(double value);
// Appends the same text to out, without making a string.
void appendShortestNumber(std::string& out, double value);
// The most characters the shortest text takes ("-2.2250738585072014e-308").
inline constexpr std::size_t kShortestNumberMaxChars = 24;
// Writes the same text at first, which has room for kShortestNumberMaxChars, and returns the
// end of what it wrote: for a writer that keeps its own buffer.
char* writeShortestNumber(char* first, double value);
// The shortest text in fixed notation (no exponent) that reads back as exactly value ("0.5",
// "2", "0.000001"): counts in a chemical formula, where an "e" would read as an element.
std::string shortestFixedText(double value);
// value rounded to significantDigits (1 to 17) significant digits, trailing zeros dropped,
// an exponent only where fixed notation would need more than that many digits ("0.111894",
// "4000", "1.5e-07"): figures shown to a person, such as I or a normalised fraction.
std::string significantText(double value, int significantDigits);
// value with exactly decimals digits after the point ("0.53938"); with signed, a "+" before
// a value that is not negative ("+0.25").
std::string decimalsText(double value, int decimals, bool withSign = false);

// The number the text begins with (spaces anywhere ignored, &H and &O prefixes), 0 when it
// begins with none; an empty optional when the number overflows a double.
std::optional<double> parseLeadingNumber(std::string_view text);

}  // namespace vorn
