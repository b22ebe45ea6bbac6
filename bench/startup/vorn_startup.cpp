// Vorn's start-up as the program does it (main window shown, both file lists filled), then
// leaving the event loop at once: what the start-up benchmark times as a whole process.
#include "app/application.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vorn::startApplication();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
