#include "shell/view/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marrowby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Marrowby"));
    QApplication::setOrganizationDomain(QStringLiteral("tamberwick.dev"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dev.tamberwick.marrowby"));

    marrowby::MainWindow window;
    window.show();
    return app.exec();
}
