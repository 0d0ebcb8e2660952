#include "shell/view/MainWindow.h"

#include <QGuiApplication>

namespace marrowby {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setMinimumSize(900, 600);
}

} // namespace marrowby
