// vorn-calc as a function: arguments and standard input in, standard output, standard error and
// the exit status out, so that nothing is written before everything has been checked.
#pragma once

#include "calc/report.h"
#include "calc/value_lines.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct CalcEnvironment {
    // Where the data folder is looked for without --data (data/data_folder.h).
    std::vector<std::filesystem::path> dataFolderCandidates;
    // The user's own material folder, searched after every --data and before the data folder;
    // none where unset (data/material_library.h).
    std::optional<std::filesystem::path> userFolder;
    // Standard input, read as the batch needs it, and only when a value is "-".
    ByteReader readStandardInput;
};

// Exit status (text/input_error.h, exitStatus): 0 success; 1 refused data (unknown material,
// unusable file, value outside a table) or a failed read or write; 2 usage error. out is empty
// unless status is 0.
struct CalcOutcome {
    int status = 0;
    std::string out;
    std::string err;
};

CalcOutcome runCalc(const std::vector<std::string>& arguments, const CalcEnvironment& environment);

// The same, the output handed to out in pieces as it is written (after everything has been
// computed and checked) and the messages added to err; returns the exit status. What out
// throws (an Error of kind input/output: standard output cannot be written) ends the run with
// status 1 and its message.
int runCalc(const std::vector<std::string>& arguments, const CalcEnvironment& environment,
            const ReportWriter& out, std::string& err);

// A reader of text, as standard input: for tests and for callers that have the input whole.
ByteReader textReader(std::string text);

std::string_view calcVersion();

}  // namespace vorn
