// vorn-tables under faults: writing all tables or one computed table on a full disc, over good
// files, through planted links and killed; and vorn-calc refusing an over-large table unread.
#include "data/atomic_file.h"
#include "data/material_table.h"
#include "data/test_files.h"
#include "engine/material.h"
#include "faults/fault_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::ProcessResult;

// Every file of folder by name, with its bytes.
std::map<std::string, std::string> folderContents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::readBytes(entry.path());
    }
    return files;
}

ProcessResult tables(const std::vector<std::string>& arguments, const ProcessOptions& options = {})
{
    std::vector<std::string> all{VORN_TABLES_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test::runProcess(all, options);
}

// The bundled tables' file names in the order vorn-tables writes them.
std::vector<std::string> bundledNames()
{
    ProcessOptions plain;
    plain.preload = false;
    std::istringstream lines(tables({"--list"}, plain).out);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line.substr(0, line.find('\t')));
    }
    return names;
}

// A good run of --out, for comparing with: the files by name.
const std::map<std::string, std::string>& goodTables()
{
    static const std::map<std::string, std::string> files = [] {
        test::TempFolder folder;
        ProcessOptions plain;
        plain.preload = false;
        const ProcessResult result = tables({"--out", folder.path().string()}, plain);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return folderContents(folder.path());
    }();
    return files;
}

// Writing all tables stops at the first that does not fit, and says how many were written, which
// stopped it and why; those written are whole, the rest not there at all. Over a folder of
// good tables, every one stays good.
TEST(TablesFaults, OutOnAFullDiscCountsWhatItWroteAndWhy)
{
    const std::vector<std::string> names = bundledNames();
    const std::map<std::string, std::string>& good = goodTables();
    ASSERT_EQ(good.size(), names.size());
    for (const std::size_t fit : {std::size_t{0}, std::size_t{5}}) {
        SCOPED_TRACE("room for " + std::to_string(fit) + " tables");
        std::size_t room = 0;
        for (std::size_t i = 0; i < fit; ++i) {
            room += good.at(names[i]).size();
        }
        test::TempFolder folder;
        ProcessOptions options;
        // The next table's first 100 bytes fit, the rest not.
        options.environment = {{"VORN_FAULT_TOTAL_BYTES", std::to_string(room + 100)}};
        const ProcessResult result = tables({"--out", folder.path().string()}, options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "vorn-tables: wrote " + std::to_string(fit) + " of " +
                                  std::to_string(names.size()) + " tables into " +
                                  folder.path().string() + "; stopped at " + names[fit] +
                                  ": No space left on device\n");
        EXPECT_EQ(result.out, "");
        const std::map<std::string, std::string> written = folderContents(folder.path());
        EXPECT_EQ(written.size(), fit);
        for (const auto& [name, bytes] : written) {
            EXPECT_TRUE(good.count(name) == 1 && good.at(name) == bytes) << name;
        }
    }
    // Over good tables with no room at all: all stay.
    test::TempFolder folder;
    for (const auto& [name, bytes] : good) {
        test::writeBytes(folder.path() / name, bytes);
    }
    ProcessOptions options;
    options.environment = {{"VORN_FAULT_FILE_BYTES", "4096"}};
    const ProcessResult result = tables({"--out", folder.path().string()}, options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("wrote 0 of"), std::string::npos) << result.err;
    EXPECT_TRUE(folderContents(folder.path()) == good);
}

struct ComputedCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> fault;
    long long fileSizeLimitBytes;
    const char* reason;
};

// One computed table: on a full disc, a failing sync or a file-size limit, over nothing or
// over a good file (--force), the command exits 1 with the file and the reason and the good file
// stays. The message for a folder that cannot be written has the reason too.
TEST(TablesFaults, ComputedTableFailuresSayWhyAndKeepTheOldFile)
{
    const ComputedCase cases[] = {
        {"disc full after 4096 bytes",
         {{"VORN_FAULT_FILE_BYTES", "4096"}},
         -1,
         "No space left on device"},
        {"disc full at once", {{"VORN_FAULT_FILE_BYTES", "0"}}, -1, "No space left on device"},
        {"sync fails", {{"VORN_FAULT_FSYNC", "1"}}, -1, "Input/output error"},
        {"file-size limit", {}, 4096, "File too large"},
    };
    const std::vector<std::string> water{"--formula", "H2O", "--density", "1", "--name", "Wet"};
    for (const ComputedCase& c : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", over a good file" : ""));
            test::TempFolder folder;
            const fs::path path = folder.path() / "Wet.kem";
            const std::string old = "a good table stands here\r\n";
            if (existing) {
                test::writeBytes(path, old);
            }
            std::vector<std::string> arguments = water;
            arguments.insert(arguments.end(), {"--out", folder.path().string(), "--force"});
            ProcessOptions options;
            options.environment = c.fault;
            options.fileSizeLimitBytes = c.fileSizeLimitBytes;
            const ProcessResult result = tables(arguments, options);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err,
                      "vorn-tables: cannot write " + path.string() + ": " + c.reason + "\n");
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(fs::exists(path), existing);
            if (existing) {
                EXPECT_EQ(test::readBytes(path), old);
            }
            EXPECT_EQ(folderContents(folder.path()).size(), existing ? 1u : 0u);
        }
    }
    test::TempFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::string> arguments = water;
    arguments.insert(arguments.end(), {"--out", folder.path().string()});
    const ProcessResult denied = tables(arguments);
    fs::permissions(folder.path(), fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_EQ(denied.exitCode, 1);
        EXPECT_EQ(denied.err, "vorn-tables: cannot write " + (folder.path() / "Wet.kem").string() +
                                  ": Permission denied\n");
    }
}

// A link planted at the table's name: --force replaces the link itself, without --force the
// name is taken as there; the link's target is never written.
TEST(TablesFaults, PlantedLinkAtTheTableIsNotFollowed)
{
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "without --force");
        test::TempFolder folder;
        const fs::path victim = folder.path() / "victim.txt";
        test::writeBytes(victim, "not a table\n");
        const fs::path path = folder.path() / "Wet.kem";
        fs::create_symlink(victim, path);
        std::vector<std::string> arguments{"--formula", "H2O", "--density", "1",
                                           "--name",    "Wet", "--out",     folder.path().string()};
        if (force) {
            arguments.emplace_back("--force");
        }
        const ProcessResult result = tables(arguments);
        EXPECT_EQ(result.exitCode, force ? 0 : 1) << result.err;
        EXPECT_EQ(test::readBytes(victim), "not a table\n");
        EXPECT_EQ(fs::is_symlink(path), !force);
    }
}

// vorn-tables killed at random points while replacing a computed table: the old table or the
// new one, whole, and nothing else that a list would show.
TEST(TablesFaults, KilledWhileReplacingATableLeavesOneWhole)
{
    const char* runsText = std::getenv("VORN_FAULT_KILL_RUNS");
    const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText)) : 25;
    test::TempFolder folder;
    const fs::path path = folder.path() / "Wet.kem";
    const auto arguments = [&](const char* density) {
        return std::vector<std::string>{"--formula", "H2O", "--density", density,
                                        "--name",    "Wet", "--out",     folder.path().string(),
                                        "--force"};
    };
    ProcessOptions plain;
    plain.preload = false;
    ASSERT_EQ(tables(arguments("1.5"), plain).exitCode, 0);
    const std::string dense = test::readBytes(path);
    const ProcessResult timed = tables(arguments("1"), plain);
    ASSERT_EQ(timed.exitCode, 0);
    const std::string light = test::readBytes(path);
    ASSERT_NE(dense, light);
    std::mt19937 random(std::random_device{}());
    std::map<std::string, int> outcomes;
    bool lightNext = false;
    for (int run = 0; run < runs; ++run) {
        plain.killAfter = std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, timed.took.count() * 3 / 2)(random));
        const ProcessResult result = tables(arguments(lightNext ? "1" : "1.5"), plain);
        const std::string now = test::readBytes(path);
        ASSERT_TRUE(now == dense || now == light) << "run " << run << ": a cut-off table";
        ++outcomes[std::string(result.killed ? "killed" : "finished")];
        lightNext = now == dense;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "Wet.kem" || name.rfind(kTemporaryFilePrefix, 0) == 0) << name;
        }
    }
    std::cout << "vorn-tables: " << outcomes["killed"] << " killed, " << outcomes["finished"]
              << " finished, every table whole\n";
}

// A table file far over the size limit is refused by its size: next to none of it is read.
TEST(TablesFaults, OverLargeTableIsRefusedBeforeItIsRead)
{
    if (test::bytesReadSoFar() < 0) {
        GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    }
    test::TempFolder folder;
    const fs::path path = folder.path() / "Huge.ke";
    test::writeBytes(path, "Huge\r\n");
    fs::resize_file(path, std::uintmax_t{1} << 30);
    const long long before = test::bytesReadSoFar();
    try {
        loadMaterialFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const MaterialFileError& error) {
        EXPECT_NE(error.problem().find("larger than 64 MiB"), std::string::npos) << error.what();
    }
    EXPECT_LT(test::bytesReadSoFar() - before, 4096) << "bytes read of a 1 GB file";
}

}  // namespace
}  // namespace vorn
