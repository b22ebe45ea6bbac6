// The decimal read shared by the file reader and the energy field: its fast path must give
// the nearest double, and its shape must be the one decimalShapeLength describes.
#include "text/decimal_text.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace vorn {
namespace {

TEST(DecimalText, ShapeCases)
{
    struct Case {
        const char* text;
        std::size_t shape;
        DecimalRead whole;
    };
    for (const Case& c : {
             Case{"1.000E-03", 9, DecimalRead::Number},
             Case{"+2.5e+3", 7, DecimalRead::Number},
             Case{"-.5", 3, DecimalRead::Number},
             Case{"5.", 2, DecimalRead::Number},
             Case{"007", 3, DecimalRead::Number},
             Case{".", 0, DecimalRead::NotANumber},
             Case{"-", 0, DecimalRead::NotANumber},
             Case{"", 0, DecimalRead::NotANumber},
             Case{"1e", 1, DecimalRead::NotANumber},
             Case{"1e+", 1, DecimalRead::NotANumber},
             Case{"1.2.3", 3, DecimalRead::NotANumber},
             Case{"inf", 0, DecimalRead::NotANumber},
             Case{"nan", 0, DecimalRead::NotANumber},
             Case{"0x1p3", 1, DecimalRead::NotANumber},
             Case{"1d5", 1, DecimalRead::NotANumber},
             Case{"1e400", 5, DecimalRead::TooLarge},
             Case{"-1e99999999999", 14, DecimalRead::TooLarge},
             Case{"1e-400", 6, DecimalRead::Number},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimalShapeLength(c.text), c.shape);
        double value = 0;
        EXPECT_EQ(readDecimal(c.text, value), c.whole);
    }
}

TEST(DecimalText, UnderflowReadsAsSignedZero)
{
    double value = 1;
    ASSERT_EQ(readDecimal("-1e-400", value), DecimalRead::Number);
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(std::signbit(value));
    EXPECT_EQ(decimalValue("0.000000000000000000000000000000001e-400"), 0.0);
}

// Random doubles written with 1 to 17 significant digits and in fixed notation read back as
// std::from_chars reads them: the fast path rounds exactly as a correct conversion does.
TEST(DecimalText, AgreesWithFromChars)
{
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::array<char, 512> buffer{};
    for (int i = 0; i < 20000; ++i) {
        const double original = mantissa(random) * std::pow(10.0, std::floor(exponent(random)));
        const int precision = i % 17;
        const auto format = i % 3 == 0 ? std::chars_format::fixed : std::chars_format::scientific;
        const auto end =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), original, format, precision)
                .ptr;
        const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        double value = 0;
        ASSERT_EQ(readDecimal(text, value), DecimalRead::Number) << text;
        ASSERT_EQ(value, expected) << text;
        ASSERT_EQ(decimalValue(text), expected) << text;
    }
}

}  // namespace
}  // namespace vorn
