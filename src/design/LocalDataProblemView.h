#pragma once

#include "design/RecoveryContent.h"

class QAbstractButton;
class QLabel;

namespace marrowby {

// Shown instead of a screen while the local data cannot be read: what is affected, that
// nothing was deleted, and one action, retrying. `retryRequested` asks the owner to retry;
// the owner reports back through setRetrying, setRetryMessage and setMessage.
class LocalDataProblemView : public RecoveryContent {
    Q_OBJECT
public:
    explicit LocalDataProblemView(const QString& message, QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);
    // The retry row is disabled while a retry runs.
    void setRetrying(bool retrying);
    // Shown above the message once retries are used up; empty hides it.
    void setRetryMessage(const QString& text);
    QString retryMessage() const;

    QAbstractButton* retryButton() const { return m_retry; }

signals:
    void retryRequested();

private:
    QAbstractButton* m_retry;
    QLabel* m_retryMessage;
    QLabel* m_message;
};

} // namespace marrowby
