// vorn-calc: range, energy from range, energy after layers and stopping powers from the
// material tables, for scripts and batches.
#include "cli/calc_command.h"
#include "data/data_folder.h"
#include "text/input_error.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Writes all of bytes; 0, or the error number of the write that failed.
int writeAll(int descriptor, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : EIO;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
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
    environment.readStandardInput = [](char* buffer, std::size_t size) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, size);
        return count < 0 ? -static_cast<long>(errno) : static_cast<long>(count);
    };
    std::string err;
    int status = 1;
    try {
        status = vorn::runCalc(
            std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), environment,
            [](std::string_view piece) {
                if (const int failed = writeAll(STDOUT_FILENO, piece)) {
                    throw vorn::Error(vorn::ErrorKind::InputOutput,
                                      "standard output cannot be written (" +
                                          std::generic_category().message(failed) + ")");
                }
            },
            err);
        // A write that only fails when the data reach the device (a full disk over NFS, a
        // closed pipe) shows at the close.
        if (status == 0 && ::close(STDOUT_FILENO) != 0 && errno != EINTR) {
            err += "vorn-calc: standard output cannot be written (" +
                   std::generic_category().message(errno) + ")\n";
            status = 1;
        }
    } catch (const std::exception& failure) {
        err += std::string("vorn-calc: ") + failure.what() + "\n";
        status = 1;
    }
    writeAll(STDERR_FILENO, err);
    return status;
}
