// Material files on disk: the path versions of the reader, the writer, and the folder listing.
#include "data/data_folder.h"
#include "data/material_fixture.h"
#include "data/material_table.h"
#include "data/material_writer.h"
#include "data/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The names a file list shows, in its order.
std::vector<std::string> listedNames(const fs::path& folder, std::string_view extension)
{
    std::vector<std::string> names;
    for (const MaterialFileEntry& entry : listMaterialFileEntries(folder, extension)) {
        names.push_back(entry.displayName);
    }
    return names;
}

TEST(MaterialFile, WriterWritesTheLayoutWithCrLf)
{
    MaterialFileContent content;
    content.description = "description";
    content.name = " Name ";
    content.densityGPerCm3 = 19.32;
    content.headings = {"h4", "", "h6"};
    content.rows = {{0.001, 176.5, 1.2345, 1e-100, 0, 123456789, 0.98},
                    {10000, 9.99951, -0.5, 1, 2, 3, 4}};
    EXPECT_EQ(materialFileText(content),
              "description\r\n Name \r\n19.32\r\nh4\r\n\r\nh6\r\n"
              "1.000E-03 1.765E+02 1.235E+00 1.000E-100 0.000E+00 1.235E+08 9.800E-01\r\n"
              "1.000E+04 1.000E+01 -5.000E-01 1.000E+00 2.000E+00 3.000E+00 4.000E+00\r\n");

    test::TempFolder folder;
    const fs::path path = folder.path() / "Testium.ke";
    test::writeBytes(path, std::string(20000, 'x'));  // an older, longer file is replaced entirely
    writeMaterialFile(path, test::validContent());
    EXPECT_EQ(test::readBytes(path), test::validText());
}

TEST(MaterialFile, WriterKeepsEveryDigitOfTheDensity)
{
    MaterialFileContent content = test::validContent();
    content.densityGPerCm3 = 0.00120479;
    const std::string text = materialFileText(content);
    EXPECT_EQ(test::lineOf(text, 3), "0.00120479");
    EXPECT_EQ(readMaterialHeader(text, "air.kem").density, 0.00120479);
}

TEST(MaterialFile, WriterRefusesWhatWouldBreakTheLayout)
{
    MaterialFileContent lineEnd = test::validContent();
    lineEnd.name = "two\nlines";
    EXPECT_THROW(materialFileText(lineEnd), std::invalid_argument);
    MaterialFileContent infinite = test::validContent();
    infinite.rows[3][2] = std::numeric_limits<double>::infinity();
    EXPECT_THROW(materialFileText(infinite), std::invalid_argument);
    test::TempFolder folder;
    EXPECT_THROW(
        writeMaterialFile(folder.path() / "no" / "such" / "folder.ke", test::validContent()),
        std::runtime_error);
}

TEST(MaterialFile, PathVersionsReadTheFile)
{
    test::TempFolder folder;
    const fs::path path = folder.path() / "Testium.ke";
    writeMaterialFile(path, test::validContent());
    EXPECT_EQ(readMaterialHeader(path).name, "TESTIUM");
    MaterialTable table;
    EXPECT_EQ(loadTableValues(path, table), 2.699);
    loadCheckedRowTexts(path, table);
    MaterialTable fromText;
    loadTableValues(test::validText(), "Testium.ke", fromText);
    loadRowTexts(test::validText(), "Testium.ke", fromText);
    EXPECT_EQ(table.rowText(132), fromText.rowText(132));
    EXPECT_EQ(table.stopping(StoppingKind::Total, 77), fromText.stopping(StoppingKind::Total, 77));
}

TEST(MaterialFile, LineEndsAcrossTheReadBlocks)
{
    // Line 1 is long enough that its CR ends one 16 KiB read block and its LF starts the
    // next, for every shift of a few bytes around that edge.
    test::TempFolder folder;
    const fs::path path = folder.path() / "Blocks.ke";
    for (std::size_t length = 16380; length <= 16386; ++length) {
        for (const char* lineEnd : {"\r\n", "\r", "\n", "\r\r\n"}) {
            SCOPED_TRACE(testing::Message() << length << " bytes, end " << (lineEnd[0] == '\r'));
            std::string text = test::validText();
            text = std::string(length, 'd') + text.substr(text.find("\r\n"));
            std::string ends;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text.compare(i, 2, "\r\n") == 0) {
                    ends += lineEnd;
                    ++i;
                } else {
                    ends += text[i];
                }
            }
            test::writeBytes(path, ends);
            MaterialTable table;
            ASSERT_NO_THROW(loadTableValues(path, table));
            ASSERT_NO_THROW(loadCheckedRowTexts(path, table));
            EXPECT_EQ(table.materialName(), "TESTIUM");
            EXPECT_EQ(table.energy(132), 10000);
        }
    }
}

// What a load makes of text: the name, density and last row, or the refusal.
template <typename Source>
std::string loadOutcome(const Source& source)
{
    MaterialTable table;
    try {
        const double density = [&] {
            if constexpr (std::is_same_v<Source, fs::path>) {
                const double d = loadTableValues(source, table);
                loadCheckedRowTexts(source, table);
                return d;
            } else {
                const double d = loadTableValues(source, "Edge.ke", table);
                loadCheckedRowTexts(source, "Edge.ke", table);
                return d;
            }
        }();
        return "'" + table.materialName() + "' " + std::to_string(density) + " " +
               std::to_string(table.energy(kTableRows)) + " " + table.rowText(kTableRows);
    } catch (const MaterialFileError& error) {
        return error.what();
    }
}

TEST(MaterialFile, LineEndsOfCrsReadAlikeFromAFileAndFromMemory)
{
    // Line 1 ends in CRs and LFs around the edge of a 16 KiB read block, every shift of it: a
    // CR not followed by LF ends an empty line, CR CR LF is one line end, and the file's reading
    // must be the one of the same text in memory.
    test::TempFolder folder;
    const fs::path path = folder.path() / "Edge.ke";
    std::string rest = test::validText();
    rest = rest.substr(rest.find("\r\n") + 2);  // from line 2
    for (const char* lineEnd : {"\r\r", "\r\r\r\n", "\r\r\n\r\n", "\r\r\r"}) {
        for (std::size_t length = 16380; length <= 16385; ++length) {
            SCOPED_TRACE(testing::Message() << length << " bytes, end of " << std::strlen(lineEnd));
            const std::string text = std::string(length, 'd') + lineEnd + rest;
            test::writeBytes(path, text);
            EXPECT_EQ(loadOutcome(path), loadOutcome(std::string_view(text)));
        }
    }
    // An empty name after CR CR, the second CR the last byte of a block.
    std::string crOnly = rest.substr(rest.find("\r\n") + 2);  // from line 3
    for (std::size_t i = 0; (i = crOnly.find("\r\n", i)) != std::string::npos;) {
        crOnly.erase(i + 1, 1);
    }
    test::writeBytes(path, std::string(16382, 'd') + "\r\r" + crOnly);
    EXPECT_EQ(loadOutcome(path).substr(0, 8), "'' 2.699");
}

TEST(MaterialFile, MissingFileOrFolderIsRefusedByItsName)
{
    test::TempFolder folder;
    MaterialTable table;
    try {
        loadTableValues(folder.path() / "Missing.ke", table);
        ADD_FAILURE() << "loaded";
    } catch (const MaterialFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Missing.ke: the file cannot be opened (No such file or directory)");
        EXPECT_EQ(error.line(), 0);
    }
    fs::create_directory(folder.path() / "Folder.ke");
    EXPECT_THROW(readMaterialHeader(folder.path() / "Folder.ke"), MaterialFileError);
    EXPECT_THROW(loadRowTexts(folder.path() / "Folder.ke", table), MaterialFileError);
}

TEST(MaterialFile, ReadsNoFurtherThanLine138)
{
    if (test::bytesReadSoFar() < 0) {
        GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    }
    test::TempFolder folder;
    const fs::path path = folder.path() / "Huge.ke";
    writeMaterialFile(path, test::validContent());
    // 1 GB, sparse: the table and then zero bytes up to the end.
    fs::resize_file(path, std::uintmax_t{1} << 30);
    MaterialTable table;
    const long long before = test::bytesReadSoFar();
    loadTableValues(path, table);
    loadCheckedRowTexts(path, table);
    readMaterialHeader(path);
    const long long read = test::bytesReadSoFar() - before;
    EXPECT_LT(read, 1 << 20) << "bytes read for three operations on a 1 GB file";
    EXPECT_EQ(table.energy(132), 10000);
}

TEST(MaterialFile, KeptFixtures)
{
    // tests/fixtures/vorn-data is a data folder of two valid files that window tests can use;
    // tests/fixtures/broken holds files that must be refused.
    const fs::path fixtures = VORN_FIXTURES_DIR;
    const fs::path data = fixtures / "vorn-data";
    EXPECT_EQ(listedNames(data, kElementExtension), std::vector<std::string>{"Testium.ke"});
    EXPECT_EQ(listedNames(data, kCompoundExtension), std::vector<std::string>{"Testmix.kem"});
    EXPECT_EQ(test::readBytes(data / "Testium.ke"), test::validText()) << "the writer's output";
    const MaterialHeader mixture = readMaterialHeader(data / "Testmix.kem");
    EXPECT_EQ(mixture.name, "TEST MIXTURE");
    EXPECT_EQ(mixture.density, 0.00120479);
    MaterialTable table;
    loadTableValues(data / "Testmix.kem", table);
    loadCheckedRowTexts(data / "Testmix.kem", table);
    EXPECT_EQ(table.rowText(132).size(), 59u);

    struct Case {
        const char* file;
        const char* message;
    };
    for (const Case& c : {Case{"Short.ke",
                               "Short.ke, line 138: the file ends before this line, "
                               "but a material table has 132 rows on lines 7 to 138"},
                          Case{"SixNumbers.ke",
                               "SixNumbers.ke, line 57: 6 numbers where 7 are "
                               "expected"}}) {
        SCOPED_TRACE(c.file);
        MaterialTable before = table;
        try {
            loadTableValues(fixtures / "broken" / c.file, table);
            ADD_FAILURE() << "loaded";
        } catch (const MaterialFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(table.materialName(), before.materialName());
        EXPECT_EQ(table.energy(57), before.energy(57));
    }
}

TEST(DataFolder, ChoosesTheFirstExistingFolder)
{
    test::TempFolder folder;
    const fs::path empty = folder.path() / "empty";
    const fs::path second = folder.path() / "second";
    const fs::path file = folder.path() / "a-file";
    fs::create_directory(empty);
    fs::create_directory(second);
    test::writeBytes(file, "x");
    EXPECT_EQ(chooseDataFolder({folder.path() / "none", file, empty, second}), empty);
    EXPECT_EQ(chooseDataFolder({folder.path() / "none", second}), second);
    EXPECT_EQ(chooseDataFolder({folder.path() / "none", file, fs::path()}), std::nullopt);
    EXPECT_EQ(chooseDataFolder({}), std::nullopt);
}

TEST(DataFolder, ListsRegularFilesByExtensionRegardlessOfCase)
{
    test::TempFolder folder;
    const fs::path& f = folder.path();
    // Hidden files are left out: a Mac's "._" twin of each file it copies, and ".ke" itself.
    for (const char* name :
         {"Zinc.ke", "aluminum.KE", "Boron.Ke", "Water.kem", "Air.KEM", "notes.txt", "Iron.ke.bak",
          "kem", ".ke", "._Zinc.ke", "._Water.kem"}) {
        test::writeBytes(f / name, "x");
    }
    fs::create_directory(f / "Folder.ke");
    fs::create_symlink(f / "Zinc.ke", f / "Linked.ke");
    fs::create_symlink(f / "gone.ke", f / "Dangling.ke");
    fs::create_symlink(f / "Loop2.ke", f / "Loop1.ke");
    fs::create_symlink(f / "Loop1.ke", f / "Loop2.ke");
    const std::vector<std::string> elements{"aluminum.KE", "Boron.Ke", "Linked.ke", "Zinc.ke"};
    EXPECT_EQ(listedNames(f, kElementExtension), elements);
    EXPECT_EQ(listedNames(f, kCompoundExtension),
              (std::vector<std::string>{"Air.KEM", "Water.kem"}));
    EXPECT_TRUE(listedNames(f / "missing", kElementExtension).empty());
    EXPECT_TRUE(listedNames(f / "notes.txt", kElementExtension).empty());
}

TEST(DataFolder, UsersFolderListedWithTheDataFolderItsFileFirst)
{
    test::TempFolder folder;
    const fs::path user = folder.path() / "user";
    const fs::path data = folder.path() / "data";
    fs::create_directories(user);
    fs::create_directories(data);
    for (const char* name : {"Water.kem", "Mine.kem", "B.kem"}) {
        test::writeBytes(user / name, "x");
    }
    for (const char* name : {"Water.kem", "Air.kem", "c.kem"}) {
        test::writeBytes(data / name, "x");
    }
    const std::vector<MaterialFileEntry> entries = listMaterialFileEntries(
        std::vector<fs::path>{user, data, folder.path() / "missing"}, kCompoundExtension);
    std::vector<fs::path> paths;
    for (const MaterialFileEntry& entry : entries) {
        paths.push_back(entry.path);
    }
    EXPECT_EQ(paths,
              (std::vector<fs::path>{data / "Air.kem", user / "B.kem", data / "c.kem",
                                     user / "Mine.kem", user / "Water.kem", data / "Water.kem"}));
}

TEST(DataFolder, UsersFolderFromTheEnvironment)
{
    struct Case {
        const char* xdgDataHome;
        const char* home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/data/home", "/home/u", fs::path("/data/home/vorn/vorn-data")},
        {nullptr, "/home/u", fs::path("/home/u/.local/share/vorn/vorn-data")},
        {"", "/home/u", fs::path("/home/u/.local/share/vorn/vorn-data")},
        {"relative/data", "/home/u", fs::path("/home/u/.local/share/vorn/vorn-data")},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "relative", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(userDataFolder(c.xdgDataHome, c.home), c.expected)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

TEST(DataFolder, RepairedNamesStillOpenTheirFile)
{
    test::TempFolder folder;
    const std::string rawName = "Caf\xE9.ke";  // Latin-1, not UTF-8
    writeMaterialFile(folder.path() / rawName, test::validContent());
    const std::vector<MaterialFileEntry> entries =
        listMaterialFileEntries(folder.path(), kElementExtension);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].displayName, "Caf\xEF\xBF\xBD.ke");
    EXPECT_EQ(entries[0].path, folder.path() / rawName);
    EXPECT_EQ(readMaterialHeader(entries[0].path).name, "TESTIUM");
}

}  // namespace
}  // namespace vorn
