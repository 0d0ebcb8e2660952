// A stand-in desktop application for the end-to-end test: one window with the given title,
// owned by an application whose WM_CLASS class is the given name.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QApplication::setApplicationName(QString::fromUtf8(argv[1]));
    QLabel window(QString::fromUtf8(argv[2]));
    window.setWindowTitle(QString::fromUtf8(argv[2]));
    window.resize(420, 200);
    window.show();
    return app.exec();
}
