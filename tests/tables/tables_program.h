// vorn-tables run as a process in a folder of its own, for the tests of its command line.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vorn::test {

// A fresh, empty folder for one test under the system's temporary folder, named by the
// process and name (a name says which test it is for; tests of one process run one by one).
inline std::filesystem::path freshFolder(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vorn_tables_test_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs vorn-tables in folder with the arguments (words for the shell); its exit status, -1
// where it did not exit. What it says, on either stream, goes to folder/log.txt.
inline int runTables(const std::filesystem::path& folder, const std::string& arguments)
{
    const std::string command = "cd \"" + folder.string() + "\" && \"" + VORN_TABLES_PROGRAM +
                                "\" " + arguments + " > log.txt 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vorn::test
