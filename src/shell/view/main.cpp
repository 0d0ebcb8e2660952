#include "app/AppNavigation.h"
#include "design/SymbolCatalog.h"
#include "shell/view/MainWindow.h"
#include "shell/view/Screens.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marrowby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Marrowby"));
    QApplication::setOrganizationDomain(QStringLiteral("tamberwick.dev"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dev.tamberwick.marrowby"));
    QApplication::setWindowIcon(marrowby::SymbolCatalog::appIcon());

    marrowby::AppNavigation navigation;
    const marrowby::ScreenContext screens{navigation};
    marrowby::MainWindow window(navigation);
    marrowby::installScreens(window, screens);
    window.show();
    return app.exec();
}
