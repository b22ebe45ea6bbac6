// The vorn program: the windows on the bundled material tables.
#include "app/application.h"
#include "ui/common/placement.h"

#include <QApplication>

#include <iostream>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: vorn [--help | --version] [Qt options such as -platform NAME]\n"
    "\n"
    "Opens the window for looking up the stopping power and range of protons in a material.\n"
    "The material tables are read from the first of these folders that exists: vorn-data in\n"
    "the working directory, vorn-data beside the program, ../share/vorn/vorn-data relative\n"
    "to the program.\n";

// --help and --version are answered before any QApplication exists: that one needs a display,
// and these two must work in a terminal without one.
std::optional<int> answerWithoutWindows(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "vorn " << VORN_VERSION << "\n";
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = answerWithoutWindows(argc, argv)) {
        return *status;
    }
    vorn::FittedApplication fitted(argc, argv);
    // Lets the desktop match the windows with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VORN_APP_ID));
    // A second instance opens beside the first, not exactly over it.
    vorn::startApplication(vorn::dataFolderCandidates(),
                           vorn::instanceOffset(vorn::claimInstanceSlot()));
    return fitted.application().exec();
}
