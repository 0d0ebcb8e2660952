#pragma once

#include "capture/ContinuousClockSleeping.h"

#include <QCoreApplication>
#include <algorithm>
#include <coroutine>
#include <utility>
#include <vector>

namespace marrowby::test {

// Sleeps that end only when the test says so; every requested duration is recorded.
class ManualContinuousClock final : public ContinuousClockSleeping {
public:
    QCoro::Task<> sleep(double seconds, CancellationToken token = {}) override {
        m_requested.push_back(seconds);
        if (token.isCancelled())
            co_return;
        // The awaiter adds the sleeper under this number. (Kept out of the co_await expression:
        // GCC 12 destroys non-trivial temporaries there twice.)
        const unsigned long id = m_nextID;
        const auto cancellation = token.onCancel([this, id] { cancel(id); });
        co_await Awaiter{this};
    }

    // Ends every sleep now in progress (sleeps started while they resume wait for the next
    // call).
    void wakeAll() {
        auto waiting = std::exchange(m_waiting, {});
        for (const auto& sleeper : waiting)
            sleeper.handle.resume();
    }

    size_t sleepingCount() const { return m_waiting.size(); }
    const std::vector<double>& requestedDurations() const { return m_requested; }

private:
    struct Sleeper {
        unsigned long id;
        std::coroutine_handle<> handle;
    };
    struct Awaiter {
        ManualContinuousClock* clock;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            clock->m_waiting.push_back({clock->m_nextID++, handle});
        }
        void await_resume() const noexcept {}
    };

    // A cancelled sleep ends at once, resumed from the event loop like a real one.
    void cancel(unsigned long id) {
        const auto found = std::find_if(m_waiting.begin(), m_waiting.end(),
                                        [id](const Sleeper& sleeper) { return sleeper.id == id; });
        if (found == m_waiting.end())
            return;
        const std::coroutine_handle<> handle = found->handle;
        m_waiting.erase(found);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    std::vector<Sleeper> m_waiting;
    unsigned long m_nextID = 0;
    std::vector<double> m_requested;
};

} // namespace marrowby::test
