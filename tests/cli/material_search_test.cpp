// vorn-calc finds materials along the search path: --data folders first and added, not in
// place of the data folder; the user's folder; a namesake named with its folder.
#include "cli/calc_command.h"

#include "data/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorn {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VORN_FIXTURES_DIR) / "vorn-data";

TEST(MaterialSearch, DataFoldersAddToTheSearchPathAndNamesakesAreNamed)
{
    test::TempFolder root;
    const fs::path user = root.path() / "user";
    const fs::path given = root.path() / "given";
    fs::create_directories(user);
    fs::create_directories(given);
    fs::copy_file(kData / "Testium.ke", user / "Testium.ke");
    fs::copy_file(kData / "Testmix.kem", given / "Own mix.kem");
    CalcEnvironment environment;
    environment.dataFolderCandidates = {kData};
    environment.userFolder = user;
    environment.readStandardInput = textReader("");

    // The user's Testium hides the bundled one, and both outputs and a warning say so.
    const CalcOutcome mine = runCalc({"range", "testium", "10"}, environment);
    ASSERT_EQ(mine.status, 0) << mine.err;
    EXPECT_EQ(mine.out.rfind("TESTIUM, 2.699 g/cm3 (Testium.ke, user folder)\n", 0), 0u)
        << mine.out;
    EXPECT_EQ(mine.err,
              "vorn-calc: warning: Testium.ke of the user folder is used for 'testium'; "
              "the bundled folder " +
                  kData.string() + " has one too ('bundled:testium' names it)\n");
    const CalcOutcome bundled = runCalc({"range", "bundled:testium", "10"}, environment);
    ASSERT_EQ(bundled.status, 0) << bundled.err;
    EXPECT_EQ(bundled.out.rfind("TESTIUM, 2.699 g/cm3 (Testium.ke)\n", 0), 0u) << bundled.out;
    EXPECT_EQ(bundled.err, "");

    // A given folder comes first and adds to the others: its own table and the data folder's;
    // its mixture has the bundled mixture's name (line 2), so the list marks it.
    const CalcOutcome both = runCalc(
        {"--data", given.string(), "range", "own mix", "10", "--format", "csv"}, environment);
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_NE(both.out.find("\n# folder: given folder " + given.string() + "\n"), std::string::npos)
        << both.out;
    const CalcOutcome listed =
        runCalc({"--data", given.string(), "materials", "--format", "tsv"}, environment);
    ASSERT_EQ(listed.status, 0) << listed.err;
    for (const char* row : {"\nOwn mix.kem [given]\t", "\nTestium.ke [user]\t", "\nTestium.ke\t",
                            "\nTestmix.kem\t"}) {
        EXPECT_NE(listed.out.find(row), std::string::npos) << row << " in\n" << listed.out;
    }
}

}  // namespace
}  // namespace vorn
