/*
 * Runs a sheet's deletion and tracks its state. deleteHistory sets isDeleting and awaits the
 * injected deleter. It then either shows a problem line and re-enables the button, or marks the
 * sheet closed and emits finished. cancel closes the sheet at once, and the closed flag makes
 * every later call to either method do nothing.
 */
#include "data/model/HistoryDeletionSheetModel.h"

#include "domain/FailureText.h"

#include <QPointer>

namespace marrowby {

HistoryDeletionSheetModel::HistoryDeletionSheetModel(Deleter deleter, QObject* parent)
    : QObject(parent), m_deleter(std::move(deleter)) {}

QCoro::Task<> HistoryDeletionSheetModel::deleteHistory() {
    if (m_isDeleting || m_closed)
        co_return;
    const auto chosen = scope();
    if (!chosen) {
        setProblemMessage(QStringLiteral("Choose a date range first."));
        co_return;
    }
    setDeleting(true);
    // The model can be destroyed while the deleter is awaited, so this guard is checked before any
    // member is touched after resuming.
    QPointer<HistoryDeletionSheetModel> self(this);
    // The failure is held outside the catch so that the self and closed checks run first; a
    // failure that arrives after Cancel is dropped unseen.
    std::exception_ptr failure;
    try {
        co_await m_deleter(*chosen);
    } catch (...) {
        failure = std::current_exception();
    }
    // A sheet that was closed, or is gone, while the deletion ran stays out of it.
    if (!self || m_closed)
        co_return;
    if (failure) {
        setProblemMessage(failureText(failure, fallbackProblem()));
        setDeleting(false);
        co_return;
    }
    setProblemMessage(QString());
    m_closed = true;
    emit finished();
    // A slot on finished can close the sheet and delete this model, so self is checked again
    // before the last member write.
    if (self)
        setDeleting(false);
}

void HistoryDeletionSheetModel::cancel() {
    if (m_closed)
        return;
    m_closed = true;
    emit finished();
}

void HistoryDeletionSheetModel::setDeleting(bool deleting) {
    if (m_isDeleting == deleting)
        return;
    m_isDeleting = deleting;
    emit isDeletingChanged();
}

void HistoryDeletionSheetModel::setProblemMessage(const QString& message) {
    if (m_problemMessage == message)
        return;
    m_problemMessage = message;
    emit problemMessageChanged();
}

} // namespace marrowby
