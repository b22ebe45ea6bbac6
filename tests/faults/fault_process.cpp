// Child processes for the fault tests: fork, the environment and limits, exec, and collecting.
#include "faults/fault_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorn::test {
namespace {

std::vector<std::string> childEnvironment(const ProcessOptions& options)
{
    std::vector<std::string> variables;
    std::string sanitizerOptions;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text = *variable;
        if (text.substr(0, 13) == "ASAN_OPTIONS=") {
            sanitizerOptions = text.substr(13);
        } else if (text.substr(0, 11) != "VORN_FAULT_" && text.substr(0, 11) != "LD_PRELOAD=") {
            variables.emplace_back(text);
        }
    }
    if (options.preload) {
        variables.push_back(std::string("LD_PRELOAD=") + VORN_FAULT_SHIM);
        // A sanitized program checks that its runtime comes first; the shim is plain C.
        sanitizerOptions += sanitizerOptions.empty() ? "" : ":";
        sanitizerOptions += "verify_asan_link_order=0";
    }
    if (!sanitizerOptions.empty()) {
        variables.push_back("ASAN_OPTIONS=" + sanitizerOptions);
    }
    for (const auto& [name, value] : options.environment) {
        variables.push_back(name + "=" + value);
    }
    return variables;
}

// The argument and environment arrays of execve, made before fork.
struct ExecArrays {
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

ExecArrays execArrays(const std::vector<std::string>& arguments, const ProcessOptions& options)
{
    ExecArrays arrays;
    arrays.environment = childEnvironment(options);
    for (const std::string& argument : arguments) {
        arrays.argv.push_back(const_cast<char*>(argument.c_str()));
    }
    arrays.argv.push_back(nullptr);
    for (const std::string& variable : arrays.environment) {
        arrays.envp.push_back(const_cast<char*>(variable.c_str()));
    }
    arrays.envp.push_back(nullptr);
    return arrays;
}

// In the child, after fork: only async-signal-safe calls from here on.
[[noreturn]] void execChild(const ExecArrays& arrays, const ProcessOptions& options, int out,
                            int err)
{
    ::dup2(out, 1);
    ::dup2(err, 2);
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    if (options.fileSizeLimitBytes >= 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // ignored stays ignored across exec: writes fail with EFBIG
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimitBytes),
                           static_cast<rlim_t>(options.fileSizeLimitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(arrays.argv[0], arrays.argv.data(), arrays.envp.data());
    ::_exit(127);
}

std::string readAndRemove(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return text;
}

int openCapture(std::string* path)
{
    char name[] = "/tmp/vorn-fault-output-XXXXXX";
    const int descriptor = ::mkstemp(name);
    *path = name;
    return descriptor;
}

}  // namespace

int startProcess(const std::vector<std::string>& arguments, const ProcessOptions& options)
{
    const ExecArrays arrays = execArrays(arguments, options);
    const int none = ::open("/dev/null", O_WRONLY);
    const pid_t pid = ::fork();
    if (pid == 0) {
        execChild(arrays, options, none, none);
    }
    ::close(none);
    return pid;
}

int waitProcess(int pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessResult runProcess(const std::vector<std::string>& arguments, const ProcessOptions& options)
{
    const ExecArrays arrays = execArrays(arguments, options);
    std::string outPath;
    std::string errPath;
    const int out = openCapture(&outPath);
    const int err = openCapture(&errPath);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        execChild(arrays, options, out, err);
    }
    ::close(out);
    ::close(err);
    ProcessResult result;
    if (options.killAfter.count() >= 0) {
        std::this_thread::sleep_for(options.killAfter);
        result.killed = ::kill(pid, SIGKILL) == 0;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Killed only if the signal came before it ended on its own.
    result.killed = result.killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    result.out = readAndRemove(outPath);
    result.err = readAndRemove(errPath);
    return result;
}

}  // namespace vorn::test
