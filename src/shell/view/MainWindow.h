#pragma once

#include <QMainWindow>

namespace marrowby {

// The main window. The sidebar and screens are added as they land.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace marrowby
