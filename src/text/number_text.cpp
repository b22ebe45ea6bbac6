// Numbers as text without the locale: every written form starts from the value's decimal with
// 15 significant digits and rounds that decimal, halves away from zero.
#include "text/number_text.h"

#include "text/decimal_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vorn {

namespace {

constexpr int kSignificantDigits = 15;

// A decimal |value| = 0.d0 d1 ... d14 x 10^(exponent + 1), that is d0.d1...d14 x 10^exponent.
struct Decimal15 {
    std::array<char, kSignificantDigits> digits{};
    int exponent = 0;
};

void requireFinite(double value)
{
    if (!std::isfinite(value)) {
        throw NonFiniteNumberError(value);
    }
}

// The magnitude's 15-digit decimal, correctly rounded by std::to_chars. value is finite, != 0.
Decimal15 decimal15(double value)
{
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                      std::chars_format::scientific, kSignificantDigits - 1);
    // Shape: d.dddddddddddddde[+-]dd[d]
    Decimal15 decimal;
    const char* p = buffer.data();
    decimal.digits[0] = *p++;
    ++p;  // the point
    for (int i = 1; i < kSignificantDigits; ++i) {
        decimal.digits[static_cast<std::size_t>(i)] = *p++;
    }
    ++p;  // the 'e'
    std::from_chars(*p == '+' ? p + 1 : p, result.ptr, decimal.exponent);
    return decimal;
}

void appendExponent(std::string& text, int exponent)
{
    text += exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) {
        text += '0';
    }
    text += std::to_string(magnitude);
}

// Adds one to the last place of a string of decimal digits; false when the carry runs out of
// the front (every digit was 9 and is now 0).
bool incrementDigits(std::string& digits)
{
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return true;
        }
        *digit = '0';
    }
    return false;
}

// Rounds the decimal's fixed notation to fractionDigits decimals, a dropped part of one half
// or more rounding up. Returns the integer digits (no leading zeros, "0" for none) and exactly
// fractionDigits fraction digits.
std::pair<std::string, std::string> roundFixed(const Decimal15& decimal, int fractionDigits)
{
    // All digits of the fixed notation, the point standing after integerCount of them.
    const int integerCount = decimal.exponent >= 0 ? decimal.exponent + 1 : 0;
    const int leadingZeros = decimal.exponent >= 0 ? 0 : -decimal.exponent - 1;
    std::string integerPart;
    std::string fraction;
    for (int i = 0; i < kSignificantDigits; ++i) {
        const char digit = decimal.digits[static_cast<std::size_t>(i)];
        if (i < integerCount) {
            integerPart += digit;
        } else {
            if (fraction.empty()) {
                fraction.assign(static_cast<std::size_t>(leadingZeros), '0');
            }
            fraction += digit;
        }
    }
    if (integerCount > kSignificantDigits) {
        integerPart.append(static_cast<std::size_t>(integerCount - kSignificantDigits), '0');
    }
    if (integerPart.empty()) {
        integerPart.assign(1, '0');
    }
    const bool roundUp = static_cast<int>(fraction.size()) > fractionDigits &&
                         fraction[static_cast<std::size_t>(fractionDigits)] >= '5';
    fraction.resize(static_cast<std::size_t>(fractionDigits), '0');
    // A carry out of the fraction goes on into the integer part, and may lengthen it.
    if (roundUp && !incrementDigits(fraction) && !incrementDigits(integerPart)) {
        integerPart.insert(integerPart.begin(), '1');
    }
    return {integerPart, fraction};
}

// Appends what std::to_chars writes for value with the further arguments: the conversion of
// the C locale whatever the process's locale, the decimal separator always the full stop.
template <typename... Format>
void appendChars(std::string& out, double value, Format... format)
{
    requireFinite(value);
    // The longest fixed text of a double: 309 integer digits, or 324 decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    out.append(buffer, result.ptr);
}

std::string nonFiniteText(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    return value < 0 ? "-inf" : "inf";
}

}  // namespace

NonFiniteNumberError::NonFiniteNumberError(double value)
    : std::domain_error("a value that is not a finite number (" + nonFiniteText(value) +
                        ") cannot be written as a number")
{
}

std::string formatScientific(double value)
{
    requireFinite(value);
    if (value == 0) {
        return "0.000E+00";
    }
    const Decimal15 decimal = decimal15(value);
    // Four significant digits as an integer 1000..9999 (10000 after a carry).
    int mantissa = 0;
    for (int i = 0; i < 4; ++i) {
        mantissa = mantissa * 10 + (decimal.digits[static_cast<std::size_t>(i)] - '0');
    }
    int exponent = decimal.exponent;
    if (decimal.digits[4] >= '5') {
        ++mantissa;
    }
    if (mantissa == 10000) {
        mantissa = 1000;
        ++exponent;
    }
    const std::string digits = std::to_string(mantissa);
    std::string text;
    if (value < 0) {
        text += '-';
    }
    text += digits[0];
    text += '.';
    text.append(digits, 1, 3);
    text += 'E';
    appendExponent(text, exponent);
    return text;
}

std::string formatDensity(double value)
{
    requireFinite(value);
    if (value == 0) {
        return "0.000";
    }
    auto [integerPart, fraction] = roundFixed(decimal15(value), 6);
    while (fraction.size() > 3 && fraction.back() == '0') {
        fraction.pop_back();
    }
    // A negative value that rounds to zero is written without its sign.
    const bool isZero = integerPart == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string text;
    if (value < 0 && !isZero) {
        text += '-';
    }
    text += integerPart;
    text += '.';
    text += fraction;
    return text;
}

std::string plainNumberText(double value)
{
    requireFinite(value);
    if (value == 0) {
        return "0";
    }
    const Decimal15 decimal = decimal15(value);
    std::string digits(decimal.digits.begin(), decimal.digits.end());
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int exponent = decimal.exponent;
    const int count = static_cast<int>(digits.size());
    std::string text;
    if (value < 0) {
        text += '-';
    }
    if (exponent >= -4 && exponent <= 14) {
        if (exponent < 0) {
            text += "0.";
            text.append(static_cast<std::size_t>(-exponent - 1), '0');
            text += digits;
        } else if (count <= exponent + 1) {
            text += digits;
            text.append(static_cast<std::size_t>(exponent + 1 - count), '0');
        } else {
            text.append(digits, 0, static_cast<std::size_t>(exponent + 1));
            text += '.';
            text.append(digits, static_cast<std::size_t>(exponent + 1));
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += '.';
            text.append(digits, 1);
        }
        text += 'E';
        appendExponent(text, exponent);
    }
    return text;
}

std::string shortestNumberText(double value)
{
    std::string text;
    appendShortestNumber(text, value);
    return text;
}

void appendShortestNumber(std::string& out, double value)
{
    requireFinite(value);
    // At most 24 characters ("-2.2250738585072014e-308"). Written for every cell of a batch's
    // output, so the buffer is small and not cleared first.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string shortestFixedText(double value)
{
    std::string text;
    appendChars(text, value, std::chars_format::fixed);
    return text;
}

std::string significantText(double value, int significantDigits)
{
    std::string text;
    appendChars(text, value, std::chars_format::general, std::clamp(significantDigits, 1, 17));
    return text;
}

std::string decimalsText(double value, int decimals, bool withSign)
{
    std::string text;
    if (withSign && std::isfinite(value) && !std::signbit(value)) {
        text += '+';
    }
    // More decimals than any figure shown needs; the buffer holds 309 digits and 40 decimals.
    appendChars(text, value, std::chars_format::fixed, std::clamp(decimals, 0, 40));
    return text;
}

std::optional<double> parseLeadingNumber(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') {
            compact += c;
        }
    }
    if (compact.size() >= 2 && compact[0] == '&') {
        const char kind = compact[1];
        int base = 0;
        if (kind == 'H' || kind == 'h') {
            base = 16;
        } else if (kind == 'O' || kind == 'o') {
            base = 8;
        }
        if (base != 0) {
            // Saturates once beyond 2^32: every such value is an overflow anyway.
            constexpr std::uint64_t kLimit = std::uint64_t{1} << 32;
            std::uint64_t number = 0;
            for (std::size_t i = 2; i < compact.size(); ++i) {
                const char c = compact[i];
                int digit = -1;
                if (c >= '0' && c <= '9') {
                    digit = c - '0';
                } else if (base == 16 && c >= 'A' && c <= 'F') {
                    digit = c - 'A' + 10;
                } else if (base == 16 && c >= 'a' && c <= 'f') {
                    digit = c - 'a' + 10;
                }
                if (digit < 0 || digit >= base) {
                    break;
                }
                number =
                    number * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
                if (number >= kLimit) {
                    number = kLimit;
                }
            }
            // Below 2^16 a signed 16-bit number, below 2^32 a signed 32-bit one.
            if (number < (std::uint64_t{1} << 16)) {
                const auto bits = static_cast<std::uint16_t>(number);
                return static_cast<double>(static_cast<std::int16_t>(bits));
            }
            if (number < kLimit) {
                const auto bits = static_cast<std::uint32_t>(number);
                return static_cast<double>(static_cast<std::int32_t>(bits));
            }
            return std::nullopt;
        }
    }
    double value = 0;
    bool tooLarge = false;
    if (readLeadingDecimal(compact, value, tooLarge) == 0) {
        return 0.0;
    }
    if (tooLarge) {
        return std::nullopt;
    }
    return value;
}

}  // namespace vorn
