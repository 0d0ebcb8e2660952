#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <optional>
#include <utility>

namespace marrowby {

// Awaits a dialog's answer: its result code once it finishes (accepted, rejected or closed by
// the window manager), or none when the dialog is destroyed unanswered.
//
//     const std::optional<int> answer = co_await DialogAnswer(dialog);
//
// The resume is queued on a context object of the awaiter's own, never on the dialog: a dialog
// that deletes itself on close (or is deleted with its parent) would otherwise take the queued
// resume with it and leave the awaiting coroutine suspended for good. The dialog is deleted by
// its owner once the answer has been taken, never before, and never with WA_DeleteOnClose.
class DialogAnswer {
public:
    explicit DialogAnswer(QDialog* dialog) : m_dialog(dialog) {}
    // The compiler may move the awaiter into the coroutine frame before it suspends; nothing is
    // connected until then, so only the dialog carries over.
    DialogAnswer(DialogAnswer&& other) noexcept : m_dialog(std::move(other.m_dialog)) {}
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;
    DialogAnswer& operator=(DialogAnswer&&) = delete;

    bool await_ready() const noexcept { return m_dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting) {
        m_waiting = waiting;
        m_finished = QObject::connect(
            m_dialog, &QDialog::finished, &m_context, [this](int result) { answer(result); },
            Qt::QueuedConnection);
        m_destroyed = QObject::connect(
            m_dialog, &QObject::destroyed, &m_context, [this] { answer(std::nullopt); },
            Qt::QueuedConnection);
    }

    std::optional<int> await_resume() const noexcept { return m_answer; }

private:
    void answer(std::optional<int> result) {
        // A dialog that finishes and is then destroyed queues two answers; the first counts.
        if (!m_waiting)
            return;
        m_answer = result;
        QObject::disconnect(m_finished);
        QObject::disconnect(m_destroyed);
        std::exchange(m_waiting, {}).resume();
    }

    QPointer<QDialog> m_dialog;
    // Receives the queued answers and lives as long as the awaiter, i.e. until the coroutine
    // has resumed: destroying it drops any answer still queued.
    QObject m_context;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
    std::coroutine_handle<> m_waiting;
    std::optional<int> m_answer;
};

} // namespace marrowby
