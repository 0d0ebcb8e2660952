#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace marrowby {

// The sheet of a full data export that takes a while: how much of it is written, and "Cancel"
// (or Escape), which rejects; the caller stops the export on that.
class ExportProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportProgressDialog(QWidget* parent = nullptr);

    // The share written, 0 to 1.
    void setProgress(double share);

    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};

} // namespace marrowby
