#pragma once

#include "capture/OneShot.h"

#include <QCoroTask>
#include <deque>
#include <exception>

namespace marrowby {

// Runs asynchronous operations one at a time on the main thread, in the order they asked:
// the next starts only once the one before it has finished, successfully or not.
class OperationQueue {
public:
    template <typename Operation> auto run(Operation operation) -> decltype(operation()) {
        co_await turn();
        std::exception_ptr failure;
        try {
            auto result = co_await operation();
            passOn();
            co_return result;
        } catch (...) {
            failure = std::current_exception();
        }
        passOn();
        std::rethrow_exception(failure);
    }

    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<> turn() {
        if (!m_busy) {
            m_busy = true;
            co_return;
        }
        OneShot<bool> ticket;
        m_waiting.push_back(ticket);
        co_await ticket;
    }
    // Hands the turn to the next in line (resumed from the event loop), or frees it.
    void passOn() {
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        OneShot<bool> next = m_waiting.front();
        m_waiting.pop_front();
        next.resume(true);
    }

    bool m_busy = false;
    std::deque<OneShot<bool>> m_waiting;
};

} // namespace marrowby
