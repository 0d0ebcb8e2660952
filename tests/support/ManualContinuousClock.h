#pragma once

#include "capture/ContinuousClockSleeping.h"

#include <coroutine>
#include <utility>
#include <vector>

namespace marrowby::test {

// Sleeps that end only when the test says so; every requested duration is recorded.
class ManualContinuousClock final : public ContinuousClockSleeping {
public:
    QCoro::Task<> sleep(double seconds) override {
        m_requested.push_back(seconds);
        co_await Awaiter{this};
    }

    // Ends every sleep now in progress (sleeps started while they resume wait for the next
    // call).
    void wakeAll() {
        auto waiting = std::exchange(m_waiting, {});
        for (auto handle : waiting)
            handle.resume();
    }

    size_t sleepingCount() const { return m_waiting.size(); }
    const std::vector<double>& requestedDurations() const { return m_requested; }

private:
    struct Awaiter {
        ManualContinuousClock* clock;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { clock->m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    std::vector<std::coroutine_handle<>> m_waiting;
    std::vector<double> m_requested;
};

} // namespace marrowby::test
