// The real vorn-calc as a process: standard input through a pipe, exit statuses, nothing on
// standard output from a refused run, and the data folder found from where it runs.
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

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

std::string contentOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program with arguments in folder, input on standard input.
Finished runProgram(const std::vector<std::string>& arguments, const std::string& input,
                    const std::filesystem::path& folder)
{
    test::TempFolder scratch;
    const std::filesystem::path in = scratch.path() / "in";
    const std::filesystem::path out = scratch.path() / "out";
    const std::filesystem::path err = scratch.path() / "err";
    test::writeBytes(in, input);
    const pid_t pid = fork();
    if (pid == 0) {
        const int inFd = open(in.c_str(), O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (inFd < 0 || outFd < 0 || errFd < 0 || chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        std::vector<char*> argv;
        std::string program = kProgram.string();
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentOf(out), contentOf(err)};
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
        {"bad third line", {"--data", data, "range", "testium", "-"}, "1\n10\nten\n", 1},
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
