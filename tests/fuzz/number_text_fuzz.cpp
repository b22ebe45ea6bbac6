// The number texts on arbitrary input: the leading-number reading of arbitrary text, and the
// three written forms of arbitrary doubles, whose scientific form must read back to the value
// shown (four significant digits) and overflow only above the largest double's rounding; the
// shortest texts read back as exactly the double, and the shortest number text is byte for
// byte what std::to_chars writes (also for the same bits moved into the magnitudes Vorn writes
// by its own method); a value that is not finite is refused.
#include "text/decimal_text.h"
#include "text/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

void checkScientificRoundTrip(double x)
{
    const std::string text = vorn::formatScientific(x);
    const std::optional<double> back = vorn::parseLeadingNumber(text);
    // 1.7975E+308 and above round to 1.798E+308, which is beyond the largest double.
    if (std::abs(x) >= 1.7975e308) {
        if (back.has_value()) {
            std::abort();
        }
        return;
    }
    if (!back.has_value()) {
        std::abort();
    }
    if (x == 0) {
        if (*back != 0) {
            std::abort();
        }
        return;
    }
    // Half a unit of the fourth significant digit, plus one spacing of the doubles near x
    // (subnormals have fewer digits than the text shows).
    // The digit's place is the decade of x or of the text, whichever is higher (9.9996E-05
    // is written 1.000E-04; 1.000E-319 reads back as the subnormal just below 1E-319).
    const double exponent = std::floor(std::log10(std::max(std::abs(x), std::abs(*back))));
    const double halfUnit = 0.5 * std::pow(10.0, exponent - 3);
    const double spacing =
        std::nextafter(std::abs(x), std::numeric_limits<double>::infinity()) - std::abs(x);
    if (std::abs(*back - x) > halfUnit * (1 + 1e-9) + 2 * spacing) {
        std::abort();
    }
}

void checkExactRoundTrip(const std::string& text, double x)
{
    double back = 0;
    if (vorn::readDecimal(text, back) != vorn::DecimalRead::Number || back != x) {
        std::abort();
    }
}

void checkStandardShortest(double x)
{
    char expected[64];
    const char* end = std::to_chars(expected, expected + sizeof expected, x).ptr;
    const std::string text = vorn::shortestNumberText(x);
    if (std::string_view(expected, static_cast<std::size_t>(end - expected)) != text) {
        std::abort();
    }
}

// The same sign and fraction with the binary exponent moved into 2^-40 to 2^55, about
// 1e-12 to 4e16: the magnitudes a batch's rows hold, and the edges of those Vorn writes itself.
double withCommonExponent(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t exponent = 1023 - 40 + ((bits >> 52) & 0x7ff) % 96;
    return std::bit_cast<double>((bits & ~(std::uint64_t{0x7ff} << 52)) | (exponent << 52));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)vorn::parseLeadingNumber(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size >= sizeof(double)) {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        if (!std::isfinite(x)) {
            try {
                (void)vorn::shortestNumberText(x);
                std::abort();
            } catch (const vorn::NonFiniteNumberError&) {
            }
        } else {
            checkExactRoundTrip(vorn::shortestNumberText(x), x);
            checkStandardShortest(x);
            checkStandardShortest(withCommonExponent(x));
            checkExactRoundTrip(vorn::shortestFixedText(x), x);
            checkExactRoundTrip(vorn::significantText(x, 17), x);
            checkScientificRoundTrip(x);
            (void)vorn::formatDensity(x);
            // The plain text keeps 15 significant digits: reading it back lands within them,
            // except that the largest doubles round up to 1.79769313486232E+308, beyond them.
            const std::optional<double> plain = vorn::parseLeadingNumber(vorn::plainNumberText(x));
            if (!plain.has_value()) {
                if (std::abs(x) < 1.797693134862315e308) {
                    std::abort();
                }
            } else if (std::abs(*plain - x) >
                       std::abs(x) * 1e-14 + std::numeric_limits<double>::denorm_min()) {
                std::abort();
            }
        }
    }
    return 0;
}
