// The real vorn-calc as a process: standard input through a pipe, exit statuses, nothing on
// standard output from a refused run, and the data folder found from where it runs.
#include "cli/run_program.h"
#include "data/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorn {
namespace {

const std::filesystem::path kProgram = VORN_CALC_PROGRAM;
const std::filesystem::path kData = std::filesystem::path(VORN_FIXTURES_DIR) / "vorn-data";

using test::Finished;

Finished runProgram(const std::vector<std::string>& arguments, const std::string& input,
                    const std::filesystem::path& folder)
{
    return test::runProgram(kProgram, arguments, {input, {}, {}}, folder);
}

TEST(Program, RunsABatchFromAPipeAndRefusesABadOneWithoutWritingAnything)
{
    test::TempFolder here;
    const std::string data = kData.string();
    const Finished good = runProgram({"--data", data, "range", "testium", "-", "--format", "csv"},
                                     "1\n10\n100\n", here.path());
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.out.find("\nenergy [MeV],csda_range [g/cm2],projected_range [g/cm2]\n1,"),
              std::string::npos);
    EXPECT_EQ(std::count(good.out.begin(), good.out.end(), '\n'), 9 + 3);

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        int status;
    };
    const Case cases[] = {
        // A value that cannot be read is a usage error, from standard input as from an argument.
        {"bad third line", {"--data", data, "range", "testium", "-"}, "1\n10\nten\n", 2},
        // --data adds to the data folder: a bundled name would be found.
        {"unknown material", {"--data", data, "range", "unobtainium", "10"}, "", 1},
        {"usage error", {"--data", data, "range"}, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished refused = runProgram(c.arguments, c.input, here.path());
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err.rfind("vorn-calc: ", 0), 0u) << refused.err;
    }
    const Finished bad = runProgram(cases[0].arguments, cases[0].input, here.path());
    EXPECT_EQ(bad.err.rfind("vorn-calc: standard input, line 3: ten: not a number", 0), 0u);
}

TEST(Program, RefusesAnIonTableRatherThanComputingWithItAsAProtons)
{
    // vorn-tables --ion writes tables in MeV per nucleon; ranges, layers and dose here are a
    // proton's, so such a table is refused by name instead of being read in MeV.
    test::TempFolder here;
    const Finished written = test::runProgram(
        VORN_TABLES_PROGRAM,
        {"--ion", "He", "--formula", "H2O", "--density", "1", "--name", "Ion Water", "--out", "."},
        {}, here.path());
    ASSERT_EQ(written.status, 0) << written.err;
    const Finished refused = runProgram(
        {"--data", here.path().string(), "range", "ion water", "10MeV"}, "", here.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("line 1: a table for 4He (energies in MeV per nucleon)"),
              std::string::npos)
        << refused.err;
}

TEST(Program, FindsTheDataFolderInTheWorkingDirectoryThenBesideItself)
{
    test::TempFolder here;
    // Nothing here: the tables written beside the program by the build serve.
    const Finished beside = runProgram({"range", "water, liquid", "150"}, "", here.path());
    if (!std::filesystem::exists(kProgram.parent_path() / "vorn-data")) {
        GTEST_SKIP() << "no bundled tables beside " << kProgram;
    }
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out.rfind("Water, Liquid, 1 g/cm3 (Water, Liquid.kem)\n", 0), 0u);
    // A vorn-data in the working directory comes first.
    std::filesystem::create_directory(here.path() / "vorn-data");
    std::filesystem::copy_file(kData / "Testium.ke", here.path() / "vorn-data" / "Testium.ke");
    const Finished local = runProgram({"materials", "--format", "tsv"}, "", here.path());
    EXPECT_EQ(local.status, 0) << local.err;
    EXPECT_NE(local.out.find("\nTestium.ke\tTESTIUM\t2.699\n"), std::string::npos) << local.out;
    EXPECT_EQ(local.out.find("Water"), std::string::npos);
}

// A folder of the search path that cannot be listed is a refusal naming it and the system's
// reason, never an empty list; so is a folder vorn-tables is to compare with. No privileges
// needed: a file where the user's folder should be, and a loop of symbolic links.
TEST(Program, AFolderThatCannotBeListedIsRefused)
{
    const std::filesystem::path tables = VORN_TABLES_PROGRAM;
    struct Case {
        const char* what;
        const char* reason;
    };
    const Case cases[] = {{"a file", "Not a directory"},
                          {"a loop of links", "Too many levels of symbolic links"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder home;
        const std::filesystem::path user = home.path() / "vorn" / "vorn-data";
        std::filesystem::create_directories(user.parent_path());
        if (std::string(c.reason) == "Not a directory") {
            test::writeBytes(user, "not a folder\n");
        } else {
            std::filesystem::create_symlink("vorn-data", user);
        }
        const std::string said =
            "user folder " + user.string() + ": the folder cannot be listed (" + c.reason + ")";
        const test::Streams streams{"", {}, {}, {"XDG_DATA_HOME=" + home.path().string()}};
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"materials"},
              std::vector<std::string>{"range", "testium", "150"}}) {
            const Finished run =
                test::runProgram(kProgram, arguments, streams, kData.parent_path());
            EXPECT_EQ(run.status, 1) << arguments[0];
            EXPECT_EQ(run.out, "") << arguments[0];
            EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        }
        if (std::string(c.reason) != "Not a directory") {
            const Finished compare =
                test::runProgram(tables, {"--compare", user.string()}, {}, home.path());
            EXPECT_EQ(compare.status, 1);
            EXPECT_EQ(compare.err, "vorn-tables: " + user.string() +
                                       ": the folder cannot be listed (" + c.reason + ")\n");
        }
    }
}

// Under a file-size limit (ulimit -f) a write that passes it fails with "File too large":
// both programs say so and exit 1 instead of being ended by SIGXFSZ without a word.
TEST(Program, AFileSizeLimitIsAWriteErrorNotAnEnd)
{
    const std::filesystem::path tables = VORN_TABLES_PROGRAM;
    test::TempFolder out;
    // The shell sets the limit and runs the program with the signal's default action.
    const auto limited = [](std::vector<std::string> command) {
        command.insert(command.begin(), {"-c", "ulimit -f 2 && exec \"$0\" \"$@\""});
        return command;
    };
    const Finished calc = test::runProgram(
        "/bin/sh", limited({kProgram.string(), "table", "testium", "--format", "csv"}), {},
        kData.parent_path());
    EXPECT_EQ(calc.status, 1);
    EXPECT_NE(calc.err.find("standard output cannot be written (File too large)"),
              std::string::npos)
        << calc.err;
    const Finished made =
        test::runProgram("/bin/sh",
                         limited({tables.string(), "--formula", "H2O", "--density", "1", "--name",
                                  "Wet", "--out", out.path().string()}),
                         {}, out.path());
    EXPECT_EQ(made.status, 1);
    EXPECT_NE(made.err.find("File too large"), std::string::npos) << made.err;
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Wet.kem"));
}

}  // namespace
}  // namespace vorn
