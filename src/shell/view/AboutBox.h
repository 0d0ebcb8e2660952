#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace marrowby {

// "About Marrowby": the application's icon, name and version, and OK. Wide enough for the window
// manager to show its whole title, and of a fixed size.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(const QString& version, QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_version; }
    QPushButton* okButton() const { return m_ok; }

private:
    QLabel* m_version;
    QPushButton* m_ok;
};

} // namespace marrowby
