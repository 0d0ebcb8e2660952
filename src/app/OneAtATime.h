#pragma once

#include "capture/OneShot.h"

#include <QCoroTask>
#include <deque>
#include <memory>

namespace marrowby {

// Runs a model's asynchronous operations one at a time, in the order they were started: each
// begins only after every earlier one has ended, so it reads the state the earlier ones left
// behind instead of interleaving with them at their awaits.
//
//     co_await turns.begin();
//     if (!self) co_return;            // the owner is gone; so is its queue
//     const auto turn = turns.hold();  // the turn ends when `turn` goes
class OneAtATime {
    struct State {
        bool busy = false;
        std::deque<OneShot<Nothing>> waiting;
        // The next waiter inherits the turn; without one the queue falls idle.
        void handOn() {
            if (waiting.empty()) {
                busy = false;
                return;
            }
            OneShot<Nothing> next = waiting.front();
            waiting.pop_front();
            next.resume(Nothing{});
        }
    };

public:
    // Ends its turn when destroyed.
    class Turn {
    public:
        explicit Turn(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        Turn(Turn&& other) noexcept = default;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn() {
            if (m_state)
                m_state->handOn();
        }

    private:
        std::shared_ptr<State> m_state;
    };

    OneAtATime() : m_state(std::make_shared<State>()) {}

    // Completes when every operation that began before has ended; the caller then holds the
    // turn and must take it with `hold`.
    QCoro::Task<void> begin() {
        const std::shared_ptr<State> state = m_state;
        if (state->busy) {
            OneShot<Nothing> turn;
            state->waiting.push_back(turn);
            co_await turn;
        }
        state->busy = true;
    }
    [[nodiscard]] Turn hold() const { return Turn(m_state); }

    bool isBusy() const { return m_state->busy; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace marrowby
