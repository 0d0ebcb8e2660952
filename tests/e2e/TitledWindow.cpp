// A stand-in desktop application for the end-to-end tests: one window with the given title,
// owned by an application whose WM_CLASS class is the given name. A third argument gives the
// window a Wayland app id (the desktop file name Qt announces).
// Usage: marrowby_e2e_window <name> <title> [app id]
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
