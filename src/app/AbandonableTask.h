#pragma once

#ifndef Q_MOC_RUN // moc cannot parse the standard coroutine header
#include <coroutine>
#endif
#include <exception>
#include <utility>

namespace marrowby {

// A coroutine that its owner may abandon: it starts at once, like a QCoro task, and
// destroying the AbandonableTask destroys its frame, finished or still suspended. (A dropped
// QCoro task runs on, and one whose awaited answer never comes stays suspended for good.)
//
// Only for a coroutine whose every await may be abandoned: its awaiters must unregister
// themselves when destroyed (as AsyncStream's `next` does), and it must not await a QCoro
// task, whose frame would be left behind. An exception escaping the coroutine ends the
// process, as in any other unguarded task.
class AbandonableTask {
public:
    struct promise_type {
        AbandonableTask get_return_object() {
            return AbandonableTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Kept until the owner destroys it, so the owner can always tell it has finished.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    AbandonableTask() = default;
    AbandonableTask(AbandonableTask&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {})) {}
    AbandonableTask& operator=(AbandonableTask&& other) noexcept {
        if (this != &other) {
            abandon();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    AbandonableTask(const AbandonableTask&) = delete;
    AbandonableTask& operator=(const AbandonableTask&) = delete;
    ~AbandonableTask() { abandon(); }

    bool isFinished() const { return !m_handle || m_handle.done(); }

    // Destroys the frame now; nothing of the coroutine runs afterwards.
    void abandon() {
        if (m_handle)
            std::exchange(m_handle, {}).destroy();
    }

private:
    explicit AbandonableTask(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}

    std::coroutine_handle<promise_type> m_handle;
};

} // namespace marrowby
