#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace marrowby {

// A continuation that is resumed exactly once with a value: the sender keeps one copy and
// awaits it, the receiver keeps another and calls `resume`. The awaiting coroutine is resumed
// from the event loop of the main thread, never from inside the `resume` call, so the receiver
// finishes its own step first. Later `resume` calls are ignored.
template <typename T> class OneShot {
public:
    OneShot() : m_state(std::make_shared<State>()) {}

    void resume(T value) const {
        if (m_state->value)
            return;
        m_state->value = std::move(value);
        if (auto waiter = std::exchange(m_state->waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }
    bool isResumed() const { return m_state->value.has_value(); }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<typename OneShot::State> state)
            : m_state(std::move(state)) {}
        bool await_ready() const { return m_state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { m_state->waiter = handle; }
        T await_resume() { return *m_state->value; }

    private:
        std::shared_ptr<typename OneShot::State> m_state;
    };

    Awaiter operator co_await() const { return Awaiter(m_state); }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

// The value a one-shot continuation that carries nothing is resumed with.
struct Nothing {
    bool operator==(const Nothing&) const = default;
};

} // namespace marrowby
