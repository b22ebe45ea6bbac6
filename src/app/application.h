// Start-up of the program's windows.
#pragma once

#include <filesystem>
#include <vector>

class QWidget;

namespace vorn {

// Where the data folder is looked for, in this order: vorn-data in the working directory,
// vorn-data beside the executable, ../share/vorn/vorn-data relative to the executable.
std::vector<std::filesystem::path> dataFolderCandidates();

// With a QApplication already made: creates the main window, runs its Load handler and shows
// it. Returns at once; the caller runs the event loop.
void startApplication();

// The same with the data folder looked for at the given places (the first existing directory
// serves). Returns the main window, which its close box or "Exit" destroys.
QWidget* startApplication(const std::vector<std::filesystem::path>& dataFolderCandidates);

}  // namespace vorn
