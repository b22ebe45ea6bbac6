// vorn-calc: range, energy from range, energy after layers and stopping powers from the
// material tables, for scripts and batches.
#include "cli/calc_command.h"
#include "cli/program_output.h"
#include "data/data_folder.h"
#include "data/material_library.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The folder of the running program, for the data folder beside it or under ../share.
std::filesystem::path executableDirectory(const char* argv0)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self.parent_path();
    }
    return std::filesystem::absolute(argv0, error).parent_path();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string err;
    int status = 1;
    try {
        std::error_code error;
        vorn::CalcEnvironment environment;
        environment.dataFolderCandidates = vorn::dataFolderCandidates(
            std::filesystem::current_path(error), executableDirectory(argc > 0 ? argv[0] : ""));
        environment.userFolder = vorn::userDataFolderFromEnvironment();
        environment.readStandardInput = vorn::standardInputReader();
        status = vorn::runCalc(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                               environment, vorn::standardOutputWriter(), err);
    } catch (const std::exception& failure) {
        err += std::string("vorn-calc: ") + failure.what() + "\n";
        status = 1;
    }
    return vorn::finishProgram("vorn-calc", status, std::move(err));
}
