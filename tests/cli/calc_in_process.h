// vorn-calc's command run in this process on one data folder, and the numbers and CSV of its
// output as the tests read them.
#pragma once

#include "cli/calc_command.h"
#include "data/csv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

// The command with the arguments, its tables from folder and its standard input input.
inline CalcOutcome runCalcIn(const std::filesystem::path& folder,
                             std::vector<std::string> arguments, std::string input = {})
{
    CalcEnvironment environment;
    environment.dataFolderCandidates = {folder};
    environment.readStandardInput = textReader(std::move(input));
    return runCalc(arguments, environment);
}

// The number text is, read whole (a failure of the test where anything is left over).
inline double number(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

// The CSV written by a run that must have succeeded.
inline CsvContent csvOf(const CalcOutcome& outcome)
{
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return readCsv(outcome.out, ',', "out");
}

}  // namespace vorn::test
