// Numbers as text without the locale: every written form starts from the value's decimal with
// 15 significant digits and rounds that decimal, halves away from zero.
#include "text/number_text.h"

#include "text/decimal_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The shortest text of a double without std::to_chars, where exact 128-bit integer arithmetic
// is enough: magnitudes from 1e-10 to below 1e15, which hold the values of a batch's rows.
//
// A double v = c 2^q reads back from every decimal strictly between the half-way points to
// its neighbours (and from a half-way point itself when c is even, reading rounding ties to
// even). Scaled by 10^s so that one gap 2^q 10^s lies in [1, 10), v and those bounds are exact
// binary fractions (4c -+ 2) 5^s / 2^shift, with 4c - 1 below a power of two, whose gap to the
// smaller neighbour is half the gap above. The bounds are then less than ten apart: either one
// multiple of ten lies between them, the only candidate with a trailing zero and so the fewest
// digits, or the integer between them nearest v is the shortest. These are the digits
// std::to_chars chooses, written in the fixed or scientific form it chooses. What is not
// certain this way (a nearest integer that is a tie, or bounds without an integer between
// them, which only the narrow gap below a power of two can give) is left to std::to_chars.
constexpr double kFastLowest = 1e-10;
constexpr double kFastBeyond = 1e15;
constexpr int kFastLowestExponent2 = -34;  // 2^-34 <= 1e-10 < 2^-33
constexpr int kFastHighestExponent2 = 49;  // 2^49 <= 1e15 < 2^50

__extension__ using Uint128 = unsigned __int128;

// floor(e log10(2)) for the exponents used here (checked below).
constexpr int floorLog10Pow2(int exponent2)
{
    return (exponent2 * 78913) >> 18;
}

template <typename Integer, std::size_t N>
constexpr std::array<Integer, N> powersOf(Integer base)
{
    std::array<Integer, N> powers{};
    Integer power = 1;
    for (Integer& p : powers) {
        p = power;
        power *= base;
    }
    return powers;
}

constexpr auto kPowersOfTen = powersOf<std::uint64_t, 20>(10);
constexpr auto kPowersOfFive = powersOf<std::uint64_t, 28>(5);  // 5^27 < 2^63

// 2^exponent2 < 10^exponent10, for exponents of either sign up to 100 and 38.
constexpr bool powerOfTwoBelow(int exponent2, int exponent10)
{
    constexpr auto tens = powersOf<Uint128, 39>(10);
    if (exponent2 >= 0 && exponent10 >= 0) {
        return (Uint128{1} << exponent2) < tens[static_cast<std::size_t>(exponent10)];
    }
    if (exponent2 < 0 && exponent10 < 0) {
        return tens[static_cast<std::size_t>(-exponent10)] < (Uint128{1} << -exponent2);
    }
    return exponent2 < 0;
}

// Over the binary exponents taken, with s = -floorLog10Pow2(q): 10^-s <= 2^q < 10^(1-s), so a
// gap 2^q 10^s is in [1, 10); 4c 5^s then fits 128 bits and v 10^s < 2^53 10 fits 64 bits;
// and the shift leaves a fraction of 2 to 63 bits.
constexpr bool fastScalesHold()
{
    for (int e = kFastLowestExponent2; e <= kFastHighestExponent2; ++e) {
        const int q = e - 52;
        const int scale = -floorLog10Pow2(q);
        const int shift = 2 - q - scale;
        if (powerOfTwoBelow(q, -scale) || !powerOfTwoBelow(q, 1 - scale) || scale < 0 ||
            scale >= static_cast<int>(kPowersOfFive.size()) || shift < 2 || shift > 63) {
            return false;
        }
    }
    return true;
}
static_assert(fastScalesHold());

constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

void writeDigitPair(char* at, std::uint32_t pair)
{
    std::memcpy(at, &kDigitPairs[static_cast<std::size_t>(pair) * 2], 2);
}

// The number of decimal digits of n >= 1.
int digitCount(std::uint64_t n)
{
    const int guess = (static_cast<int>(std::bit_width(n)) * 1233) >> 12;  // or one less
    return guess + (n >= kPowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// Writes the eight decimal digits of x < 10^8, leading zeros included. x / 10^6 as a binary
// fraction of 57 bits holds the first two digits above its point, and each further pair comes
// from the fraction times 100. The multiplier rounds 2^57 / 10^6 up by less than 1, so the k-th
// product (k from 0) is too large by less than 10^8 100^k, below 2^57 10^(2k - 6), the least a
// fraction of the digits still to come falls short of the next integer: no pair is lifted.
void writeEightDigits(char* at, std::uint32_t x)
{
    constexpr int kBits = 57;
    constexpr std::uint64_t kMultiplier = (std::uint64_t{1} << kBits) / 1000000 + 1;
    constexpr std::uint64_t kFraction = (std::uint64_t{1} << kBits) - 1;
    std::uint64_t t = x * kMultiplier;
    for (int i = 0; i < 8; i += 2) {
        writeDigitPair(at + i, static_cast<std::uint32_t>(t >> kBits));
        t = (t & kFraction) * 100;
    }
}

// Writes the count decimal digits of n to first: eight at a time from the end, then the
// leading ones a pair at a time.
void writeDigits(char* first, std::uint64_t n, int count)
{
    char* end = first + count;
    for (; count > 8; count -= 8) {
        const std::uint64_t rest = n / 100000000;
        end -= 8;
        writeEightDigits(end, static_cast<std::uint32_t>(n - rest * 100000000));
        n = rest;
    }
    auto lead = static_cast<std::uint32_t>(n);
    while (lead >= 100) {
        end -= 2;
        writeDigitPair(end, lead % 100);
        lead /= 100;
    }
    if (lead >= 10) {
        writeDigitPair(end - 2, lead);
    } else {
        end[-1] = static_cast<char>('0' + lead);
    }
}

// Writes what std::to_chars writes for value and returns its end, or nullptr where it cannot
// be sure of it (see above).
char* writeShortestFast(char* out, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= kFastLowest && magnitude < kFastBeyond)) {
        return nullptr;
    }
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t c = fraction | (std::uint64_t{1} << 52);
    const int q = biased - 1075;  // value = c 2^q
    const int scale = -floorLog10Pow2(q);
    const int shift = 2 - q - scale;

    const Uint128 five = kPowersOfFive[static_cast<std::size_t>(scale)];
    const Uint128 centre = static_cast<Uint128>(c << 2) * five;
    const Uint128 above = centre + 2 * five;
    const Uint128 below = centre - (fraction == 0 ? five : 2 * five);
    // Neither bound is ever an integer: 4c + 2, 4c - 2 and 4c - 1 hold at most one factor 2 and
    // the shift is at least 2. So the candidates are the integers in (low, high].
    const auto high = static_cast<std::uint64_t>(above >> shift);
    const auto low = static_cast<std::uint64_t>(below >> shift);

    std::uint64_t digits = 0;
    int dropped = 0;  // trailing zeros of the candidate, left out of digits
    if (high / 10 > low / 10) {
        digits = high / 10;
        dropped = 1;
        for (int zeros = 8; zeros >= 1; zeros /= 2) {
            const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(zeros)];
            if (digits % unit == 0) {
                digits /= unit;
                dropped += zeros;
            }
        }
    } else {
        if (high == low) {
            return nullptr;
        }
        const std::uint64_t fractionBits =
            static_cast<std::uint64_t>(centre) & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (fractionBits == half) {
            return nullptr;
        }
        digits = static_cast<std::uint64_t>(centre >> shift) + (fractionBits > half ? 1 : 0);
        // Of the integer below v and the one above, the nearer unless it is beyond a bound.
        if (digits > high) {
            --digits;
        } else if (digits <= low) {
            ++digits;
        }
    }

    // Written in place, each byte once where it can be: a wide copy of bytes just stored in
    // pieces waits for the stores (no store-to-load forwarding), which cost a third of the time.
    const int count = digitCount(digits);
    const int exponent = dropped - scale + count - 1;  // of the first digit; within +-15 here
    if (value < 0) {
        *out++ = '-';
    }
    // The fixed form where it is no longer than the scientific one, as std::to_chars chooses.
    const int scientificLength = count + (count > 1 ? 1 : 0) + 4;
    const int fixedLength =
        exponent < 0 ? count + 1 - exponent : (count <= exponent + 1 ? exponent + 1 : count + 1);
    const bool scientific = fixedLength > scientificLength;
    // Where the digits go: one place on where a point is put among them afterwards.
    int at = 1;
    if (!scientific && exponent < 0) {
        // At most three zeros after the point: from 0.0001 on the scientific form is shorter
        // for all but a single digit.
        std::memcpy(out, "0.000000", 8);
        at = 1 - exponent;
    } else if (!scientific && count <= exponent + 1) {
        // Below 2^53 a value written with zeros before the point is that integer.
        std::memset(out, '0', 16);
        at = 0;
    }
    writeDigits(out + at, digits, count);
    if (scientific) {
        out[0] = out[1];
        if (count == 1) {
            ++out;
        } else {
            out[1] = '.';
            out += count + 1;
        }
        out[0] = 'e';
        out[1] = exponent < 0 ? '-' : '+';
        writeDigitPair(out + 2, static_cast<std::uint32_t>(std::abs(exponent)));
        return out + 4;
    }
    if (exponent < 0) {
        return out + at + count;
    }
    if (count <= exponent + 1) {
        return out + exponent + 1;
    }
    // The digits before the point moved back one place, a byte at a time: each load then
    // comes from one store. The empty asm keeps the compiler from making the loop a call of
    // memmove, which copies in wide loads that wait for those stores.
    for (int i = 0; i <= exponent; ++i) {
        out[i] = out[i + 1];
        asm("" ::: "memory");
    }
    out[exponent + 1] = '.';
    return out + count + 1;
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
    // Written for every cell of a batch's output, so the buffer is small and not cleared first.
    char buffer[kShortestNumberMaxChars];
    out.append(buffer, writeShortestNumber(buffer, value));
}

char* writeShortestNumber(char* first, double value)
{
    requireFinite(value);
    if (char* end = writeShortestFast(first, value)) {
        return end;
    }
    return std::to_chars(first, first + kShortestNumberMaxChars, value).ptr;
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
