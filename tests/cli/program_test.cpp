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

}  // namespace
}  // namespace vorn
