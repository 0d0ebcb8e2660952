/*
 * Checks the coroutine building blocks that capture runs on: the boot-clock sleeper measured
 * against real elapsed time, the cancellation token's handler rules, and the single-value OneShot
 * awaitable.
 */
#include "capture/BootClockSleeper.h"
#include "capture/CancellationToken.h"
#include "capture/OneShot.h"
#include "support/AwaitTask.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace marrowby;
using marrowby::test::awaitTask;

// A 50 ms sleep takes at least 45 ms of real time. Zero and negative lengths return almost at
// once.
TEST(BootClockSleeper, WaitsAboutTheRequestedTime) {
    BootClockSleeper sleeper;
    QElapsedTimer timer;
    timer.start();
    awaitTask(sleeper.sleep(0.05));
    EXPECT_GE(timer.elapsed(), 45);
    EXPECT_LT(timer.elapsed(), 1000);
    timer.restart();
    awaitTask(sleeper.sleep(0)); // nothing to wait for
    awaitTask(sleeper.sleep(-1));
    EXPECT_LT(timer.elapsed(), 100);
}

// Two cancels run the kept handler once, and a released registration never runs. A handler added
// after cancelling runs at once, and a copy shares the cancelled state.
TEST(CancellationToken, RunsEachLiveHandlerOnceAndLateOnesAtOnce) {
    CancellationToken token;
    int kept = 0, released = 0, late = 0;
    const auto keptRegistration = token.onCancel([&] { ++kept; });
    {
        const auto releasedRegistration = token.onCancel([&] { ++released; });
    }
    EXPECT_FALSE(token.isCancelled());
    token.cancel();
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(released, 0) << "a handler whose registration ended never runs";
    const auto lateRegistration = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1);
    const CancellationToken copy = token;
    EXPECT_TRUE(copy.isCancelled());
}

// Cancelling must not resume the sleeping coroutine inside cancel(). It finishes when the task is
// awaited, long before 60 s.
TEST(BootClockSleeper, ACancelledSleepEndsSoonButNeverInsideTheCancel) {
    BootClockSleeper sleeper;
    CancellationToken token;
    bool ended = false;
    auto sleeping = [](BootClockSleeper& sleeper, CancellationToken token,
                       bool& ended) -> QCoro::Task<> {
        co_await sleeper.sleep(60, token);
        ended = true;
    };
    QElapsedTimer timer;
    timer.start();
    auto task = sleeping(sleeper, token, ended);
    token.cancel();
    EXPECT_FALSE(ended);
    awaitTask(std::move(task));
    EXPECT_TRUE(ended);
    EXPECT_LT(timer.elapsed(), 1000);
    awaitTask(sleeper.sleep(60, token)); // already cancelled: no wait at all
    EXPECT_LT(timer.elapsed(), 1000);
}

// value keeps the first resume's 7. The later 8 is dropped, and the awaiter continues only once
// the event loop runs.
TEST(OneShot, ResumesItsAwaiterOnceFromTheEventLoop) {
    OneShot<int> shot;
    bool done = false;
    int value = 0;
    auto waiter = [&]() -> QCoro::Task<> {
        value = co_await shot;
        done = true;
    };
    auto task = waiter();
    shot.resume(7);
    EXPECT_FALSE(done); // never from inside `resume`
    shot.resume(8);     // ignored
    awaitTask(std::move(task));
    EXPECT_TRUE(done);
    EXPECT_EQ(value, 7);
}
