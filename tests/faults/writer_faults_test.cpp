// The file writers under faults: a full disc at every stage, failing syncs and closes, short
// and interrupted writes, a file-size limit, symbolic links planted at every name, kills at
// random points and many writers at once. Run as programs, under the fault library.
#include "data/atomic_file.h"
#include "data/data_folder.h"
#include "data/test_files.h"
#include "faults/fault_content.h"
#include "faults/fault_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::ProcessResult;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Every name in folder but those given.
std::vector<std::string> otherEntries(const fs::path& folder, const std::set<std::string>& known)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (known.count(name) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What the window's file lists and the material lookup see in folder.
std::vector<std::string> listedNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const std::string_view extension : {kElementExtension, kCompoundExtension}) {
        for (const MaterialFileEntry& entry : listMaterialFileEntries(folder, extension)) {
            names.push_back(entry.path.filename().string());
        }
    }
    return names;
}

ProcessResult runWriter(const fs::path& path, std::uint64_t seed, std::size_t bytes,
                        const ProcessOptions& options = {}, bool keep = false)
{
    std::vector<std::string> arguments{VORN_FAULT_WRITER, path.string(), std::to_string(seed),
                                       std::to_string(bytes)};
    if (keep) {
        arguments.emplace_back("--keep");
    }
    return test::runProcess(arguments, options);
}

// Both ways the writer makes its temporary file: anonymous, and named where the file system
// has no anonymous files.
const Environment kAnonymous{};
const Environment kNamed{{"VORN_FAULT_NO_TMPFILE", "1"}};

struct TemporaryKind {
    const char* what;
    Environment environment;
};
const TemporaryKind kTemporaryKinds[] = {{"anonymous temporary", kAnonymous},
                                         {"named temporary", kNamed}};

Environment with(Environment base, const Environment& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

constexpr std::size_t kFileBytes = 100'000;
constexpr std::uint64_t kOldSeed = 1;
constexpr std::uint64_t kNewSeed = 2;

struct FaultCase {
    const char* what;
    Environment fault;
    long long fileSizeLimitBytes;
    const char* reason;  // the system's words in the message
};

// Each fault at every stage of a write, into a new file and over a good one: the writer exits 1
// naming the file and the reason, the old file is as it was (or there is none), and nothing
// else is left in the folder.
TEST(WriterFaults, EveryFailureLeavesTheOldFileAndSaysWhy)
{
    const FaultCase cases[] = {
        {"disc full at once", {{"VORN_FAULT_FILE_BYTES", "0"}}, -1, "No space left on device"},
        {"disc full after 1 byte", {{"VORN_FAULT_FILE_BYTES", "1"}}, -1, "No space left on device"},
        {"disc full after 4096 bytes",
         {{"VORN_FAULT_FILE_BYTES", "4096"}},
         -1,
         "No space left on device"},
        {"disc full one byte short",
         {{"VORN_FAULT_FILE_BYTES", std::to_string(kFileBytes - 1)}},
         -1,
         "No space left on device"},
        {"disc full with short, interrupted writes",
         {{"VORN_FAULT_FILE_BYTES", "5000"}, {"VORN_FAULT_SHORT_WRITES", "333"}},
         -1,
         "No space left on device"},
        {"sync fails", {{"VORN_FAULT_FSYNC", "1"}}, -1, "Input/output error"},
        {"close fails", {{"VORN_FAULT_CLOSE", "1"}}, -1, "Input/output error"},
        {"file-size limit 4096 bytes", {}, 4096, "File too large"},
    };
    int runs = 0;
    for (const TemporaryKind& kind : kTemporaryKinds) {
        for (const FaultCase& c : cases) {
            for (const bool existing : {false, true}) {
                SCOPED_TRACE(std::string(kind.what) + ", " + c.what +
                             (existing ? ", over a good file" : ", new file"));
                test::TempFolder folder;
                const fs::path path = folder.path() / "Table.ke";
                const std::string old = test::seededContent(kOldSeed, kFileBytes);
                if (existing) {
                    test::writeBytes(path, old);
                }
                ProcessOptions options;
                options.environment = with(kind.environment, c.fault);
                options.fileSizeLimitBytes = c.fileSizeLimitBytes;
                const ProcessResult result = runWriter(path, kNewSeed, kFileBytes, options);
                ++runs;
                EXPECT_EQ(result.exitCode, 1) << result.err;
                EXPECT_NE(result.err.find(path.string() + ": " + c.reason), std::string::npos)
                    << result.err;
                EXPECT_EQ(fs::exists(path), existing);
                if (existing) {
                    EXPECT_TRUE(test::readBytes(path) == old) << "the old file changed";
                }
                EXPECT_EQ(otherEntries(folder.path(), {"Table.ke"}), std::vector<std::string>{});
            }
        }
    }
    EXPECT_EQ(runs, 32);
}

// Writes cut into pieces of 7 bytes, every other one interrupted first: all of it arrives.
TEST(WriterFaults, ShortAndInterruptedWritesStillWriteEverything)
{
    for (const TemporaryKind& kind : kTemporaryKinds) {
        SCOPED_TRACE(kind.what);
        test::TempFolder folder;
        const fs::path path = folder.path() / "Table.ke";
        test::writeBytes(path, test::seededContent(kOldSeed, 5000));
        ProcessOptions options;
        options.environment = with(kind.environment, {{"VORN_FAULT_SHORT_WRITES", "7"}});
        const ProcessResult result = runWriter(path, kNewSeed, 20'000, options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(test::readBytes(path) == test::seededContent(kNewSeed, 20'000));
        EXPECT_EQ(otherEntries(folder.path(), {"Table.ke"}), std::vector<std::string>{});
    }
}

// A symbolic link at the file's own name is replaced (Replace) or refused (Keep), never
// followed, whether it leads to a file or nowhere; links planted at the temporary names the
// writer will pick (made foreseeable here) are never followed either, nor created through.
TEST(WriterFaults, PlantedSymbolicLinksAreNeverFollowed)
{
    const std::string victimBytes = "the victim's own bytes\n";
    for (const TemporaryKind& kind : kTemporaryKinds) {
        for (const bool keep : {false, true}) {
            for (const bool dangling : {false, true}) {
                SCOPED_TRACE(std::string(kind.what) + (keep ? ", keep" : ", replace") +
                             (dangling ? ", link to nowhere" : ", link to a file"));
                test::TempFolder folder;
                const fs::path victim = folder.path() / "victim";
                if (!dangling) {
                    test::writeBytes(victim, victimBytes);
                }
                const fs::path path = folder.path() / "Table.ke";
                fs::create_symlink(victim, path);
                ProcessOptions options;
                options.environment = kind.environment;
                const ProcessResult result = runWriter(path, kNewSeed, 4000, options, keep);
                if (keep) {
                    EXPECT_EQ(result.exitCode, 3) << result.err;
                    EXPECT_TRUE(fs::is_symlink(path));
                } else {
                    EXPECT_EQ(result.exitCode, 0) << result.err;
                    EXPECT_FALSE(fs::is_symlink(path));
                    EXPECT_TRUE(test::readBytes(path) == test::seededContent(kNewSeed, 4000));
                }
                EXPECT_EQ(fs::exists(victim), !dangling);
                if (!dangling) {
                    EXPECT_EQ(test::readBytes(victim), victimBytes);
                }
            }
        }
        // Links at the names that the random source, made to give zeros, will produce.
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + ", links at the temporary names" +
                         (dangling ? " to nowhere" : " to a file"));
            test::TempFolder folder;
            const fs::path victim = folder.path() / "victim";
            if (!dangling) {
                test::writeBytes(victim, victimBytes);
            }
            const std::string planted = std::string(kTemporaryFilePrefix) + "0000000000000000";
            fs::create_symlink(victim, folder.path() / planted);
            const fs::path path = folder.path() / "Table.ke";
            const std::string old = test::seededContent(kOldSeed, 3000);
            test::writeBytes(path, old);
            ProcessOptions options;
            options.environment = with(kind.environment, {{"VORN_FAULT_FIXED_RANDOM", "1"}});
            const ProcessResult result = runWriter(path, kNewSeed, 4000, options);
            // Every try meets the planted name: the write fails, and says so.
            EXPECT_EQ(result.exitCode, 1) << result.err;
            EXPECT_NE(result.err.find("File exists"), std::string::npos) << result.err;
            EXPECT_TRUE(test::readBytes(path) == old);
            EXPECT_EQ(fs::exists(victim), !dangling);
            if (!dangling) {
                EXPECT_EQ(test::readBytes(victim), victimBytes);
            }
            EXPECT_TRUE(fs::is_symlink(folder.path() / planted));
        }
    }
}

// In-process: what cannot be written says which file and why; Keep never replaces; Replace
// keeps the old file's permissions.
TEST(WriterFaults, RefusalsNameTheFileAndTheSystemsReason)
{
    test::TempFolder folder;
    fs::create_directory(folder.path() / "folder.ke");
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {folder.path() / "no" / "such" / "Table.ke", "No such file or directory"},
        {folder.path() / "folder.ke", "Is a directory"},
        {folder.path() / "folder.ke" / ".", "Is a directory"},
        {folder.path() / (std::string(300, 'x') + ".ke"), "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        try {
            writeFileWhole(c.path, "bytes");
            ADD_FAILURE() << "written";
        } catch (const FileWriteError& error) {
            EXPECT_EQ(error.path(), c.path);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(std::string(error.what()),
                      "cannot write " + c.path.string() + ": " + c.reason);
        }
    }
    EXPECT_EQ(otherEntries(folder.path(), {"folder.ke"}), std::vector<std::string>{});

    const fs::path path = folder.path() / "Kept.ke";
    EXPECT_TRUE(writeFileWhole(path, "first", ExistingFile::Keep));
    EXPECT_FALSE(writeFileWhole(path, "second", ExistingFile::Keep));
    EXPECT_EQ(test::readBytes(path), "first");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(writeFileWhole(path, "third"));
    EXPECT_EQ(test::readBytes(path), "third");
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Temporary files of killed writers go with the next write into their folder once an hour old;
// younger ones, and names that only look alike, stay.
TEST(WriterFaults, StaleTemporariesAreRemovedOnceOld)
{
    test::TempFolder folder;
    const std::string prefix(kTemporaryFilePrefix);
    const std::vector<std::string> old{prefix + "0123456789abcdef", "Zinc.ke.part-4242",
                                       "Water, Liquid.kem.part-7"};
    const std::vector<std::string> kept{prefix + "young", "notes.txt.part-12", "Zinc.ke.part-x",
                                        "Zinc.ke"};
    for (const std::string& name : old) {
        test::writeBytes(folder.path() / name, "left by a killed run");
        fs::last_write_time(folder.path() / name,
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    for (const std::string& name : kept) {
        test::writeBytes(folder.path() / name, "in use");
        if (name != prefix + "young") {
            fs::last_write_time(folder.path() / name,
                                fs::file_time_type::clock::now() - std::chrono::hours(2));
        }
    }
    ASSERT_TRUE(writeFileWhole(folder.path() / "New.ke", "new"));
    std::vector<std::string> expected = kept;
    expected.push_back("New.ke");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(otherEntries(folder.path(), {}), expected);
}

// How many kill runs: a short run by default, more from scripts/faults.
int killRuns()
{
    const char* runs = std::getenv("VORN_FAULT_KILL_RUNS");
    return runs != nullptr ? std::max(1, std::atoi(runs)) : 25;
}

// Killed at a random point, the writer leaves the old file or the new one, whole, and nothing
// that the file lists show; temporary files it may leave are hidden, and a later writer
// removes them once they are old.
TEST(WriterFaults, KilledAtRandomPointsLeavesTheOldOrTheNewFileWhole)
{
    constexpr std::size_t kBytes = 4 << 20;
    std::mt19937 random(std::random_device{}());
    for (const TemporaryKind& kind : kTemporaryKinds) {
        SCOPED_TRACE(kind.what);
        test::TempFolder folder;
        const fs::path path = folder.path() / "Kill.ke";
        ProcessOptions options;
        options.environment = kind.environment;
        // One run undisturbed sets the span the kills fall in.
        ASSERT_EQ(runWriter(path, kOldSeed, kBytes, options).exitCode, 0);
        const ProcessResult timed = runWriter(path, kOldSeed, kBytes, options);
        ASSERT_EQ(timed.exitCode, 0) << timed.err;
        const auto span = timed.took.count() * 3 / 2;
        std::map<std::string, int> outcomes;
        std::size_t leftovers = 0;
        std::uint64_t current = kOldSeed;
        for (int run = 0; run < killRuns(); ++run) {
            const std::uint64_t next = current + 1;
            options.killAfter = std::chrono::microseconds(
                std::uniform_int_distribution<long long>(0, span)(random));
            const ProcessResult result = runWriter(path, next, kBytes, options);
            const auto whole = test::wholeContentOf(test::readBytes(path), {current, next}, kBytes);
            ASSERT_TRUE(whole.has_value()) << "run " << run << ": a cut-off or torn file";
            ++outcomes[(result.killed ? "killed, " : "finished, ") +
                       std::string(*whole == next ? "new" : "old")];
            EXPECT_TRUE(result.killed || *whole == next);
            current = *whole;
            EXPECT_EQ(listedNames(folder.path()), std::vector<std::string>{"Kill.ke"});
            for (const std::string& name : otherEntries(folder.path(), {"Kill.ke"})) {
                EXPECT_EQ(name.rfind(kTemporaryFilePrefix, 0), 0u) << name;
            }
        }
        leftovers = otherEntries(folder.path(), {"Kill.ke"}).size();
        std::string summary;
        for (const auto& [outcome, count] : outcomes) {
            summary += outcome + ": " + std::to_string(count) + "; ";
        }
        std::cout << kind.what << ": " << summary << leftovers << " temporary files left\n";
        // Leftovers an hour old go with the next write; young ones may be a writer's at work.
        for (const std::string& name : otherEntries(folder.path(), {"Kill.ke"})) {
            const fs::path leftover = folder.path() / name;
            fs::last_write_time(leftover, fs::last_write_time(leftover) - std::chrono::hours(2));
        }
        options.killAfter = std::chrono::microseconds(-1);
        ASSERT_EQ(runWriter(path, current + 1, kBytes, options).exitCode, 0);
        EXPECT_EQ(otherEntries(folder.path(), {"Kill.ke"}), std::vector<std::string>{});
    }
}

// Writers at once on one name: every read in the meantime, and the file at the end, is one
// writer's content whole. Never replacing, exactly one of them writes.
TEST(WriterFaults, WritersAtOnceNeverTearAFile)
{
    constexpr std::size_t kBytes = 256 << 10;
    constexpr int kWriters = 6;
    for (const TemporaryKind& kind : kTemporaryKinds) {
        SCOPED_TRACE(kind.what);
        test::TempFolder folder;
        const fs::path path = folder.path() / "Shared.ke";
        test::writeBytes(path, test::seededContent(100, kBytes));
        ProcessOptions options;
        options.environment = kind.environment;
        std::vector<std::uint64_t> seeds{100};
        std::vector<int> pids;
        for (int writer = 0; writer < kWriters; ++writer) {
            seeds.push_back(101 + writer);
            pids.push_back(
                test::startProcess({VORN_FAULT_WRITER, path.string(), std::to_string(seeds.back()),
                                    std::to_string(kBytes), "--repeat", "40"},
                                   options));
        }
        int reads = 0;
        std::set<std::uint64_t> seen;
        int finished = 0;
        while (finished < kWriters) {
            const auto whole = test::wholeContentOf(test::readBytes(path), seeds, kBytes);
            ASSERT_TRUE(whole.has_value()) << "read " << reads << ": a torn file";
            seen.insert(*whole);
            ++reads;
            for (int& pid : pids) {
                int status = 0;
                if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                    pid = -pid;
                    ++finished;
                }
            }
        }
        EXPECT_TRUE(test::wholeContentOf(test::readBytes(path), seeds, kBytes).has_value());
        EXPECT_EQ(otherEntries(folder.path(), {"Shared.ke"}), std::vector<std::string>{});
        std::cout << kind.what << ": " << reads << " whole reads of " << seen.size()
                  << " different writers' files\n";

        // Never replacing: one wins, the others find its file.
        const fs::path fresh = folder.path() / "Fresh.ke";
        std::vector<int> keepers;
        for (int writer = 0; writer < kWriters; ++writer) {
            keepers.push_back(
                test::startProcess({VORN_FAULT_WRITER, fresh.string(), std::to_string(201 + writer),
                                    std::to_string(kBytes), "--keep"},
                                   options));
        }
        int wrote = 0;
        int kept = 0;
        for (const int pid : keepers) {
            const int code = test::waitProcess(pid);
            wrote += code == 0;
            kept += code == 3;
        }
        EXPECT_EQ(wrote, 1);
        EXPECT_EQ(kept, kWriters - 1);
        EXPECT_TRUE(
            test::wholeContentOf(test::readBytes(fresh), {201, 202, 203, 204, 205, 206}, kBytes)
                .has_value());
    }
}

}  // namespace
}  // namespace vorn
