// Decimal number text: shape check first, because std::from_chars also takes "inf" and "nan".
#include "text/decimal_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace vorn {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
}  // namespace

std::size_t decimalShapeLength(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        std::size_t j = i + 1;
        std::size_t fraction = 0;
        while (j < n && isDigit(text[j])) {
            ++j;
            ++fraction;
        }
        // A bare point with no digit on either side is no number at all.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    return i;
}

namespace {

constexpr std::array<double, 23> kExactPowers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Clinger's fast path: at most 15 significant digits make an integer below 2^53, and 10^0 to
// 10^22 are exact doubles, so one multiplication or division, rounded once by the hardware,
// gives the nearest double. Covers every field of a written table.
constexpr int kFastDigits = 15;
constexpr int kFastPower = 22;

}  // namespace

std::size_t readLeadingDecimal(std::string_view text, double& value, bool& tooLarge)
{
    tooLarge = false;
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t mantissa = 0;
    int significant = 0;
    int digits = 0;
    int scale = 0;  // power of ten of the mantissa's last digit
    const auto takeDigit = [&](char c) {
        ++digits;
        if (mantissa != 0 || c != '0') {
            if (++significant <= kFastDigits) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            }
        }
    };
    for (; i < n && isDigit(text[i]); ++i) {
        takeDigit(text[i]);
    }
    if (i < n && text[i] == '.') {
        for (++i; i < n && isDigit(text[i]); ++i) {
            takeDigit(text[i]);
            --scale;
        }
    }
    if (digits == 0) {
        return 0;  // a bare sign or point is no number
    }
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            exponentNegative = text[j] == '-';
            ++j;
        }
        // An E without a digit after it is not part of the number.
        if (j < n && isDigit(text[j])) {
            int exponent = 0;
            for (; j < n && isDigit(text[j]); ++j) {
                if (exponent < 100000) {
                    exponent = exponent * 10 + (text[j] - '0');
                }
            }
            scale += exponentNegative ? -exponent : exponent;
            i = j;
        }
    }
    if (significant <= kFastDigits && scale >= -kFastPower && scale <= kFastPower) {
        const auto digitsValue = static_cast<double>(mantissa);
        const double magnitude = scale < 0
                                     ? digitsValue / kExactPowers[static_cast<std::size_t>(-scale)]
                                     : digitsValue * kExactPowers[static_cast<std::size_t>(scale)];
        value = negative ? -magnitude : magnitude;
        return i;
    }
    const std::optional<double> slow = decimalValue(text.substr(0, i));
    if (slow) {
        value = *slow;
    } else {
        tooLarge = true;
    }
    return i;
}

DecimalRead readDecimal(std::string_view text, double& value)
{
    bool tooLarge = false;
    const std::size_t length = readLeadingDecimal(text, value, tooLarge);
    if (length == 0 || length != text.size()) {
        return DecimalRead::NotANumber;
    }
    return tooLarge ? DecimalRead::TooLarge : DecimalRead::Number;
}

std::optional<double> decimalValue(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);  // from_chars takes no "+"; the sign is put back below
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc{} && end == text.data() + text.size()) {
        return negative ? -value : value;
    }
    // Out of range: tell overflow from underflow by the power of ten of the first non-zero
    // digit. The exponent is clamped, so a huge exponent cannot overflow the count itself.
    long long firstDigitPower = 0;
    bool seenNonZero = false;
    long long integerDigitsAfterFirst = 0;
    long long leadingFractionZeros = 0;
    std::size_t i = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (seenNonZero) {
            ++integerDigitsAfterFirst;
        } else if (text[i] != '0') {
            seenNonZero = true;
        }
    }
    if (seenNonZero) {
        firstDigitPower = integerDigitsAfterFirst;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            if (!seenNonZero) {
                ++leadingFractionZeros;
                if (text[i] != '0') {
                    seenNonZero = true;
                    firstDigitPower = -leadingFractionZeros;
                }
            }
        }
    }
    if (!seenNonZero) {
        return negative ? -0.0 : 0.0;
    }
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        constexpr long long kClamp = 1'000'000'000'000LL;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            if (exponent < kClamp) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        if (exponentNegative) {
            exponent = -exponent;
        }
    }
    if (firstDigitPower + exponent > 0) {
        return std::nullopt;
    }
    return negative ? -0.0 : 0.0;
}

}  // namespace vorn
