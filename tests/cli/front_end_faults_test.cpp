// vorn-calc and vorn-tables as processes under faults of their streams and of their command
// lines: the same fault gives the same status and kind of message in both programs, a failed
// write or read is never a success, and a batch is read in bounded memory.
#include "cli/run_program.h"
#include "data/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {
namespace {

const std::filesystem::path kCalc = VORN_CALC_PROGRAM;
const std::filesystem::path kTables = VORN_TABLES_PROGRAM;
const std::filesystem::path kData = std::filesystem::path(VORN_FIXTURES_DIR) / "vorn-data";

TEST(FrontEnds, FaultsGiveTheSameStatusAndMessageInBothPrograms)
{
    test::TempFolder here;
    const std::string data = kData.string();
    const test::Streams full{{}, {}, "/dev/full"};
    const test::Streams folderAsInput{{}, here.path(), {}};
    const test::Streams zeros{{}, "/dev/zero", {}};
    struct Case {
        const char* name;
        std::filesystem::path program;
        std::vector<std::string> arguments;
        test::Streams streams;
        int status;
        std::string message;  // the start of standard error
    };
    const Case cases[] = {
        // Standard output on a full disk: every mode of both programs.
        {"calc output on a full disk",
         kCalc,
         {"--data", data, "range", "testium", "10"},
         full,
         1,
         "vorn-calc: standard output cannot be written (No space left on device)\n"},
        {"calc help on a full disk",
         kCalc,
         {"--help"},
         full,
         1,
         "vorn-calc: standard output cannot be written (No space left on device)\n"},
        {"tables show on a full disk",
         kTables,
         {"--show", "--element", "Zn"},
         full,
         1,
         "vorn-tables: standard output cannot be written (No space left on device)\n"},
        {"tables list on a full disk",
         kTables,
         {"--list"},
         full,
         1,
         "vorn-tables: standard output cannot be written (No space left on device)\n"},
        {"tables help on a full disk",
         kTables,
         {"--help"},
         full,
         1,
         "vorn-tables: standard output cannot be written (No space left on device)\n"},
        // Standard input that cannot be read, or never ends a line.
        {"input that cannot be read",
         kCalc,
         {"--data", data, "range", "testium", "-"},
         folderAsInput,
         1,
         "vorn-calc: standard input: cannot be read (Is a directory)\n"},
        {"endless line",
         kCalc,
         {"--data", data, "range", "testium", "-"},
         zeros,
         1,
         "vorn-calc: standard input, line 1: the line is longer than 65536 bytes"},
        // The same fault, the same status, in both programs and from both sources.
        {"calc bad formula",
         kCalc,
         {"range", "--formula", "C12H18O7x", "--density", "1.3", "10"},
         {},
         1,
         "vorn-calc: C12H18O7x: 'x' at position 9 is not an element symbol\n"},
        {"tables bad formula",
         kTables,
         {"--show", "--formula", "C12H18O7x", "--density", "1.3"},
         {},
         1,
         "vorn-tables: C12H18O7x: 'x' at position 9 is not an element symbol\n"},
        {"calc mistyped option",
         kCalc,
         {"range", "--formula", "H2O", "--densty", "1", "10"},
         {},
         2,
         "vorn-calc: --densty: unknown option; did you mean --density?\n"},
        {"tables mistyped option",
         kTables,
         {"--show", "--formula", "H2O", "--densty=1"},
         {},
         2,
         "vorn-tables: --densty: unknown option; did you mean --density?\n"},
        {"calc bad density",
         kCalc,
         {"range", "--formula", "H2O", "--density", "x", "10"},
         {},
         2,
         "vorn-calc: density x: not a number\n"},
        {"tables bad density",
         kTables,
         {"--show", "--formula", "H2O", "--density", "x"},
         {},
         2,
         "vorn-tables: density x: not a number\n"},
        {"bad value as an argument",
         kCalc,
         {"--data", data, "range", "testium", "150 furlongs"},
         {},
         2,
         "vorn-calc: 150 furlongs: "},
        {"bad value on standard input",
         kCalc,
         {"--data", data, "range", "testium", "-"},
         {"150 furlongs\n", {}, {}},
         2,
         "vorn-calc: standard input, line 1: 150 furlongs: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Finished run = test::runProgram(c.program, c.arguments, c.streams, here.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
    }
}

TEST(FrontEnds, BothProgramsTakeEveryOptionWithAnEqualsSign)
{
    test::TempFolder here;
    const test::Finished tables = test::runProgram(
        kTables, {"--element=Zn", "--out=" + here.path().string()}, {}, here.path());
    EXPECT_EQ(tables.status, 0) << tables.err;
    EXPECT_TRUE(std::filesystem::exists(here.path() / "Zinc.ke"));
    const test::Finished calc = test::runProgram(
        kCalc, {"range", "--data=" + kData.string(), "testium", "--unit=mm", "--format=csv", "10"},
        {}, here.path());
    EXPECT_EQ(calc.status, 0) << calc.err;
    EXPECT_NE(calc.out.find("\nenergy [MeV],csda_range [mm],projected_range [mm]\n10,"),
              std::string::npos)
        << calc.out;
}

TEST(FrontEnds, ABatchIsReadAsItArrivesInBoundedMemoryAndAByteOrderMarkIsSkipped)
{
    test::TempFolder here;
    // Two million lines: held whole they would take far more than the bound.
    std::string input = "\xEF\xBB\xBF";
    constexpr int kLines = 2'000'000;
    input.reserve(kLines * 4);
    for (int i = 0; i < kLines; ++i) {
        input += i % 2 == 0 ? "10\n" : "1e2\n";
    }
    const test::Finished run = test::runProgram(
        kCalc, {"--data", kData.string(), "range", "testium", "-", "--format", "csv"},
        {input, {}, {}}, here.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(static_cast<long>(std::count(run.out.begin(), run.out.end(), '\n')), 9 + kLines);
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kBoundKiB = 200 * 1024;  // the sanitizer's own shadow and quarantine
#else
    constexpr long kBoundKiB = 30 * 1024;
#endif
    EXPECT_LT(run.peakKiB, kBoundKiB) << "peak resident memory in KiB";
}

#ifdef VORN_FAULT_SHIM
// A batch whose results do not fit on the disk: the temporary file that holds them fails, and
// the run says so with the system's reason and writes nothing.
TEST(FrontEnds, ResultsThatDoNotFitOnTheDiskAreARefusalNotAShortOutput)
{
    test::TempFolder here;
    std::string input;
    for (int i = 0; i < 200'000; ++i) {
        input += "10\n";
    }
    const test::Finished run = test::runProgram(
        kCalc, {"--data", kData.string(), "range", "testium", "-", "--format", "csv"},
        {input,
         {},
         {},
         {std::string("LD_PRELOAD=") + VORN_FAULT_SHIM, "VORN_FAULT_TOTAL_BYTES=100000",
          "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0"}},
        here.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("vorn-calc: the temporary file of the results in ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("cannot be written (No space left on device)"), std::string::npos)
        << run.err;
}
#endif

}  // namespace
}  // namespace vorn
