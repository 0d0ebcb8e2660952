#pragma once

#include "capture/ContinuousClockSleeping.h"
#include "domain/LocalDay.h"

#include <QCoreApplication>
#include <algorithm>
#include <coroutine>
#include <vector>

namespace marrowby::test {

// Runs queued resumptions and other posted work until the event queue is quiet.
inline void pumpEvents() {
    for (int pass = 0; pass < 50; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// One fake time line for capture: the wall clock (TimeSource), the continuous clock that its
// sleeps measure, and the awake time an idle provider reports. `advance` lets time pass with
// the computer awake; `suspend` lets it pass asleep. Sleeps end in deadline order, each at its own
// moment, with posted work run in between, so a 15 s poll over ten minutes really samples forty
// times.
class FakeCaptureClock final : public TimeSource, public ContinuousClockSleeping {
public:
    explicit FakeCaptureClock(Instant start) : m_wall(start) {}

    Instant now() const override { return m_wall; }
    double awakeSeconds() const { return m_awake; }
    double continuousSeconds() const { return m_continuous; }

    QCoro::Task<> sleep(double seconds, CancellationToken token = {}) override {
        if (!(seconds > 0) || token.isCancelled())
            co_return;
        // The awaiter adds the sleeper under this order number. (Kept out of the co_await
        // expression: GCC 12 destroys non-trivial temporaries there twice.)
        const unsigned long order = m_order;
        const auto cancellation = token.onCancel([this, order] { cancel(order); });
        co_await Awaiter{this, m_continuous + seconds};
    }

    void advance(double seconds) { run(seconds); }
    // The computer sleeps for `seconds`: wall and continuous time move, awake time does not,
    // and nothing runs. Sleeps that came due end at the next `advance` (advance(0) at once).
    void suspend(double seconds) {
        m_wall = m_wall + seconds;
        m_continuous += seconds;
    }
    // Moves the wall clock alone (a clock change); no sleep ends.
    void setWall(Instant wall) { m_wall = wall; }

    size_t sleepingCount() const { return m_sleepers.size(); }

private:
    struct Sleeper {
        double deadline;
        unsigned long order;
        std::coroutine_handle<> handle;
    };
    struct Awaiter {
        FakeCaptureClock* clock;
        double deadline;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            clock->m_sleepers.push_back({deadline, clock->m_order++, handle});
        }
        void await_resume() const noexcept {}
    };

    // A cancelled sleep ends at once, resumed from the event loop like a real one.
    void cancel(unsigned long order) {
        const auto found =
            std::find_if(m_sleepers.begin(), m_sleepers.end(),
                         [order](const Sleeper& sleeper) { return sleeper.order == order; });
        if (found == m_sleepers.end())
            return;
        const std::coroutine_handle<> handle = found->handle;
        m_sleepers.erase(found);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    void run(double seconds) {
        const double end = m_continuous + seconds;
        pumpEvents();
        for (;;) {
            auto due = std::min_element(m_sleepers.begin(), m_sleepers.end(),
                                        [](const Sleeper& a, const Sleeper& b) {
                                            return a.deadline < b.deadline ||
                                                   (a.deadline == b.deadline && a.order < b.order);
                                        });
            if (due == m_sleepers.end() || due->deadline > end)
                break;
            const Sleeper sleeper = *due;
            m_sleepers.erase(due);
            moveTo(std::max(sleeper.deadline, m_continuous));
            sleeper.handle.resume();
            pumpEvents();
        }
        moveTo(end);
        pumpEvents();
    }

    void moveTo(double continuous) {
        const double step = continuous - m_continuous;
        m_wall = m_wall + step;
        m_awake += step;
        m_continuous = continuous;
    }

    Instant m_wall;
    double m_continuous = 0;
    double m_awake = 1000;
    unsigned long m_order = 0;
    std::vector<Sleeper> m_sleepers;
};

} // namespace marrowby::test
