// Hostile material files on disk: holes that never end a line, and rows of a million
// characters, read through the path versions so that lines cross the reader's blocks.
#include "data/material_fixture.h"
#include "data/material_table.h"
#include "data/material_writer.h"
#include "data/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kGigabyte = std::uintmax_t{1} << 30;

// What a refusal may cost at most: the longest line kept, and a block of the reader either
// side of it.
constexpr long long kMostBytesForARefusal = static_cast<long long>(kMaxLineBytes) + (1 << 16);

struct HoleCase {
    const char* what;
    int linesBeforeHole;  // whole lines of a valid table, then zero bytes to 1 GB
    int refusedLine;
};

// A sparse gigabyte reads as NUL bytes and holds no line end: the line the hole starts in never
// ends. The reader must give up at its longest line, skipped lines included, not read on to
// the end of the gigabyte.
TEST(HostileFiles, HoleThatNeverEndsALineIsRefusedAfterTheLongestLine)
{
    if (test::bytesReadSoFar() < 0) {
        GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    }
    const HoleCase cases[] = {
        {"from the first byte (line 1, skipped unseen)", 0, 1},
        {"in the density line", 2, 3},
        {"in a heading (skipped unseen)", 4, 5},
        {"in the last row", 137, 138},
    };
    test::TempFolder folder;
    const std::string text = test::validText();
    for (const HoleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder.path() / "Hole.ke";
        test::writeBytes(path, test::firstLines(text, c.linesBeforeHole));
        fs::resize_file(path, kGigabyte);
        MaterialTable table;
        table.setMaterialName("Before");
        const long long before = test::bytesReadSoFar();
        try {
            loadTableValues(path, table);
            ADD_FAILURE() << "loaded";
        } catch (const MaterialFileError& error) {
            EXPECT_EQ(error.file(), "Hole.ke");
            EXPECT_EQ(error.line(), c.refusedLine) << error.what();
            EXPECT_NE(error.problem().find("longer than"), std::string::npos) << error.what();
        }
        const long long read = test::bytesReadSoFar() - before;
        EXPECT_LE(read, kMostBytesForARefusal) << "bytes read of a 1 GB file";
        EXPECT_EQ(table.materialName(), "Before");
        fs::remove(path);
    }
}

struct WideRowCase {
    const char* what;
    std::string row;  // line 7, a million characters or more
    int refusedLine;  // 0: the file loads
    const char* problem;
};

TEST(HostileFiles, RowOfAMillionCharactersLoadsOrIsRefusedByTheReadersRules)
{
    constexpr std::size_t kMillion = 1'000'000;
    const std::string text = test::validText();
    const std::string row7 = test::lineOf(text, 7);
    const std::string rest = row7.substr(row7.find(' '));  // the six numbers after the energy
    std::string fields;
    while (fields.size() < kMillion) {
        fields += "1 ";
    }
    const WideRowCase cases[] = {
        // 0.001 with a million zeros after it is still exactly 0.001.
        {"a million trailing zeros", "0.001" + std::string(kMillion, '0') + rest, 0, nullptr},
        {"a number of a million digits", "1" + std::string(kMillion, '0') + rest, 7,
         "is too large for a number"},
        {"a field of a million letters", std::string(kMillion, 'x') + rest, 7, "is not a number"},
        {"half a million numbers", fields, 7, "500000 numbers where 7 are expected"},
    };
    test::TempFolder folder;
    const fs::path path = folder.path() / "Wide.ke";
    for (const WideRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.row.size(), kMillion);
        test::writeBytes(path, test::withLine(text, 7, c.row));
        MaterialTable table;
        table.setMaterialName("Before");
        try {
            const double density = loadTableValues(path, table);
            loadCheckedRowTexts(path, table);
            EXPECT_EQ(c.refusedLine, 0) << "loaded";
            EXPECT_EQ(density, 2.699);
            EXPECT_EQ(table.energy(1), 0.001);
            EXPECT_EQ(table.rowText(1), c.row.substr(0, kRowTextLength));
        } catch (const MaterialFileError& error) {
            EXPECT_EQ(error.line(), c.refusedLine) << error.what();
            EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.what();
            // The message quotes at most the start of the field, never the whole row.
            EXPECT_LT(std::string(error.what()).size(), 200u);
            EXPECT_EQ(table.materialName(), "Before");
        }
    }
}

}  // namespace
}  // namespace vorn
