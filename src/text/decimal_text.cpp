// Decimal number text: shape check first, because std::from_chars also takes "inf" and "nan".
#include "text/decimal_text.h"

#include <array>
#include <charconv>
#include <cstddef>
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
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The digits from the first that is not zero, as one integer: it wraps beyond 19 digits,
    // but then only their count is used (more than the fast path takes).
    std::uint64_t mantissa = 0;
    const auto takeDigits = [&mantissa, end](const char* from) {
        for (; from != end && isDigit(*from); ++from) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*from - '0');
        }
        return from;
    };
    const auto skipZeros = [end](const char* from) {
        while (from != end && *from == '0') {
            ++from;
        }
        return from;
    };
    const char* const integerBegin = p;
    const char* significantBegin = skipZeros(p);
    p = takeDigits(significantBegin);
    std::ptrdiff_t significant = p - significantBegin;
    std::ptrdiff_t digits = p - integerBegin;
    std::ptrdiff_t scale = 0;  // power of ten of the mantissa's last digit
    if (p != end && *p == '.') {
        const char* const fractionBegin = p + 1;
        // Zeros right after the point count only as places while no other digit came first.
        significantBegin = significant == 0 ? skipZeros(fractionBegin) : fractionBegin;
        p = takeDigits(significantBegin);
        significant += p - significantBegin;
        digits += p - fractionBegin;
        scale = -(p - fractionBegin);
    }
    if (digits == 0) {
        return 0;  // a bare sign or point is no number
    }
    if (p != end && (*p == 'E' || *p == 'e')) {
        const char* q = p + 1;
        bool exponentNegative = false;
        if (q != end && (*q == '+' || *q == '-')) {
            exponentNegative = *q == '-';
            ++q;
        }
        // An E without a digit after it is not part of the number.
        if (q != end && isDigit(*q)) {
            std::ptrdiff_t exponent = 0;
            for (; q != end && isDigit(*q); ++q) {
                if (exponent < 100000) {
                    exponent = exponent * 10 + (*q - '0');
                }
            }
            scale += exponentNegative ? -exponent : exponent;
            p = q;
        }
    }
    const auto length = static_cast<std::size_t>(p - begin);
    if (significant <= kFastDigits && scale >= -kFastPower && scale <= kFastPower) {
        const auto digitsValue = static_cast<double>(mantissa);
        const double magnitude = scale < 0
                                     ? digitsValue / kExactPowers[static_cast<std::size_t>(-scale)]
                                     : digitsValue * kExactPowers[static_cast<std::size_t>(scale)];
        value = negative ? -magnitude : magnitude;
        return length;
    }
    const std::optional<double> slow = decimalValue(text.substr(0, length));
    if (slow) {
        value = *slow;
    } else {
        tooLarge = true;
    }
    return length;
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
