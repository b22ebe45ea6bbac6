// The vorn program: the windows on the bundled material tables.
#include "app/application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vorn::startApplication();
    return QApplication::exec();
}
