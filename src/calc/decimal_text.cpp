// Decimal number text: shape check first, because std::from_chars also takes "inf" and "nan".
#include "calc/decimal_text.h"

#include <charconv>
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
