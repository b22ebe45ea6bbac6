// The three written number forms and the reading of a typed energy, as tables of cases.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

struct WriteCase {
    double value;
    const char* text;
};

void expectWritten(const std::vector<WriteCase>& cases, std::string (*form)(double))
{
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(form(c.value), c.text);
    }
}

TEST(FormatScientific, CaseTable)
{
    expectWritten(
        {
            {0.001, "1.000E-03"},
            {10000, "1.000E+04"},
            {176.5, "1.765E+02"},
            {1.2344, "1.234E+00"},
            {1.2345, "1.235E+00"},  // the double lies below 1.2345; its 15-digit decimal does not
            {1.0005, "1.001E+00"},
            {9.99951, "1.000E+01"},  // the carry moves the exponent
            {0.00099996, "1.000E-03"},
            {0.0009999, "9.999E-04"},
            {123456789, "1.235E+08"},
            {-0.5, "-5.000E-01"},
            {0, "0.000E+00"},
            {-0.0, "0.000E+00"},
            {1e-100, "1.000E-100"},
            {std::numeric_limits<double>::max(), "1.798E+308"},
            {std::numeric_limits<double>::denorm_min(), "4.941E-324"},
        },
        formatScientific);
}

TEST(FormatDensity, CaseTable)
{
    expectWritten(
        {
            {1, "1.000"},
            {2.699, "2.699"},
            {19.32, "19.320"},
            {22.5, "22.500"},
            {0.001205, "0.001205"},
            {0.00120479, "0.001205"},
            {0.0012345, "0.001235"},  // just below the half as a double, at it as a decimal
            {0.000166322, "0.000166"},
            {0.000083748, "0.000084"},
            {0.0000005, "0.000001"},
            {0.0000004, "0.000"},
            {1234.56789, "1234.56789"},
            {0, "0.000"},
            {0.9999996, "1.000"},  // the carry reaches the integer part
            {999.9999996, "1000.000"},
            {-2.5, "-2.500"},
            {-0.0000004, "0.000"},
            {1e20, "100000000000000000000.000"},
        },
        formatDensity);
}

TEST(PlainNumberText, CaseTable)
{
    expectWritten(
        {
            {1, "1"},
            {10, "10"},
            {2.699, "2.699"},
            {19.32, "19.32"},
            {0.001205, "0.001205"},
            {0.00120479, "0.00120479"},
            {0.000166322, "0.000166322"},
            {0.0001, "0.0001"},
            {0.000083748, "8.3748E-05"},
            {0.1 + 0.2, "0.3"},
            {1.0 / 3.0, "0.333333333333333"},
            {123456789012345, "123456789012345"},
            {1e15, "1E+15"},
            {-2.5, "-2.5"},
            {0, "0"},
            {1.5e15, "1.5E+15"},
            {1e-100, "1E-100"},
            {100000, "100000"},
        },
        plainNumberText);
}

TEST(ParseLeadingNumber, CaseTable)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const std::vector<Case> cases{
        {"1.000E-03", 0.001},
        {"10000", 10000},
        {"1 0 0", 100},
        {"100 MeV", 100},
        {"1E5MeV", 100000},
        {"1,5", 1},
        {"1.2.3", 1.2},
        {"5.", 5},
        {"-.5", -0.5},
        {"+5", 5},
        {"1e", 1},
        {"1e+", 1},
        {"", 0},
        {"abc", 0},
        {".", 0},
        {"inf", 0},
        {"nan", 0},
        {"infinity", 0},
        {"0x10", 0},
        {"&H64", 100},
        {"&HFFFF", -1},
        {"&h7fff", 32767},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H100000000", std::nullopt},
        {"&O17", 15},
        {"&o", 0},
        {"&H", 0},
        {"&", 0},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1e-400", 0},
        {"1e-310", 1e-310},
        {"\t1\n2 ", 12},
        {"1\r2", 1},  // a carriage return is not removed
        {"1\xC2\xA0"
         "2",
         1},                  // nor a non-breaking space
        {"\xEF\xBC\x91", 0},  // a full-width digit is no digit
        {"1e99999999999999999999999", std::nullopt},
        {"0e99999999999999999999999", 0},
        {"1.7976931348623157E+308", std::numeric_limits<double>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        const std::optional<double> value = parseLeadingNumber(c.text);
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.value);
        }
    }
}

TEST(ParseLeadingNumber, ReadsBackTheScientificForm)
{
    // A row's energy shown in the value field and entered again reads as the value shown.
    for (const double value : {0.001, 0.0125, 1.2345, 176.5, 9.99951, 10000.0, 3.3333e-7}) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        const std::string text = formatScientific(value);
        const std::optional<double> read = parseLeadingNumber(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(formatScientific(*read), text);
        EXPECT_NEAR(*read, value, std::fabs(value) * 5e-4);
    }
}

// A decimal comma, as some users' locales have.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

void expectFullStops()
{
    EXPECT_EQ(formatScientific(0.5), "5.000E-01");
    EXPECT_EQ(formatDensity(0.5), "0.500");
    EXPECT_EQ(plainNumberText(0.5), "0.5");
    EXPECT_EQ(shortestNumberText(0.111894), "0.111894");
    EXPECT_EQ(shortestFixedText(0.5), "0.5");
    EXPECT_EQ(significantText(0.1118943, 6), "0.111894");
    EXPECT_EQ(decimalsText(0.539384, 5), "0.53938");
    EXPECT_EQ(parseLeadingNumber("0,5"), 0.0);
    EXPECT_EQ(parseLeadingNumber("0.5"), 0.5);
}

TEST(NumberText, IgnoresTheGlobalLocale)
{
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    expectFullStops();
    std::locale::global(previous);
}

TEST(NumberText, IgnoresTheCLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    }
    expectFullStops();
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, TheOtherFormsAsCases)
{
    struct Case {
        std::string written;
        const char* text;
    };
    const Case cases[] = {
        {shortestNumberText(0.1 + 0.2), "0.30000000000000004"},
        {shortestNumberText(1e-7), "1e-07"},
        {shortestNumberText(150), "150"},
        {shortestFixedText(1e-6), "0.000001"},
        {shortestFixedText(2), "2"},
        {shortestFixedText(1e21), "1000000000000000000000"},
        {significantText(4000, 4), "4000"},
        {significantText(74.0398, 4), "74.04"},
        {significantText(1.5e-7, 6), "1.5e-07"},
        {decimalsText(-0.001, 2, true), "-0.00"},
        {decimalsText(1.5, 2, true), "+1.50"},
        {decimalsText(3, 0), "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.written, c.text);
    }
}

// The shortest text is what csv and json promise, byte for byte as the standard library's
// shortest round trip writes it; Vorn writes most numbers by its own faster method and must
// agree on every double, whichever method wrote it.
std::string standardShortest(double value)
{
    char buffer[64];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

void expectStandardShortest(double value)
{
    const std::string expected = standardShortest(value);
    ASSERT_EQ(shortestNumberText(value), expected)
        << "bits 0x" << std::hex << std::bit_cast<std::uint64_t>(value);
    char buffer[kShortestNumberMaxChars];
    ASSERT_EQ(std::string(buffer, writeShortestNumber(buffer, value)), expected);
}

double nearestDouble(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TEST(ShortestNumberText, WritesTheStandardShortestTextOfEveryKindOfDouble)
{
    std::mt19937_64 random(20);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto signed_ = [&](double magnitude) { return random() & 1 ? -magnitude : magnitude; };
    using Draw = std::function<double()>;
    const std::pair<const char*, Draw> kinds[] = {
        {"any bit pattern", [&] { return std::bit_cast<double>(random()); }},
        {"log-uniform over 1e-12 to 1e17",
         [&] { return signed_(std::pow(10.0, uniform(-12, 17))); }},
        {"subnormal",
         [&] { return signed_(std::bit_cast<double>(random() & ((std::uint64_t{1} << 52) - 1))); }},
        {"integer", [&] { return signed_(static_cast<double>(random() >> (random() % 64))); }},
        // Exact binary fractions: their decimals end in 5, and some lie half-way between the
        // two nearest shortest candidates.
        {"binary fraction",
         [&] {
             return signed_(
                 std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 70)));
         }},
        // The doubles nearest short decimals, as typed energies and table values are.
        {"short decimal",
         [&] {
             const std::string text =
                 std::to_string(random() % 100000000000000000 >> (random() % 57)) + "e" +
                 std::to_string(static_cast<int>(random() % 40) - 25);
             return signed_(nearestDouble(text));
         }},
    };
    for (const auto& [name, draw] : kinds) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 200000; ++i) {
            const double value = draw();
            if (std::isfinite(value)) {
                expectStandardShortest(value);
            }
        }
    }
    // Powers of ten and of two and their neighbours, the extremes, and the zeros.
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> edges = {0.0,
                                 -0.0,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::denorm_min(),
                                 1e-10,
                                 1e15,
                                 9007199254740992.0,
                                 8.0000152587890625};
    for (int e = -324; e <= 308; ++e) {
        edges.push_back(nearestDouble("1e" + std::to_string(e)));
    }
    for (int e = -1074; e <= 1023; ++e) {
        edges.push_back(std::ldexp(1.0, e));
    }
    for (const double edge : std::vector<double>(edges)) {
        edges.push_back(std::nextafter(edge, inf));
        edges.push_back(std::nextafter(edge, -inf));
    }
    for (const double edge : edges) {
        if (std::isfinite(edge)) {
            expectStandardShortest(edge);
            expectStandardShortest(-edge);
        }
    }
}

// The last guard: an infinity or a not-a-number is never written as if it were a number
// (formatScientific used to write "inf" read as digits, to_chars "inf" into JSON).
TEST(NumberText, EveryWriterRefusesAValueThatIsNotFinite)
{
    using Writer = std::string (*)(double);
    const std::pair<const char*, Writer> writers[] = {
        {"formatScientific", formatScientific},
        {"formatDensity", formatDensity},
        {"plainNumberText", plainNumberText},
        {"shortestNumberText", shortestNumberText},
        {"shortestFixedText", shortestFixedText},
        {"significantText", [](double v) { return significantText(v, 4); }},
        {"decimalsText", [](double v) { return decimalsText(v, 2, true); }},
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [name, writer] : writers) {
        for (const double value : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
            SCOPED_TRACE(testing::Message() << name << " of " << value);
            EXPECT_THROW(writer(value), NonFiniteNumberError);
        }
    }
    std::string out = "[";
    EXPECT_THROW(appendShortestNumber(out, inf), NonFiniteNumberError);
    EXPECT_EQ(out, "[");
}

}  // namespace
}  // namespace vorn
