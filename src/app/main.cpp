// The vorn program: the windows on the bundled material tables.
#include "app/application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Lets the desktop match the windows with vorn.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vorn"));
    vorn::startApplication();
    return QApplication::exec();
}
