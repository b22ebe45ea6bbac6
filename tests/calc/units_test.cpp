// Units and the quantity parser: what is read, what every unit means, what is refused.
#include "calc/units.h"
#include "calc/value_lines.h"
#include "text/input_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <clocale>
#include <locale>

namespace vorn {
namespace {

TEST(QuantityParser, ReadsNumbersWithAndWithoutUnits)
{
    struct Case {
        const char* name;
        Quantity quantity;
        const char* text;
        double value;
        const char* unit;
    };
    const Case cases[] = {
        {"plain energy is MeV", Quantity::Energy, "150", 150, "MeV"},
        {"unit after a space", Quantity::Energy, "150 MeV", 150, "MeV"},
        {"unit without a space", Quantity::Energy, "150MeV", 150, "MeV"},
        {"spaces around", Quantity::Energy, "  7.5 keV\t", 7.5, "keV"},
        {"eV after an exponent", Quantity::Energy, "1e3eV", 1000, "eV"},
        {"GeV", Quantity::Energy, "0.25 GeV", 0.25, "GeV"},
        {"sign and exponent", Quantity::Energy, "+1.5E-2 MeV", 0.015, "MeV"},
        {"plain range is g/cm2", Quantity::Range, "2.5", 2.5, "g/cm2"},
        {"millimetres", Quantity::Range, "2.5 mm", 2.5, "mm"},
        {"u for micro", Quantity::Range, "300um", 300, "µm"},
        {"micro sign", Quantity::Range, "300 \xC2\xB5m", 300, "µm"},
        {"Greek mu", Quantity::Range, "300 \xCE\xBCm", 300, "µm"},
        {"metres", Quantity::Range, "0.3 m", 0.3, "m"},
        {"areal", Quantity::Range, "12 mg/cm2", 12, "mg/cm2"},
        {"plain stopping is mass stopping", Quantity::Stopping, "5", 5, "MeV cm2/g"},
        {"mass stopping without spaces", Quantity::Stopping, "5 MeVcm2/g", 5, "MeV cm2/g"},
        {"mass stopping with two spaces", Quantity::Stopping, "5 MeV  cm2/g", 5, "MeV cm2/g"},
        {"keV per micrometre", Quantity::Stopping, "0.5 keV/um", 0.5, "keV/µm"},
        {"MeV per mm", Quantity::Stopping, "3 MeV/mm", 3, "MeV/mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuantityText q = parseQuantity(c.text, c.quantity);
        EXPECT_EQ(q.value, c.value);
        EXPECT_EQ(q.unit->symbol, c.unit);
    }
}

TEST(QuantityParser, RefusesWithTheTextAndTheProblem)
{
    struct Case {
        const char* text;
        Quantity quantity;
        const char* message;
    };
    const Case cases[] = {
        {"12 furlongs", Quantity::Range,
         "12 furlongs: unknown unit 'furlongs'; known: g/cm2, mg/cm2, cm, mm, µm, nm, m"},
        // meV is a unit of its own: it must not be taken for MeV.
        {"150 mev", Quantity::Energy, "150 mev: unknown unit 'mev'; known: MeV, eV, keV, GeV"},
        {"2 mm", Quantity::Energy, "2 mm: unknown unit 'mm'; known: MeV, eV, keV, GeV"},
        {"150 MeV 3", Quantity::Energy,
         "150 MeV 3: unknown unit 'MeV 3'; known: MeV, eV, keV, GeV"},
        {"abc", Quantity::Energy,
         "abc: not a number; an energy is a number and a unit (MeV, eV, keV, GeV)"},
        {"inf", Quantity::Energy,
         "inf: not a number; an energy is a number and a unit (MeV, eV, keV, GeV)"},
        {"nan", Quantity::Range,
         "nan: not a number; a range is a number and a unit (g/cm2, mg/cm2, cm, mm, µm, nm, m)"},
        {"0x10", Quantity::Energy, "0x10: unknown unit 'x10'; known: MeV, eV, keV, GeV"},
        {"1,5", Quantity::Energy,
         "1,5: a comma: the decimal point is a full stop (1.5, not 1,5), and each value stands "
         "alone"},
        {"1,5cm", Quantity::Range,
         "1,5cm: a comma: the decimal point is a full stop (1.5, not 1,5), and each value stands "
         "alone"},
        {"1e999 MeV", Quantity::Energy, "1e999 MeV: the number is too large"},
        // A space inside a symbol splits it into two words, neither of them a unit.
        {"150 M eV", Quantity::Energy, "150 M eV: unknown unit 'M eV'; known: MeV, eV, keV, GeV"},
        {"2 k eV", Quantity::Energy, "2 k eV: unknown unit 'k eV'; known: MeV, eV, keV, GeV"},
        {"15 m m", Quantity::Range,
         "15 m m: unknown unit 'm m'; known: g/cm2, mg/cm2, cm, mm, µm, nm, m"},
        {"3 MeV/ mm", Quantity::Stopping,
         "3 MeV/ mm: unknown unit 'MeV/ mm'; known: MeV cm2/g, MeV/cm, MeV/mm, keV/µm"},
        {"   ", Quantity::Stopping,
         "an empty value where a stopping power is expected (a number and a unit: MeV cm2/g, "
         "MeV/cm, MeV/mm, keV/µm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseQuantity(c.text, c.quantity);
            ADD_FAILURE() << "accepted";
        } catch (const QuantityError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(Units, EveryUnitConvertsFromAndToTheBaseUnit)
{
    struct Case {
        Quantity quantity;
        const char* unit;
        double density;
        double base;
        double value;
    };
    // 1 g/cm2 of a material of density 2 g/cm3 is 0.5 cm thick; 100 MeV cm2/g in it loses
    // 200 MeV/cm, which is 20 MeV/mm or 20 keV/µm.
    const Case cases[] = {
        {Quantity::Energy, "MeV", 0, 150, 150},
        {Quantity::Energy, "eV", 0, 1, 1e6},
        {Quantity::Energy, "keV", 0, 1, 1e3},
        {Quantity::Energy, "GeV", 0, 1, 1e-3},
        {Quantity::Stopping, "MeV cm2/g", 2, 100, 100},
        {Quantity::Stopping, "MeV/cm", 2, 100, 200},
        {Quantity::Stopping, "MeV/mm", 2, 100, 20},
        {Quantity::Stopping, "keV/µm", 2, 100, 20},
        {Quantity::Range, "g/cm2", 2, 1, 1},
        {Quantity::Range, "mg/cm2", 2, 1, 1000},
        {Quantity::Range, "cm", 2, 1, 0.5},
        {Quantity::Range, "mm", 2, 1, 5},
        {Quantity::Range, "µm", 2, 1, 5000},
        {Quantity::Range, "nm", 2, 1, 5e6},
        {Quantity::Range, "m", 2, 1, 0.005},
    };
    std::size_t covered[3] = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const Unit* unit = findUnit(c.quantity, c.unit);
        ASSERT_NE(unit, nullptr);
        EXPECT_NEAR(fromBase(c.base, *unit, c.density), c.value, c.value * 1e-15);
        EXPECT_NEAR(toBase(c.value, *unit, c.density), c.base, c.base * 1e-15);
        ++covered[static_cast<int>(c.quantity)];
    }
    // A unit added to the table needs a case here.
    for (const Quantity q : {Quantity::Energy, Quantity::Stopping, Quantity::Range}) {
        EXPECT_EQ(covered[static_cast<int>(q)], unitsOf(q).size());
    }
}

TEST(QuantityParser, WrittenTextReadsBackExactly)
{
    for (const double value : {0.1, 1.0 / 3.0, 6.02214076e23, 4.9406564584124654e-324, 1e-7}) {
        for (const Unit& unit : unitsOf(Quantity::Range)) {
            const QuantityText back = parseQuantity(quantityText(value, unit), Quantity::Range);
            EXPECT_EQ(back.value, value);
            EXPECT_EQ(back.unit, &unit);
        }
    }
}

// A locale with a decimal comma must change neither reading nor writing.
TEST(QuantityParser, IgnoresTheLocale)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* found = nullptr;
    for (const char* name : names) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    }
    if (found == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    std::locale::global(std::locale(found));
    const QuantityText q = parseQuantity("2.5 mm", Quantity::Range);
    const std::string text = quantityText(1234.5, *q.unit);
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(q.value, 2.5);
    EXPECT_EQ(text, "1234.5 mm");
}

TEST(QuantityLines, SkipsBlankAndCommentLinesAndNamesTheBadLine)
{
    const std::vector<QuantityLine> lines =
        readQuantityLines("150\r\n\n  # a comment\r  2 GeV\n\t\n7keV", Quantity::Energy, "in");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].quantity.value, 150);
    EXPECT_EQ(lines[0].line, 1);
    EXPECT_EQ(lines[1].quantity.unit->symbol, "GeV");
    EXPECT_EQ(lines[1].line, 4);
    EXPECT_EQ(lines[2].line, 6);

    try {
        readQuantityLines("150\n200\r\n\n12 furlongs\n300\n", Quantity::Energy, "standard input");
        ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
        EXPECT_EQ(error.line(), 4);
        EXPECT_STREQ(error.what(),
                     "standard input, line 4: 12 furlongs: unknown unit 'furlongs'; known: MeV, "
                     "eV, keV, GeV");
    }
}

// A stream read as it arrives: the same lines and numbers whatever pieces the reads return
// (a CR LF split between two reads is one line end), a byte-order mark skipped, and a failed
// read an error with its reason, never an end.
TEST(QuantityLines, AStreamReadInAnyPiecesGivesTheSameLines)
{
    const std::string text =
        "\xEF\xBB\xBF"
        "150\r\n\r\n# c\r2 GeV\r\n7keV";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, text.size()}) {
        SCOPED_TRACE(piece);
        std::size_t position = 0;
        QuantityLineReader reader(
            [&](char* buffer, std::size_t size) {
                const std::size_t count = std::min({size, piece, text.size() - position});
                text.copy(buffer, count, position);
                position += count;
                return static_cast<long>(count);
            },
            Quantity::Energy, "in");
        std::vector<int> lines;
        while (const std::optional<QuantityLine> value = reader.next()) {
            lines.push_back(value->line);
        }
        EXPECT_EQ(lines, (std::vector<int>{1, 4, 5}));
    }

    int calls = 0;
    QuantityLineReader failing(
        [&](char* buffer, std::size_t) {
            if (calls++ == 0) {
                buffer[0] = '1';
                buffer[1] = '\n';
                return 2L;
            }
            return -static_cast<long>(EIO);
        },
        Quantity::Energy, "standard input");
    EXPECT_TRUE(failing.next().has_value());
    try {
        failing.next();
        ADD_FAILURE() << "a failed read taken for the end";
    } catch (const InputError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::InputOutput);
        EXPECT_STREQ(error.what(),
                     "standard input: cannot be read after line 1 (Input/output error)");
    }
}

// Line ends are looked for eight bytes at a time: every kind of end at every place in a word,
// after lines of 1 to 20 characters (with units, tabs and a comment among them), ends where it
// is and keeps the line numbers.
TEST(QuantityLines, FindsEveryLineEndWhereverItFallsInTheText)
{
    const char* const ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n"};
    std::string text;
    std::vector<double> values;
    std::vector<int> lines;
    int line = 1;
    for (int length = 1; length <= 20; ++length) {
        for (std::size_t e = 0; e < std::size(ends); ++e) {
            // Digits, then from six characters on a unit after a tab.
            const std::string digits(static_cast<std::size_t>(std::min(length, 15)), '7');
            std::string value = digits;
            if (length > 15) {
                value.append("\t").append(static_cast<std::size_t>(length - 16), ' ').append("keV");
            }
            text += value + ends[e];
            values.push_back(std::stod(digits) * (length > 15 ? 1e-3 : 1));
            lines.push_back(line);
            line += e >= 3 ? 2 : 1;  // a blank line, or CR then CR LF
            if (length % 7 == 0) {
                text.append("# ").append(static_cast<std::size_t>(length), '-').append("\n");
                ++line;
            }
        }
    }
    const std::vector<QuantityLine> read = readQuantityLines(text, Quantity::Energy, "in");
    ASSERT_EQ(read.size(), values.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].line, lines[i]);
        EXPECT_EQ(read[i].quantity.value * (read[i].quantity.unit->symbol == "keV" ? 1e-3 : 1),
                  values[i]);
    }
}

}  // namespace
}  // namespace vorn
