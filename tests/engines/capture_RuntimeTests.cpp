#include "capture/BootClockSleeper.h"
#include "capture/OneShot.h"
#include "support/AwaitTask.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace marrowby;
using marrowby::test::awaitTask;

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
