/*
 * Tests AsyncStream, a producer-consumer pair: the continuation yields and finishes, and the
 * stream is read by a coroutine through next() or all at once by takeBuffered(). The tests check
 * buffering order, resumption on the consumer's thread, and that the termination handler runs once
 * whether the consumer is dropped or the producer finishes.
 */
#include "capture/AsyncStream.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace marrowby;
using namespace std::chrono_literals;

namespace {

// Reads until next() gives an empty value, which comes after finish once the buffer is drained;
// the stream is taken by value, so callers move it in.
QCoro::Task<QList<int>> drain(AsyncStream<int> stream) {
    QList<int> values;
    while (auto value = co_await stream.next())
        values.append(*value);
    co_return values;
}

} // namespace

TEST(AsyncStream, QueuesEveryValueUntilTheConsumerAsksAndEndsAfterFinish) {
    auto [stream, continuation] = AsyncStream<int>::make();
    // No consumer is waiting yet, so all 1000 values are buffered; the yield after finish returns
    // false and drops its value, which is why 999 is last.
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(continuation.yield(i));
    continuation.finish();
    EXPECT_FALSE(continuation.yield(1000));

    const auto values = QCoro::waitFor(drain(std::move(stream)));
    ASSERT_EQ(values.size(), 1000);
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 999);
}

TEST(AsyncStream, WaitingConsumerIsResumedOnItsOwnThreadWhenAnotherThreadYields) {
    auto [stream, continuation] = AsyncStream<int>::make();
    QThread* consumerThread = QThread::currentThread();
    QThread* resumedOn = nullptr;
    // The producer copies the continuation into its own thread and sleeps 20 ms, so the consumer
    // is normally already waiting in next() when 7 arrives.
    std::thread producer([continuation = continuation] {
        std::this_thread::sleep_for(20ms);
        continuation.yield(7);
        continuation.yield(8);
        continuation.finish();
    });
    auto consume = [&](AsyncStream<int> s) -> QCoro::Task<QList<int>> {
        QList<int> values;
        while (auto value = co_await s.next()) {
            resumedOn = QThread::currentThread();
            values.append(*value);
        }
        co_return values;
    };
    const auto values = QCoro::waitFor(consume(std::move(stream)));
    producer.join();
    EXPECT_EQ(values, (QList<int>{7, 8}));
    EXPECT_EQ(resumedOn, consumerThread);
}

// The continuation is copied out so that it outlives the pair. Leaving the block destroys the
// stream, which runs the handler; later yields fail, and finish does not run the handler again.
TEST(AsyncStream, DroppingTheConsumerRunsTheTerminationHandlerOnceAndRefusesLaterValues) {
    int terminations = 0;
    AsyncStreamContinuation<int> continuation;
    {
        auto pair = AsyncStream<int>::make();
        continuation = pair.continuation;
        continuation.setOnTermination([&] { ++terminations; });
        EXPECT_FALSE(continuation.isTerminated());
    }
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(continuation.isTerminated());
    EXPECT_FALSE(continuation.yield(1));
    continuation.finish();
    EXPECT_EQ(terminations, 1);
}

// finish terminates the stream, but values already buffered stay readable.
TEST(AsyncStream, FinishingRunsTheTerminationHandlerAndKeepsQueuedValuesForTheConsumer) {
    auto [stream, continuation] = AsyncStream<int>::make();
    int terminations = 0;
    continuation.setOnTermination([&] { ++terminations; });
    continuation.yield(1);
    continuation.finish();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(stream.takeBuffered(), QList<int>{1});
    EXPECT_TRUE(stream.isFinished());
}
