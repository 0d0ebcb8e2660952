// A stand-in desktop application for the end-to-end tests: one window with the given title,
// owned by an application whose WM_CLASS class is the given name. A third argument gives the
// window a Wayland app id (the desktop file name Qt announces).
// With --no-window it shows nothing: an empty application on the display, which the benchmark of
// the app's own cost measures beside it as the floor any Qt application pays there.
// Usage: marrowby_e2e_window <name> <title> [app id] | marrowby_e2e_window --no-window
#include <QApplication>
#include <QLabel>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--no-window") == 0)
        return app.exec();
    if (argc < 3)
        return 2;
    QApplication::setApplicationName(QString::fromUtf8(argv[1]));
    if (argc > 3)
        QGuiApplication::setDesktopFileName(QString::fromUtf8(argv[3]));
    QLabel window(QString::fromUtf8(argv[2]));
    window.setWindowTitle(QString::fromUtf8(argv[2]));
    window.resize(420, 200);
    window.show();
    return app.exec();
}
