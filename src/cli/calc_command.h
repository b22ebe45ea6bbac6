// vorn-calc as a function: arguments and standard input in, standard output, standard error and
// the exit status out, so that nothing is written before everything has been checked.
#pragma once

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
    // The whole of standard input; called at most once, and only when a value is "-".
    std::function<std::string()> readStandardInput;
};

// Exit status: 0 success, 1 refused data (unknown material, unusable file, value outside a
// table), 2 usage error. out is empty unless status is 0.
struct CalcOutcome {
    int status = 0;
    std::string out;
    std::string err;
};

CalcOutcome runCalc(const std::vector<std::string>& arguments, const CalcEnvironment& environment);

std::string_view calcVersion();

}  // namespace vorn
