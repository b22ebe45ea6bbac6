// Running a program of the fault tests as a child process: with the fault library preloaded and
// its settings in the environment, a file-size limit, killed after a delay.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

struct ProcessOptions {
    std::vector<std::pair<std::string, std::string>> environment;  // added to this process's
    bool preload = true;                      // the fault library in LD_PRELOAD
    long long fileSizeLimitBytes = -1;        // RLIMIT_FSIZE, with SIGXFSZ ignored so writes fail
    std::chrono::microseconds killAfter{-1};  // SIGKILL after this long; negative: never
};

struct ProcessResult {
    int exitCode = -1;  // -1 when it ended by a signal
    bool killed = false;
    std::string out;
    std::string err;
    std::chrono::microseconds took{0};
};

// Runs arguments[0] with its arguments and waits for it.
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

// Starts it without waiting: its process id. waitProcess collects it.
int startProcess(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
int waitProcess(int pid);

}  // namespace vorn::test
