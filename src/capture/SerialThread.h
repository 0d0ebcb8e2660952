#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <coroutine>
#include <memory>
#include <type_traits>

namespace marrowby {

// One worker thread that runs blocking work items one at a time, off the caller's thread.
// The awaiting coroutine resumes on its own thread, which must run an event loop.
class SerialThread {
public:
    explicit SerialThread(const QString& name) {
        m_thread.setObjectName(name);
        m_worker->moveToThread(&m_thread);
        // The worker dies on its own thread as that thread ends.
        QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread.start();
    }
    ~SerialThread() {
        m_thread.quit();
        m_thread.wait();
    }
    SerialThread(const SerialThread&) = delete;
    SerialThread& operator=(const SerialThread&) = delete;

    QThread* thread() { return &m_thread; }

    // `work` runs on the worker thread after any work queued before it. Make the task in its
    // own statement, not inside a co_await expression: GCC 12 destroys a lambda created there
    // twice.
    template <typename F> QCoro::Task<std::invoke_result_t<F>> run(F work) {
        // Created here, so it lives in the caller's thread and receives the hop back; it is
        // destroyed with the frame, on that same thread.
        auto home = std::make_unique<QObject>();
        co_await Hop{m_worker};
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            work();
            co_await Hop{home.get()};
        } else {
            auto result = work();
            co_await Hop{home.get()};
            co_return result;
        }
    }

private:
    // Resumes the coroutine from the event loop of the thread `target` lives in.
    struct Hop {
        QObject* target;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const {
            QMetaObject::invokeMethod(
                target, [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
        void await_resume() const noexcept {}
    };

    QThread m_thread;
    QObject* m_worker = new QObject();
};

} // namespace marrowby
