#pragma once

#include <QDialog>

class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace marrowby {

// The frame every review sheet shares: its title, a form with the sheet's own rows, a divider
// and "Cancel" beside the confirming button on the right. A window-modal dialog of fixed
// width. Escape runs "Cancel"; Return presses the confirming button only while it is enabled.
// The frame decides nothing about closing: `saved` and `cancelled` are the sheet's to handle.
class ReviewSheetChrome : public QDialog {
    Q_OBJECT
public:
    ReviewSheetChrome(const QString& title, const QString& saveTitle, int width,
                      QWidget* parent = nullptr);

    void setSheetTitle(const QString& title);
    void setSheetWidth(int width);
    void setCanSave(bool canSave);
    QFormLayout* form() const { return m_form; }
    // Lines below the form's rows (messages, lists).
    QVBoxLayout* lines() const { return m_lines; }
    QLabel* titleLabel() const { return m_title; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void saved();
    void cancelled();

public slots:
    // Escape and the window's close button come here: the sheet's "Cancel".
    void reject() override;

private:
    QLabel* m_title;
    QFormLayout* m_form;
    QVBoxLayout* m_lines;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace marrowby
