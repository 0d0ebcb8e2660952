#pragma once

#include "capture/CancellationToken.h"
#include "capture/ContinuousClockSleeping.h"

#include <QCoroTask>
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace marrowby {

// The outcome of an operation raced against a deadline: its result, or nothing when the
// deadline came first.
template <typename T> struct BoundedOutcome {
    std::optional<T> completed;

    static BoundedOutcome deadlineExpired() { return {}; }
    bool isDeadlineExpired() const { return !completed; }
};

// A one-shot cell: the first offered outcome wins and resumes the one waiter exactly once,
// whichever of offer and wait comes first. The waiter is never resumed under the lock.
template <typename T> class FirstOutcome {
public:
    void offer(BoundedOutcome<T> outcome) {
        std::coroutine_handle<> waiter;
        {
            std::lock_guard lock(m_mutex);
            if (m_outcome)
                return;
            m_outcome = std::move(outcome);
            waiter = std::exchange(m_waiter, {});
        }
        if (waiter)
            waiter.resume();
    }

    auto wait() {
        struct Awaiter {
            FirstOutcome* cell;
            bool await_ready() const noexcept { return false; }
            bool await_suspend(std::coroutine_handle<> handle) {
                std::lock_guard lock(cell->m_mutex);
                if (cell->m_outcome)
                    return false; // already decided: go on at once
                cell->m_waiter = handle;
                return true;
            }
            BoundedOutcome<T> await_resume() {
                std::lock_guard lock(cell->m_mutex);
                return *cell->m_outcome;
            }
        };
        return Awaiter{this};
    }

    bool isDecided() const {
        std::lock_guard lock(m_mutex);
        return m_outcome.has_value();
    }

private:
    mutable std::mutex m_mutex;
    std::optional<BoundedOutcome<T>> m_outcome;
    std::coroutine_handle<> m_waiter;
};

// Runs an operation against a deadline measured on the continuous clock. Whichever finishes
// first decides; a late operation keeps running on its own and its late offer is ignored, so a
// flush that hangs never holds up the caller beyond the deadline; a deadline that lost ends.
class BoundedShutdown {
public:
    template <typename T>
    static QCoro::Task<BoundedOutcome<T>> run(double deadlineSeconds,
                                              std::shared_ptr<ContinuousClockSleeping> sleeper,
                                              std::function<QCoro::Task<T>()> operation) {
        auto cell = std::make_shared<FirstOutcome<T>>();
        // Both tasks own the cell, so an offer after the race is decided still has a cell.
        auto racingOperation = runOperation<T>(cell, std::move(operation));
        const CancellationToken deadline;
        auto racingDeadline = runDeadline<T>(cell, std::move(sleeper), deadlineSeconds, deadline);
        BoundedOutcome<T> outcome = co_await cell->wait();
        // Once decided the deadline has nothing left to bound: its sleep ends now.
        deadline.cancel();
        co_return outcome;
    }

private:
    template <typename T>
    static QCoro::Task<> runOperation(std::shared_ptr<FirstOutcome<T>> cell,
                                      std::function<QCoro::Task<T>()> operation) {
        T result = co_await operation();
        cell->offer(BoundedOutcome<T>{std::move(result)});
    }

    template <typename T>
    static QCoro::Task<> runDeadline(std::shared_ptr<FirstOutcome<T>> cell,
                                     std::shared_ptr<ContinuousClockSleeping> sleeper,
                                     double seconds, CancellationToken deadline) {
        if (!cell->isDecided())
            co_await sleeper->sleep(seconds, deadline);
        cell->offer(BoundedOutcome<T>::deadlineExpired());
    }
};

} // namespace marrowby
