// Start-up of the program's windows.
#pragma once

#include <QPoint>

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
// serves), the windows moved by offset from their layout places (a second instance of the
// program beside the first). Returns the main window, which its close box or "Exit" destroys.
QWidget* startApplication(const std::vector<std::filesystem::path>& dataFolderCandidates,
                          QPoint offset = {});

// Before the program's QApplication is made: where a scale above 100 % (the desktop's font
// scale, QT_FONT_DPI, QT_SCALE_FACTOR) makes the windows larger than the screen's available
// area, sets QT_SCALE_FACTOR so that they are laid out at the largest scale that fits, never
// below 100 %. Looks at the screen through a QGuiApplication of its own, made and ended here
// on a copy of the arguments.
void fitScaleToScreen(int argc, char** argv);

}  // namespace vorn
