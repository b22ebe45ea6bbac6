// The yardstick for start-up: a bare Qt Widgets program showing one empty window of the main
// window's size, then leaving its event loop at once. With --text the window shows one label
// as well, so the program pays for the font database as any window with text does.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(921, 763);
    if (withText) {
        auto* label = new QLabel(QStringLiteral("Elements"), &window);
        label->adjustSize();
    }
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
