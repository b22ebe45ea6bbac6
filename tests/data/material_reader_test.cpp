// Reading material table files: what loads, what is refused and with which message, and that
// a refused file leaves the table as it was.
#include "data/material_fixture.h"
#include "data/material_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

using test::firstLines;
using test::lineOf;
using test::validContent;
using test::validText;
using test::withLine;

// The values and texts of two tables are the same.
void expectSameTable(const MaterialTable& a, const MaterialTable& b)
{
    EXPECT_EQ(a.materialName(), b.materialName());
    for (int row = 1; row <= kTableRows; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        ASSERT_EQ(a.energy(row), b.energy(row));
        for (const StoppingKind kind :
             {StoppingKind::Electronic, StoppingKind::Nuclear, StoppingKind::Total}) {
            ASSERT_EQ(a.stopping(kind, row), b.stopping(kind, row));
        }
        ASSERT_EQ(a.ranges(RangeKind::Csda, row), b.ranges(RangeKind::Csda, row));
        ASSERT_EQ(a.ranges(RangeKind::Projected, row), b.ranges(RangeKind::Projected, row));
        ASSERT_EQ(a.rowText(row), b.rowText(row));
    }
}

MaterialTable fullyLoaded(const std::string& text, double* density = nullptr)
{
    MaterialTable table;
    const double d = loadTableValues(text, "test.ke", table);
    loadCheckedRowTexts(text, "test.ke", table);
    if (density != nullptr) {
        *density = d;
    }
    return table;
}

TEST(MaterialReader, LoadsTheWrittenTable)
{
    double density = 0;
    const MaterialTable table = fullyLoaded(validText(), &density);
    const MaterialFileContent content = validContent();
    EXPECT_EQ(density, 2.699);
    EXPECT_EQ(table.materialName(), "TESTIUM");
    EXPECT_EQ(table.energy(1), 0.001);
    EXPECT_EQ(table.energy(kTableRows), 10000);
    // Six nine-character fields and five spaces fill the 59 characters exactly.
    EXPECT_EQ(table.rowText(1), lineOf(validText(), 7).substr(0, 59));
    EXPECT_EQ(table.rowText(1).size(), 59u);
    for (int row = 1; row <= kTableRows; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const auto& written = content.rows[static_cast<std::size_t>(row - 1)];
        // Written with four significant digits, read back to within half a unit of the last.
        const auto near = [](double read, double original) {
            EXPECT_NEAR(read, original, original * 5.0001e-4);
        };
        near(table.energy(row), written[0]);
        near(table.stopping(StoppingKind::Electronic, row), written[1]);
        near(table.stopping(StoppingKind::Nuclear, row), written[2]);
        near(table.stopping(StoppingKind::Total, row), written[3]);
        near(table.ranges(RangeKind::Csda, row), written[4]);
        near(table.ranges(RangeKind::Projected, row), written[5]);
    }
}

TEST(MaterialReader, HeaderReadNeedsOnlyThreeLines)
{
    const MaterialHeader header =
        readMaterialHeader("ignored\r\n  Water, Liquid  \r\n 1\r\n", "w.kem");
    EXPECT_EQ(header.name, "  Water, Liquid  ");
    EXPECT_EQ(header.density, 1.0);
}

TEST(MaterialReader, AcceptsTheLayoutVariants)
{
    const std::string text = validText();
    const MaterialTable reference = fullyLoaded(text);
    struct Case {
        const char* name;
        std::string text;
    };
    std::string lf = text;
    std::string cr = text;
    for (std::size_t i = 0; (i = lf.find("\r\n", i)) != std::string::npos;) {
        lf.erase(i, 1);
    }
    for (std::size_t i = 0; (i = cr.find("\r\n", i)) != std::string::npos;) {
        cr.erase(i + 1, 1);
    }
    std::string mixed = text;
    mixed.replace(mixed.find("\r\n"), 2, "\n");
    std::string crCrLf = text;
    for (std::size_t i = 0; (i = crCrLf.find("\r\n", i)) != std::string::npos; i += 3) {
        crCrLf.insert(i, 1, '\r');
    }
    std::string crEmptyHeading = withLine(text, 5, "");
    for (std::size_t i = 0; (i = crEmptyHeading.find("\r\n", i)) != std::string::npos;) {
        crEmptyHeading.erase(i + 1, 1);
    }
    const std::vector<Case> cases{
        {"LF line ends", lf},
        {"CR line ends", cr},
        {"mixed line ends", mixed},
        {"CR CR LF line ends, a CR LF file converted again", crCrLf},
        // A CR alone still ends a line: an empty heading is an empty line, not a longer end.
        {"CR line ends and an empty heading", crEmptyHeading},
        {"no line end after line 138", text.substr(0, text.size() - 2)},
        {"rubbish after line 138", text + "not a row\r\n1 2 3\r\n\xff\xfe\r\n"},
        {"density with spaces around it", withLine(text, 3, "   2.699   ")},
        {"density in another notation", withLine(text, 3, "+2699e-3")},
        {"density after a tab", withLine(text, 3, "\t2.699\t")},
        {"a UTF-8 byte order mark before line 1", "\xEF\xBB\xBF" + text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double density = 0;
        MaterialTable table;
        ASSERT_NO_THROW(table = fullyLoaded(c.text, &density));
        EXPECT_EQ(density, 2.699);
        expectSameTable(table, reference);
    }
}

TEST(MaterialReader, FieldsMaySitAnywhereOnTheirLine)
{
    // Leading spaces, runs of spaces and single commas change no number; the texts show the
    // line as it stands.
    const std::string text = validText();
    const std::string row = lineOf(text, 7);
    std::string spaced = "  " + row;
    std::string commas = row;
    for (std::size_t i = 0; (i = commas.find(' ', i)) != std::string::npos; i += 2) {
        commas.replace(i, 1, ", ");
    }
    std::string runs = row;
    runs.replace(runs.find(' '), 1, "     ");
    // Tabs alone, and tabs among spaces, as an editor's alignment leaves them.
    std::string tabs = "\t";
    int gap = 0;
    for (const char c : row) {
        tabs += c != ' ' ? std::string(1, c) : ++gap % 2 == 0 ? "\t" : " \t ";
    }
    const MaterialTable reference = fullyLoaded(text);
    for (const std::string& variant : {spaced, commas, runs, tabs, row + " ,"}) {
        SCOPED_TRACE(variant);
        const MaterialTable table = fullyLoaded(withLine(text, 7, variant));
        EXPECT_EQ(table.energy(1), reference.energy(1));
        EXPECT_EQ(table.ranges(RangeKind::Projected, 1), reference.ranges(RangeKind::Projected, 1));
        EXPECT_EQ(table.rowText(1), variant.substr(0, 59));
    }
}

TEST(MaterialReader, RowTextIsTheFirst59CharactersOrTheWholeLine)
{
    const std::string text = validText();
    const std::string row = lineOf(text, 7);  // 69 characters
    ASSERT_EQ(row.size(), 69u);
    const MaterialTable longRows = fullyLoaded(withLine(text, 7, row + "  "));
    EXPECT_EQ(longRows.rowText(1), row.substr(0, 59));

    // A 40-character line is loaded by the second pass alone (it holds no seven numbers).
    MaterialTable table;
    loadRowTexts(withLine(text, 8, std::string(40, 'x')), "t.ke", table);
    EXPECT_EQ(table.rowText(2), std::string(40, 'x'));
    EXPECT_EQ(table.rowText(1), row.substr(0, 59));
}

TEST(MaterialReader, CountsCharactersNotBytesAndReadsWindowsTextAsSuch)
{
    const std::string text = validText();
    // 60 two-byte characters: the text keeps 59 of them, 118 bytes.
    std::string accents;
    for (int i = 0; i < 60; ++i) {
        accents += "\xC3\xA9";
    }
    // A line that is not UTF-8 is Windows-1252, as a Windows editor saves it: 60 Latin-1 bytes
    // are 59 characters too, and the bytes Windows-1252 leaves undefined are U+FFFD.
    const std::string latin1(60, '\xE9');
    MaterialTable table;
    loadRowTexts(
        withLine(withLine(withLine(text, 7, accents), 8, "ok\xFFok\xE2\x82\x81"), 9, latin1),
        "t.ke", table);
    EXPECT_EQ(table.rowText(1), accents.substr(0, 118));
    EXPECT_EQ(table.rowText(2), "ok\xC3\xBFok\xC3\xA2\xE2\x80\x9A\xEF\xBF\xBD");
    EXPECT_EQ(table.rowText(3), accents.substr(0, 118));

    const std::vector<std::pair<std::string, std::string>> names{
        {std::string("Bad\xC0\xAF name\0!", 12), "Bad\xC3\x80\xC2\xAF name\xEF\xBF\xBD!"},
        {"L\xE9g\xE8re \x96 \x80", "L\xC3\xA9g\xC3\xA8re \xE2\x80\x93 \xE2\x82\xAC"},
        {std::string("UTF-8 \xC3\xA9\0", 9), "UTF-8 \xC3\xA9\xEF\xBF\xBD"},
    };
    for (const auto& [line, name] : names) {
        const std::string file = withLine(text, 2, line);
        EXPECT_EQ(readMaterialHeader(file, "t.ke").name, name);
        EXPECT_EQ(fullyLoaded(file).materialName(), name);  // the checked pass agrees
    }
}

TEST(MaterialReader, SeventhColumnChangesNoNumber)
{
    const std::string text = validText();
    MaterialFileContent other = validContent();
    for (auto& row : other.rows) {
        row[6] = -123.0;
    }
    const MaterialTable a = fullyLoaded(text);
    const MaterialTable b = fullyLoaded(materialFileText(other));
    // The seventh field lies beyond the 59th character, so even the texts agree.
    expectSameTable(a, b);
}

TEST(MaterialReader, TableNeedNotSpan0001To10000MeV)
{
    MaterialFileContent content = validContent();
    for (auto& row : content.rows) {
        row[0] *= 2;
    }
    const MaterialTable table = fullyLoaded(materialFileText(content));
    EXPECT_EQ(table.energy(1), 0.002);
    EXPECT_EQ(table.energy(kTableRows), 20000);
}

TEST(MaterialReader, LoadReplacesEveryValueOfTheLastMaterial)
{
    MaterialFileContent other = validContent();
    other.name = "OTHERIUM";
    for (auto& row : other.rows) {
        for (std::size_t i = 1; i < 6; ++i) {
            row[i] *= 3;
        }
    }
    MaterialTable table = fullyLoaded(validText());
    const std::string otherText = materialFileText(other);
    loadTableValues(otherText, "o.ke", table);
    loadCheckedRowTexts(otherText, "o.ke", table);
    expectSameTable(table, fullyLoaded(otherText));

    // A header read leaves the table alone.
    EXPECT_EQ(readMaterialHeader(validText(), "t.ke").name, "TESTIUM");
    EXPECT_EQ(table.materialName(), "OTHERIUM");
}

struct RefusalCase {
    const char* name;
    std::string text;
    int line;
    std::string problem;
};

std::vector<RefusalCase> refusalCases()
{
    const std::string text = validText();
    const std::string row57 = lineOf(text, 57);
    const std::string fields6 = row57.substr(0, row57.rfind(' '));
    const std::string row7 = lineOf(text, 7);
    const std::string tail7 = row7.substr(row7.find(' '));  // the six fields after the energy
    // text with the number-th field (1-based) of line replaced by field.
    const auto withField = [&](int line, int number, const std::string& field) {
        std::string row = lineOf(text, line);
        std::size_t first = 0;
        for (int i = 1; i < number; ++i) {
            first = row.find(' ', first) + 1;
        }
        row.replace(first, row.find(' ', first) - first, field);
        return withLine(text, line, row);
    };
    return {
        {"empty file", "", 1, "the file ends before this line, but the name is on line 2"},
        {"ends before the density", firstLines(text, 2), 3,
         "the file ends before this line, but the density is on line 3"},
        {"ends before the rows", firstLines(text, 5), 6,
         "the file ends before this line, but the table's rows are on lines 7 to 138"},
        {"137 lines", firstLines(text, 137), 138,
         "the file ends before this line, but a material table has 132 rows on lines 7 to 138"},
        // Layouts a hand-made file gets wrong: the message says what the line was taken for.
        {"no description line", text.substr(text.find("\r\n") + 2), 3,
         "line 2 holds a number, but line 1 is a description, line 2 the name and line 3 the "
         "density: is line 1 missing?"},
        {"two heading lines", firstLines(text, 5) + text.substr(firstLines(text, 6).size()), 138,
         "after three heading lines; line 6 holds a row: is a heading missing?"},
        {"six numbers", withLine(text, 57, fields6), 57, "6 numbers where 7 are expected"},
        {"eight numbers", withLine(text, 57, row57 + " 1"), 57, "8 numbers where 7 are expected"},
        {"one number", withLine(text, 9, "5"), 9, "1 number where 7 are expected"},
        {"empty row line", withLine(text, 20, "   "), 20,
         "an empty line where a row of 7 numbers is expected"},
        {"word", withField(7, 2, "abc"), 7, "\"abc\" is not a number"},
        {"inf", withField(7, 2, "inf"), 7, "\"inf\" is not a number"},
        {"nan", withField(7, 2, "nan"), 7, "\"nan\" is not a number"},
        {"hexadecimal float", withField(7, 2, "0x1p3"), 7, "\"0x1p3\" is not a number"},
        {"decimal comma", withField(7, 2, "1,5E+01"), 7,
         "8 numbers where 7 are expected; a comma separates two numbers: decimals are written "
         "with a point (2.699, not 2,699)"},
        {"density with a decimal comma", withLine(text, 3, "2,699"), 3,
         "2 numbers where the density, one number, is expected; a comma separates two numbers"},
        {"tab splits a field", withField(7, 2, "1.5\t2"), 7, "8 numbers where 7 are expected"},
        {"UTF-16 text", "\xFF\xFE" + std::string("T\0", 2), 1, "the file is UTF-16 text"},
        {"exponent without digits", withField(7, 2, "1.5E"), 7, "\"1.5E\" is not a number"},
        {"long word is cut", withField(7, 2, std::string(30, 'z')), 7,
         "\"" + std::string(24, 'z') + "...\" is not a number"},
        {"overflow", withField(7, 2, "1.0E+400"), 7, "\"1.0E+400\" is too large for a number"},
        {"two commas", withLine(text, 7, "1.000E-03,," + tail7.substr(1)), 7,
         "a comma without a number before it"},
        {"density and more", withLine(text, 3, "2.699 1"), 3,
         "2 numbers where the density, one number, is expected"},
        {"no density", withLine(text, 3, ""), 3,
         "no number where the density, one number, is expected"},
        {"density not a number", withLine(text, 3, "2,699g"), 3, "\"699g\" is not a number"},
        {"density overflow", withLine(text, 3, "9e999"), 3, "\"9e999\" is too large for a number"},
        // Lengths are areal densities over the density: ranges in cm came out negative.
        {"zero density", withLine(text, 3, "0"), 3, "the density 0 g/cm3 is not above zero"},
        {"negative zero density", withLine(text, 3, "-0.0"), 3,
         "the density 0 g/cm3 is not above zero"},
        {"negative density", withLine(text, 3, "-2.699"), 3,
         "the density -2.699 g/cm3 is not above zero"},
        {"density below the smallest double", withLine(text, 3, "1e-400"), 3,
         "the density 0 g/cm3 is not above zero"},
        {"zero energy", withLine(text, 7, "0.000E+00" + tail7), 7,
         "the energy 0 MeV is not above zero"},
        {"negative energy", withLine(text, 7, "-1.000E-03" + tail7), 7,
         "the energy -0.001 MeV is not above zero"},
        {"zero electronic stopping", withField(8, 2, "0"), 8,
         "the electronic stopping power 0 MeV cm2/g is not above zero"},
        {"negative nuclear stopping", withField(8, 3, "-1.00E-01"), 8,
         "the nuclear stopping power -0.1 MeV cm2/g is not above zero"},
        {"zero total stopping", withField(8, 4, "0.000E+00"), 8,
         "the total stopping power 0 MeV cm2/g is not above zero"},
        {"energy repeated", withLine(text, 8, row7), 8,
         "the energy 0.001 MeV is not above the energy of the row before it (0.001 MeV); "
         "energies must rise from row to row"},
        {"energy falling", withLine(text, 100, lineOf(text, 98)), 100,
         "is not above the energy of the row before it"},
    };
}

TEST(MaterialReader, RefusesBrokenFilesNamingLineAndProblem)
{
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        MaterialTable table;
        try {
            loadTableValues(c.text, "Aluminum.ke", table);
            ADD_FAILURE() << "loaded";
        } catch (const MaterialFileError& error) {
            EXPECT_EQ(error.file(), "Aluminum.ke");
            EXPECT_EQ(error.line(), c.line);
            EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.problem();
            EXPECT_EQ(std::string(error.what()),
                      "Aluminum.ke, line " + std::to_string(c.line) + ": " + error.problem());
        }
    }
}

TEST(MaterialReader, RefusalLeavesTheTableAsItWas)
{
    const std::string good = validText();
    const MaterialTable before = fullyLoaded(good);
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        MaterialTable table = before;
        EXPECT_THROW(loadTableValues(c.text, "x.ke", table), MaterialFileError);
        expectSameTable(table, before);
    }
    // The second pass refuses a file that ends early and keeps the old texts.
    MaterialTable table = before;
    EXPECT_THROW(loadRowTexts(firstLines(good, 137), "x.ke", table), MaterialFileError);
    expectSameTable(table, before);
}

TEST(MaterialReader, HeaderReadRefusesWhatItCannotUse)
{
    const std::string text = validText();
    for (const auto& [name, broken, line] : std::vector<std::tuple<const char*, std::string, int>>{
             {"two lines", firstLines(text, 2), 3},
             {"density word", withLine(text, 3, "dense"), 3},
             {"density pair", withLine(text, 3, "1 2"), 3},
             {"zero density", withLine(text, 3, "0.000"), 3},
             {"negative density", withLine(text, 3, "-1"), 3},
         }) {
        SCOPED_TRACE(name);
        try {
            readMaterialHeader(broken, "h.ke");
            ADD_FAILURE() << "read";
        } catch (const MaterialFileError& error) {
            EXPECT_EQ(error.line(), line);
        }
    }
    // Row lines are not the header read's business.
    EXPECT_NO_THROW(readMaterialHeader(firstLines(text, 3), "h.ke"));
}

TEST(MaterialReader, CheckedSecondPassRefusesAFileThatChanged)
{
    const std::string text = validText();
    MaterialFileContent changedValue = validContent();
    changedValue.rows[49][4] *= 2;  // row 50, line 56: the CSDA range
    MaterialFileContent changedName = validContent();
    changedName.name = "RENAMED";
    const std::vector<std::tuple<const char*, std::string, int>> cases{
        {"a range changed", materialFileText(changedValue), 56},
        {"the name changed", materialFileText(changedName), 2},
        {"a row broken", withLine(text, 80, "1 2 3"), 80},
        {"the file shrank", firstLines(text, 100), 101},
    };
    for (const auto& [name, second, line] : cases) {
        SCOPED_TRACE(name);
        MaterialTable table;
        loadTableValues(text, "c.ke", table);
        const MaterialTable afterFirstPass = table;
        try {
            loadCheckedRowTexts(second, "c.ke", table);
            ADD_FAILURE() << "accepted";
        } catch (const MaterialFileError& error) {
            EXPECT_EQ(error.line(), line) << error.what();
        }
        expectSameTable(table, afterFirstPass);
    }
    // The unchecked pass only takes the texts.
    MaterialTable table;
    loadTableValues(text, "c.ke", table);
    EXPECT_NO_THROW(loadRowTexts(materialFileText(changedValue), "c.ke", table));
}

TEST(MaterialReader, MangledFilesLoadOrAreRefusedNeverWorse)
{
    // Random damage to a valid file: every outcome is a load or a MaterialFileError that
    // leaves the table as it was; nothing else may escape and nothing may crash.
    const std::string good = validText();
    const MaterialTable before = fullyLoaded(good);
    std::mt19937 random(2026);
    const std::string damageBytes = std::string("\r\n ,.eE+-0\xff\xc3\x80") + std::string(1, '\0');
    for (int trial = 0; trial < 3000; ++trial) {
        std::string text = good;
        const int damages = 1 + trial % 4;
        for (int d = 0; d < damages; ++d) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
                case 0:
                    text[at] = damageBytes[random() % damageBytes.size()];
                    break;
                case 1:
                    text.insert(at, 1, damageBytes[random() % damageBytes.size()]);
                    break;
                case 2:
                    text.erase(at, 1 + random() % 8);
                    break;
                default:
                    text.resize(at);
                    break;
            }
            if (text.empty()) {
                break;
            }
        }
        MaterialTable table = before;
        try {
            readMaterialHeader(text, "m.ke");
        } catch (const MaterialFileError&) {
        }
        bool firstPassDone = false;
        try {
            loadTableValues(text, "m.ke", table);
            firstPassDone = true;
            loadCheckedRowTexts(text, "m.ke", table);
        } catch (const MaterialFileError& error) {
            ASSERT_GT(error.line(), 0) << error.what();
            ASSERT_LE(error.line(), 138) << error.what();
            if (!firstPassDone) {
                expectSameTable(table, before);
            }
        }
        if (firstPassDone) {
            for (int row = 2; row <= kTableRows; ++row) {
                ASSERT_GT(table.energy(row), table.energy(row - 1));
                ASSERT_GT(table.stopping(StoppingKind::Nuclear, row), 0);
            }
        }
    }
}

TEST(MaterialReader, LineOfAMillionCharactersIsRead)
{
    const std::string text = validText();
    const std::string row = lineOf(text, 7);
    const std::string wide = row.substr(0, 9) + std::string(1'000'000, ' ') + row.substr(9);
    const MaterialTable table = fullyLoaded(withLine(text, 7, wide));
    EXPECT_EQ(table.energy(1), 0.001);
    EXPECT_EQ(table.rowText(1), wide.substr(0, 59));
}

TEST(MaterialReader, RefusesALineBeyondTheLimitInsteadOfHoldingIt)
{
    const std::string text = validText();
    MaterialTable table;
    try {
        loadTableValues(withLine(text, 2, std::string(kMaxLineBytes + 1, 'n')), "big.ke", table);
        ADD_FAILURE() << "loaded";
    } catch (const MaterialFileError& error) {
        EXPECT_EQ(error.line(), 2);
    }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Line 1 names an ion's projectile; a file without that line is a proton table, and a line 1
// that names no projectile the reader knows is refused there, not read as a proton's.
TEST(MaterialReader, LearnsTheProjectileFromLine1)
{
    const std::string proton = validText();
    EXPECT_EQ(fullyLoaded(proton).projectile().chargeNumber, 1);
    const std::string body = proton.substr(proton.find('\n'));
    const MaterialTable helium = fullyLoaded("Projectile 4He (z 2, A 4); energies in MeV/u" + body);
    EXPECT_EQ(helium.projectile().name, "4He");
    EXPECT_EQ(helium.projectile().massNumber, 4);
    EXPECT_EQ(readMaterialHeader("Projectile O-16; x" + body, "t.ke").projectile.chargeNumber, 8);
    // A file saved by a Windows editor starts with a byte order mark: still the ion's table.
    EXPECT_EQ(fullyLoaded("\xEF\xBB\xBFProjectile 4He (z 2, A 4)" + body).projectile().name, "4He");
    // "Projectile" within the text, or as a word of its own, names nothing.
    EXPECT_EQ(fullyLoaded("Computed for Projectile C" + body).projectile().chargeNumber, 1);
    MaterialTable table;
    try {
        loadTableValues("Projectile Xq (z 9)" + body, "t.ke", table);
        ADD_FAILURE() << "accepted";
    } catch (const MaterialFileError& error) {
        EXPECT_NE(std::string(error.what()).find("line 1"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("'Xq'"), std::string::npos) << error.what();
    }
    EXPECT_EQ(table.materialName(), "");
}

}  // namespace
}  // namespace vorn
