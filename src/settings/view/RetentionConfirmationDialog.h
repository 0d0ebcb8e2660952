#pragma once

#include "app/RetentionWindow.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace marrowby {

// The confirmation of a shorter "Keep history": which local dates lose their observed
// activity. "Remove Activity" accepts, "Cancel" and Escape reject; the caller acts on that.
class RetentionConfirmationDialog : public QDialog {
    Q_OBJECT
public:
    RetentionConfirmationDialog(const QString& title, const QString& sentence,
                                QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* sentenceLabel() const { return m_sentence; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* removeButton() const { return m_remove; }

private:
    QLabel* m_title;
    QLabel* m_sentence;
    QPushButton* m_cancel;
    QPushButton* m_remove;
};

} // namespace marrowby
