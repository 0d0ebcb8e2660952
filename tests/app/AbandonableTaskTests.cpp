#include "app/AbandonableTask.h"
#include "capture/AsyncStream.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

struct Watch {
    int received = 0;
    bool frameGone = false;
    bool ended = false;
};

// Counts what the stream gives until it ends, as the capture status mirror does.
AbandonableTask consume(AsyncStream<int> stream, std::shared_ptr<Watch> watch) {
    struct FrameGuard {
        std::shared_ptr<Watch> watch;
        ~FrameGuard() { watch->frameGone = true; }
    } guard{watch};
    while (co_await stream.next())
        ++watch->received;
    watch->ended = true;
}

} // namespace

TEST(AbandonableTask, AbandonedWhileWaitingItsFrameGoesAndNothingResumesIt) {
    auto [stream, continuation] = AsyncStream<int>::make();
    bool producerStopped = false;
    continuation.setOnTermination([&producerStopped] { producerStopped = true; });
    auto watch = std::make_shared<Watch>();
    AbandonableTask task = consume(std::move(stream), watch);
    continuation.yield(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(watch->received, 1);
    EXPECT_FALSE(task.isFinished());

    // A value is on its way when the owner lets go: the queued resume must find no one.
    continuation.yield(2);
    task.abandon();
    EXPECT_TRUE(watch->frameGone);
    EXPECT_TRUE(producerStopped) << "the producer was not told the consumer is gone";
    QCoreApplication::processEvents();
    EXPECT_EQ(watch->received, 1);
    EXPECT_FALSE(watch->ended);
    EXPECT_TRUE(task.isFinished());
}

TEST(AbandonableTask, ACoroutineThatEndsSaysSoAndItsOwnerStillLetsGoOnce) {
    auto [stream, continuation] = AsyncStream<int>::make();
    auto watch = std::make_shared<Watch>();
    {
        AbandonableTask task = consume(std::move(stream), watch);
        continuation.finish();
        EXPECT_FALSE(task.isFinished());
        QCoreApplication::processEvents();
        EXPECT_TRUE(watch->ended);
        EXPECT_TRUE(watch->frameGone);
        EXPECT_TRUE(task.isFinished());
        // Moved, the task is owned once: only the new owner destroys the frame.
        AbandonableTask moved = std::move(task);
        EXPECT_TRUE(moved.isFinished());
    }
}
