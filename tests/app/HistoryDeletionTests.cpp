/*
 * Tests HistoryDeletion against a review store and a fake capture-writer barrier. It checks that
 * the deleted signal fires only on success, and that an unresolved barrier or a closed store
 * surfaces as a typed error. It also checks that concurrent deletions are serialised, so each
 * barrier cycle of holds, resolve and release ends before the next begins.
 */
#include "support/FakeCaptureWriterBarrier.h"
#include "support/ReviewStoreTesting.h"
#include "support/TestCalendars.h"

#include "app/HistoryDeletion.h"
#include "data/engine/ActivityDeletionRefused.h"
#include "data/engine/ActivityDeletionUnavailable.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

class HistoryDeletionTest : public ReviewStoreTest {
protected:
    FakeCaptureWriterBarrier barrier;
    bool storeOpen = true;
    // The three callbacks supply the store (null while storeOpen is false), the fake barrier, and
    // a Berlin calendar.
    HistoryDeletion deletion{
        {[this]() -> ActivityDataRepository* { return storeOpen ? store.get() : nullptr; },
         [this]() -> CaptureWriterBarrier* { return &barrier; },
         [] { return calendarIn("Europe/Berlin"); }}};
    // Counts deleted signals, through the connection made in SetUp.
    int deleted = 0;
    void SetUp() override {
        QObject::connect(&deletion, &HistoryDeletion::deleted, [this] { ++deleted; });
    }
};

TEST_F(HistoryDeletionTest, SuccessIsAnnouncedOnceAndFailuresNever) {
    awaitTask(deletion.deleteActivityData(ActivityDataScope::allHistory()));
    EXPECT_EQ(deleted, 1);

    // An unresolved barrier outcome makes the next deletion fail with ActivityDeletionRefused.
    barrier.outcome = CaptureWriterBarrierOutcome::unresolved(2);
    EXPECT_TRUE(errorOf<ActivityDeletionRefused>(
        [&] { awaitTask(deletion.deleteActivityData(ActivityDataScope::allHistory())); }));
    storeOpen = false;
    const auto unavailable = errorOf<ActivityDeletionUnavailable>(
        [&] { awaitTask(deletion.deleteActivityData(ActivityDataScope::allHistory())); });
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->message(), "The local store is unavailable, so nothing was deleted.");
    // Neither failure emitted deleted, so the count stays at the one success.
    EXPECT_EQ(deleted, 1);
}

TEST_F(HistoryDeletionTest, DeletionsRunOneAtATimeSoNoReleaseFallsInsideAnotherDelete) {
    bool firstDone = false;
    bool secondDone = false;
    auto first = [&]() -> QCoro::Task<> {
        co_await deletion.deleteActivityData(ActivityDataScope::allHistory());
        firstDone = true;
    };
    auto second = [&]() -> QCoro::Task<> {
        co_await deletion.deleteActivityData(ActivityDataScope::allHistory());
        secondDone = true;
    };
    auto a = first();
    auto b = second();
    // isDeleting is already true once both coroutines have started, before any event is processed.
    EXPECT_TRUE(deletion.isDeleting());
    QEventLoop loop;
    while (!(firstDone && secondDone))
        loop.processEvents(QEventLoop::WaitForMoreEvents);

    // The second deletion's holds come only after the first's release; an interleaved list would
    // mean two deletions overlapped.
    EXPECT_EQ(barrier.events,
              (QStringList{"holds", "resolve", "release", "holds", "resolve", "release"}));
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(deletion.isDeleting());
}

} // namespace
