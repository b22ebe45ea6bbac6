// vorn-calc: range, energy from range, energy after layers and stopping powers from the
// material tables, for scripts and batches.
#include "cli/calc_command.h"
#include "data/data_folder.h"
#include "data/material_library.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::string readAll(int descriptor)
{
    std::string bytes;
    // A file's size is known: one allocation instead of a growing string's copies.
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    std::string block(1 << 16, '\0');
    for (;;) {
        const ssize_t count = ::read(descriptor, block.data(), block.size());
        if (count > 0) {
            bytes.append(block.data(), static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            return bytes;
        }
    }
}

bool writeAll(int descriptor, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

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
    std::error_code error;
    vorn::CalcEnvironment environment;
    environment.dataFolderCandidates = vorn::dataFolderCandidates(
        std::filesystem::current_path(error), executableDirectory(argc > 0 ? argv[0] : ""));
    environment.userFolder = vorn::userDataFolderFromEnvironment();
    environment.readStandardInput = [] { return readAll(STDIN_FILENO); };
    const vorn::CalcOutcome outcome =
        runCalc(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), environment);
    int status = outcome.status;
    if (!writeAll(STDOUT_FILENO, outcome.out)) {
        const std::string message = "vorn-calc: standard output could not be written (" +
                                    std::generic_category().message(errno) + ")\n";
        writeAll(STDERR_FILENO, message);
        status = 1;
    }
    writeAll(STDERR_FILENO, outcome.err);
    return status;
}
