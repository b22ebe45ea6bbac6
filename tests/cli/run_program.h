// Runs a program of the build as a process: arguments, standard input from text or a path,
// standard output to a file or a path such as /dev/full, its exit status and peak memory.
#pragma once

#include "data/test_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorn::test {

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
    long peakKiB = 0;  // the largest resident set of the process
};

struct Streams {
    std::string input = {};                                // standard input, unless inputPath
    std::optional<std::filesystem::path> inputPath = {};   // e.g. a folder: every read fails
    std::optional<std::filesystem::path> outputPath = {};  // e.g. /dev/full
    std::vector<std::string> environment = {};             // "NAME=VALUE" added for the program
};

inline std::string contentOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs program with arguments in folder.
inline Finished runProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const Streams& streams,
                           const std::filesystem::path& folder)
{
    TempFolder scratch;
    const std::filesystem::path in = streams.inputPath.value_or(scratch.path() / "in");
    const std::filesystem::path out = streams.outputPath.value_or(scratch.path() / "out");
    const std::filesystem::path err = scratch.path() / "err";
    if (!streams.inputPath) {
        writeBytes(in, streams.input);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int inFd = open(in.c_str(), O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (inFd < 0 || outFd < 0 || errFd < 0 || chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        for (const std::string& variable : streams.environment) {
            const std::size_t equals = variable.find('=');
            setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
        }
        dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        std::vector<char*> argv;
        std::string name = program.string();
        argv.push_back(name.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            streams.outputPath ? std::string() : contentOf(out), contentOf(err), usage.ru_maxrss};
}

}  // namespace vorn::test
