#include "support/AwaitTask.h"
#include "support/ObservedReviewStore.h"

#include <QCoroSignal>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace marrowby;
using namespace std::chrono_literals;

namespace {

// Ends when the gate opens, with `ended` set.
QCoro::Task<int> endsAtTheGate(test::StoreGate* gate, bool* ended) {
    co_await qCoro(gate, &test::StoreGate::opened);
    *ended = true;
    co_return 7;
}

QCoro::Task<int> fails() {
    throw std::runtime_error("the disk is full");
    co_return 0;
}

} // namespace

TEST(AwaitTask, ATaskThatDoesNotEndFailsNamingWhatAndWhereItWasAwaited) {
    test::StoreGate gate;
    bool ended = false;
    try {
        test::awaitTaskWithin(endsAtTheGate(&gate, &ended), 50ms, "the gated read");
        ADD_FAILURE() << "awaitTaskWithin returned";
    } catch (const std::runtime_error& failure) {
        const std::string text = failure.what();
        EXPECT_NE(text.find("the gated read"), std::string::npos) << text;
        EXPECT_NE(text.find("support_AwaitTaskTests.cpp:"), std::string::npos) << text;
        EXPECT_NE(text.find("did not end within 50 ms"), std::string::npos) << text;
    }
    // Ending after the waiting gave up touches nothing of the waiting.
    gate.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
}

TEST(AwaitTask, ReturnsTheResultOrRethrowsTheFailure) {
    test::StoreGate gate;
    bool ended = false;
    QTimer::singleShot(0, &gate, &test::StoreGate::open);
    EXPECT_EQ(test::awaitTask(endsAtTheGate(&gate, &ended)), 7);
    EXPECT_THROW(test::awaitTask(fails()), std::runtime_error);
}
