// The yardstick for the program's start: the least a Qt 6 Widgets program
// does to put a window on the screen, built with the same compiler, flags
// and Qt. Its title is given on the command line.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("trivial"));
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("trivial window"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
