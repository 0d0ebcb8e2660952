#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace marrowby {

// A flag shared between a task and whoever may cancel it. Cancelling is cooperative: the task
// looks at the flag after each suspension and ends itself. A wait that could last long (a
// sleep, the next value of a stream) registers a handler that ends it early, so a cancelled
// task is not left suspended for good.
class CancellationToken {
    struct State {
        std::atomic<bool> cancelled{false};
        std::mutex mutex;
        unsigned long nextID = 0;
        std::map<unsigned long, std::function<void()>> handlers;
    };

public:
    // Keeps a handler registered while it lives.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept
            : m_state(std::move(other.m_state)), m_id(other.m_id) {}
        Registration& operator=(Registration&& other) noexcept {
            if (this != &other) {
                release();
                m_state = std::move(other.m_state);
                m_id = other.m_id;
            }
            return *this;
        }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { release(); }

    private:
        friend class CancellationToken;
        Registration(std::shared_ptr<State> state, unsigned long id)
            : m_state(std::move(state)), m_id(id) {}
        void release() {
            // Held until the lock is given back: this may be the state's last owner.
            const std::shared_ptr<State> state = std::move(m_state);
            if (!state)
                return;
            std::lock_guard lock(state->mutex);
            state->handlers.erase(m_id);
        }

        std::shared_ptr<State> m_state;
        unsigned long m_id = 0;
    };

    CancellationToken() : m_state(std::make_shared<State>()) {}

    // Raises the flag and runs every registered handler once, inside this call and under the
    // token's lock (so a handler whose registration has ended never runs). Handlers must not
    // use the token, nor resume the waiting task directly: they post its resumption.
    void cancel() const {
        if (!m_state)
            return;
        std::lock_guard lock(m_state->mutex);
        if (m_state->cancelled.exchange(true))
            return;
        for (auto& [id, handler] : std::exchange(m_state->handlers, {}))
            handler();
    }
    // A token moved from is never cancelled.
    bool isCancelled() const { return m_state && m_state->cancelled.load(); }

    // Runs `handler` when the token is cancelled (at once when it already is), unless the
    // registration has ended by then.
    [[nodiscard]] Registration onCancel(std::function<void()> handler) const {
        if (!m_state)
            return {};
        std::lock_guard lock(m_state->mutex);
        if (m_state->cancelled.load()) {
            handler();
            return {};
        }
        const unsigned long id = m_state->nextID++;
        m_state->handlers.emplace(id, std::move(handler));
        return Registration(m_state, id);
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace marrowby
