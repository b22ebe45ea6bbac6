// The vorn program: the windows on the bundled material tables.
#include "app/application.h"
#include "ui/common/placement.h"

#include <QApplication>

#include <cstdlib>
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

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Without a display Qt's platform plugin stops the program with an abort and the advice to
// reinstall it. Where no platform is chosen (QT_QPA_PLATFORM, -platform) and neither an X nor a
// Wayland display is named, say what is missing instead, before any QApplication exists.
std::optional<int> refuseWithoutDisplay(int argc, char** argv)
{
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform" ||
            argument.starts_with("-platform=") || argument.starts_with("--platform=")) {
            return std::nullopt;
        }
    }
    std::cerr << "vorn: no display to open the windows on: neither DISPLAY nor WAYLAND_DISPLAY "
                 "is set (over ssh: ssh -X; without a desktop: xvfb-run vorn). vorn-calc answers "
                 "the same questions in a terminal.\n";
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = answerWithoutWindows(argc, argv)) {
        return *status;
    }
    if (const std::optional<int> status = refuseWithoutDisplay(argc, argv)) {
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
