// Start-up of the program's windows.
#pragma once

#include <QPoint>

#include <filesystem>
#include <memory>
#include <vector>

class QApplication;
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

// The program's QApplication, made once more at a smaller scale where a scale above 100 %
// (the desktop's font scale, QT_FONT_DPI, QT_SCALE_FACTOR) makes the windows larger than the
// screen's available area: then QT_SCALE_FACTOR is set so that they are laid out at the largest
// scale that fits, never below 100 %. Where they fit, the first one made stays, at no cost.
class FittedApplication {
public:
    // argc and argv as main has them; they must outlive this object, as a QApplication's.
    FittedApplication(int& argc, char** argv);
    ~FittedApplication();
    FittedApplication(const FittedApplication&) = delete;
    FittedApplication& operator=(const FittedApplication&) = delete;

    QApplication& application() { return *m_application; }

private:
    // The first application reads (and removes its Qt options from) a copy, so that a second
    // one still finds them in argv.
    std::vector<char*> m_firstArguments;
    int m_firstCount;
    std::unique_ptr<QApplication> m_application;
};

}  // namespace vorn
