#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QQueue>
#include <QThread>

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace marrowby {

template <typename T> class AsyncStreamContinuation;

namespace detail {

// The state shared by the two ends of one stream. The consumer side lives on the thread that
// made the stream; producers may yield from any thread, and a waiting consumer is always
// resumed later from its own thread's event loop, never from inside the producer's call.
template <typename T> struct AsyncStreamState {
    std::mutex mutex;
    QQueue<T> buffer;
    bool finished = false;
    bool terminated = false;
    std::coroutine_handle<> waiter;
    std::function<void()> onTermination;
    // A consumer resumption that has been posted but has not run yet.
    std::coroutine_handle<> pendingResume;
    QObject* consumerContext = nullptr; // owned through contextKeeper
    std::shared_ptr<QObject> contextKeeper;

    // Called with the mutex held; gives the handler to run after releasing it.
    std::function<void()> terminateLocked() {
        if (terminated)
            return {};
        terminated = true;
        return std::exchange(onTermination, {});
    }

    void wakeWaiterLocked(const std::shared_ptr<AsyncStreamState>& self) {
        if (!waiter || !consumerContext)
            return;
        auto handle = std::exchange(waiter, {});
        pendingResume = handle;
        std::weak_ptr<AsyncStreamState> weak = self;
        QMetaObject::invokeMethod(
            consumerContext,
            [weak, handle] {
                auto state = weak.lock();
                if (!state)
                    return;
                {
                    std::lock_guard lock(state->mutex);
                    if (state->pendingResume != handle)
                        return;
                    state->pendingResume = {};
                }
                handle.resume();
            },
            Qt::QueuedConnection);
    }
};

} // namespace detail

// An unbounded stream of values from producers to one consumer. Producers never wait and
// nothing is dropped: values queue until the consumer asks for them. The stream ends when a
// producer finishes it; once the consumer lets go of its end, the termination handler runs
// so producers can stop their work.
template <typename T> class AsyncStream {
public:
    struct Pair;
    static Pair make();

    AsyncStream() = default;
    AsyncStream(AsyncStream&&) noexcept = default;
    AsyncStream& operator=(AsyncStream&& other) noexcept {
        if (this != &other) {
            release();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;
    ~AsyncStream() { release(); }

    bool isValid() const { return bool(m_state); }

    class NextAwaiter {
    public:
        explicit NextAwaiter(std::shared_ptr<detail::AsyncStreamState<T>> state)
            : m_state(std::move(state)) {}
        NextAwaiter(NextAwaiter&& other) noexcept
            : m_state(std::move(other.m_state)), m_handle(std::exchange(other.m_handle, {})) {}
        ~NextAwaiter() {
            // A consumer destroyed while waiting must not be resumed later.
            if (m_state && m_handle) {
                std::lock_guard lock(m_state->mutex);
                if (m_state->waiter == m_handle)
                    m_state->waiter = {};
                if (m_state->pendingResume == m_handle)
                    m_state->pendingResume = {};
            }
        }

        bool await_ready() {
            if (!m_state)
                return true;
            std::lock_guard lock(m_state->mutex);
            return !m_state->buffer.isEmpty() || m_state->finished;
        }
        bool await_suspend(std::coroutine_handle<> handle) {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->buffer.isEmpty() || m_state->finished)
                return false;
            m_handle = handle;
            m_state->waiter = handle;
            return true;
        }
        std::optional<T> await_resume() {
            m_handle = {};
            if (!m_state)
                return std::nullopt;
            std::lock_guard lock(m_state->mutex);
            if (m_state->buffer.isEmpty())
                return std::nullopt;
            return m_state->buffer.dequeue();
        }

    private:
        std::shared_ptr<detail::AsyncStreamState<T>> m_state;
        std::coroutine_handle<> m_handle;
    };

    // The next value; nothing once the stream is finished and drained. Only one consumer may
    // wait at a time.
    NextAwaiter next() { return NextAwaiter(m_state); }

    // Ends the consumer's current wait early when called on the consumer's thread: the waiting
    // `next` gives what is queued, or nothing. Does nothing when no one waits or the stream is
    // gone. (A producer that is cancelled uses it to stop waiting for a value that may never
    // come.)
    std::function<void()> waitEnder() const {
        std::weak_ptr<detail::AsyncStreamState<T>> weak = m_state;
        return [weak] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->wakeWaiterLocked(state);
            }
        };
    }

    // The values already queued, without waiting (for tests and synchronous consumers).
    QList<T> takeBuffered() {
        if (!m_state)
            return {};
        std::lock_guard lock(m_state->mutex);
        QList<T> values(m_state->buffer.begin(), m_state->buffer.end());
        m_state->buffer.clear();
        return values;
    }
    bool isFinished() const {
        if (!m_state)
            return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->finished && m_state->buffer.isEmpty();
    }

private:
    friend class AsyncStreamContinuation<T>;
    explicit AsyncStream(std::shared_ptr<detail::AsyncStreamState<T>> state)
        : m_state(std::move(state)) {}

    void release() {
        if (!m_state)
            return;
        std::function<void()> handler;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->waiter = {};
            m_state->pendingResume = {};
            handler = m_state->terminateLocked();
        }
        m_state.reset();
        if (handler)
            handler();
    }

    std::shared_ptr<detail::AsyncStreamState<T>> m_state;
};

// The producing end. Copies share the stream; any of them may yield or finish.
template <typename T> class AsyncStreamContinuation {
public:
    AsyncStreamContinuation() = default;

    // Queues a value; false when the stream has ended (finished or its consumer is gone).
    bool yield(T value) const {
        if (!m_state)
            return false;
        std::lock_guard lock(m_state->mutex);
        if (m_state->finished || m_state->terminated)
            return false;
        m_state->buffer.enqueue(std::move(value));
        m_state->wakeWaiterLocked(m_state);
        return true;
    }

    // Ends the stream: the consumer receives what is queued, then nothing.
    void finish() const {
        if (!m_state)
            return;
        std::function<void()> handler;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->finished)
                return;
            m_state->finished = true;
            m_state->wakeWaiterLocked(m_state);
            handler = m_state->terminateLocked();
        }
        if (handler)
            handler();
    }

    // Runs once, when the stream is finished or its consumer lets go of it.
    void setOnTermination(std::function<void()> handler) const {
        if (!m_state)
            return;
        bool runNow = false;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->terminated)
                runNow = true;
            else
                m_state->onTermination = std::move(handler);
        }
        if (runNow && handler)
            handler();
    }

    bool isTerminated() const {
        if (!m_state)
            return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->terminated;
    }

    bool operator==(const AsyncStreamContinuation& other) const { return m_state == other.m_state; }

private:
    friend class AsyncStream<T>;
    explicit AsyncStreamContinuation(std::shared_ptr<detail::AsyncStreamState<T>> state)
        : m_state(std::move(state)) {}

    std::shared_ptr<detail::AsyncStreamState<T>> m_state;
};

template <typename T> struct AsyncStream<T>::Pair {
    AsyncStream<T> stream;
    AsyncStreamContinuation<T> continuation;
};

// Makes a stream whose consumer is resumed on the calling thread.
template <typename T> typename AsyncStream<T>::Pair AsyncStream<T>::make() {
    auto state = std::make_shared<detail::AsyncStreamState<T>>();
    // A context object in the consumer's thread receives the queued resumptions; it is
    // deleted through deleteLater so it always dies on its own thread.
    auto* context = new QObject();
    state->consumerContext = context;
    state->contextKeeper =
        std::shared_ptr<QObject>(context, [](QObject* object) { object->deleteLater(); });
    return Pair{AsyncStream<T>(state), AsyncStreamContinuation<T>(state)};
}

} // namespace marrowby
