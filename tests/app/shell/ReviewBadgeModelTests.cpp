/*
 * Checks ReviewBadgeModel's count of days in the last ninety, today included, that hold work and
 * have no approval matching their current revision. The fixture saves segments through an
 * ObservedSegmentRepository over an in-memory store; that repository counts interval reads and can
 * be made to fail. Days are approved through a PersistentReviewStore on the same container, and
 * the fixed clock moves "today" only when advanced. Each refresh awaits badge.refresh with both
 * stores, and a signal spy records every change of the count.
 */
#include "engines/ReviewTestData.h"
#include "review/engine/StoredDayReading.h"
#include "shell/model/ReviewBadgeModel.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/FixedTimeSource.h"
#include "support/InMemoryStore.h"
#include "support/ObservedSegmentRepository.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;
using marrowby::test::awaitTask;

namespace {

// Members are built in declaration order: memory exists before segments and review wrap it, and
// the clock exists before badge takes it.
class ReviewBadgeModelTest : public ::testing::Test {
protected:
    test::InMemoryStore memory;
    std::shared_ptr<test::ObservedSegmentRepository> segments =
        std::make_shared<test::ObservedSegmentRepository>(*memory.segments);
    std::shared_ptr<PersistentReviewStore> review =
        std::make_shared<PersistentReviewStore>(memory.container);
    std::shared_ptr<test::FixedTimeSource> clock = std::make_shared<test::FixedTimeSource>(at(0));
    ReviewBadgeModel badge{calendar(), clock};
    // Records each emission of unresolvedDayCountChanged, so the tests can show that a refresh
    // giving the same count emits nothing.
    QSignalSpy changes{&badge, &ReviewBadgeModel::unresolvedDayCountChanged};
    // Segment ids start at 100 and increase, so every saved segment is distinct, even two on the
    // same day.
    quint64 nextID = 100;

    // Half an hour of editor work on the day `daysBack` days before today.
    LocalDay workOnDay(int daysBack) {
        // The offset is taken on calendar dates, not seconds, so the result is always a whole
        // local day; daysBack 0 is the day holding at(0).
        const LocalDay day = calendar().dayOfDate(calendar().date(at(0)).addDays(-daysBack));
        // The segment runs from ten hours to ten and a half hours after the day starts, always
        // within that day.
        ActivitySegment s =
            segment(id(nextID++), day.start + 36000, day.start + 37800, ActivityKind::work);
        s.application = app(QStringLiteral("org.example.Editor"));
        awaitTask(segments->saveSegments({s}));
        return day;
    }

    void markReady(const LocalDay& day) {
        // The same review store fills the four review roles and the last role is left null;
        // dayReading then gives the day's current revision.
        DayReadingRepositories stores{segments.get(), review.get(), review.get(),
                                      review.get(),   review.get(), nullptr};
        const DayReadingResult result = awaitTask(dayReading(stores, {day}, calendar()));
        ASSERT_EQ(result.readings.size(), 1);
        ReviewedLayerMutation mutation;
        // The approval carries the revision just read, so it matches only until the day's work
        // changes and gives a new revision.
        mutation.approval = ReviewedDayApproval{day, result.readings.first().revision, at(0)};
        awaitTask(review->applyReviewedLayerMutation(mutation));
    }

    int refresh() {
        awaitTask(badge.refresh(segments, review));
        return badge.unresolvedDayCount();
    }
};

} // namespace

// The count goes 0 to 1, then 1 to 0 on the first store-less refresh; the second store-less
// refresh keeps 0 and emits nothing, hence two changes.
TEST_F(ReviewBadgeModelTest, WithoutAStoreTheCountIsZero) {
    workOnDay(0);
    EXPECT_EQ(refresh(), 1);
    awaitTask(badge.refresh(nullptr, review));
    EXPECT_EQ(badge.unresolvedDayCount(), 0);
    awaitTask(badge.refresh(segments, nullptr));
    EXPECT_EQ(badge.unresolvedDayCount(), 0);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(ReviewBadgeModelTest, CountsDaysWithWorkOfTheLastNinetyDaysIncludingToday) {
    EXPECT_EQ(refresh(), 0); // ninety quiet days
    EXPECT_EQ(changes.count(), 0);
    // The window is today and the 89 days before it, so 90 days back is one day too far.
    workOnDay(90); // outside the window
    EXPECT_EQ(refresh(), 0);
    workOnDay(89);
    EXPECT_EQ(refresh(), 1);
    workOnDay(0);
    workOnDay(0); // a second piece of work on the same day counts once
    EXPECT_EQ(refresh(), 2);
    // Two emissions, for 0 to 1 and 1 to 2.
    EXPECT_EQ(changes.count(), 2);
    // The same count again: no notification.
    EXPECT_EQ(refresh(), 2);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(ReviewBadgeModelTest, AReadyDayStopsCountingUntilItsWorkChanges) {
    const LocalDay day = workOnDay(3);
    workOnDay(1);
    EXPECT_EQ(refresh(), 2);
    markReady(day);
    EXPECT_EQ(refresh(), 1);
    // A second segment on that day changes its revision, so the approval no longer matches and the
    // day counts again.
    workOnDay(3); // edited after it was marked ready
    EXPECT_EQ(refresh(), 2);
}

TEST_F(ReviewBadgeModelTest, AFailingReadKeepsThePreviousCount) {
    workOnDay(2);
    EXPECT_EQ(refresh(), 1);
    workOnDay(4);
    segments->failing = true;
    // The read fails, so the count stays 1 and no change is emitted, though the new day is not yet
    // counted.
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(changes.count(), 1);
    segments->failing = false;
    EXPECT_EQ(refresh(), 2);
}

// Moving between screens counts again; with nothing written and the same today it would read
// ninety days for the same answer.
TEST_F(ReviewBadgeModelTest, ReadsAgainOnlyAfterAWriteAnotherDayOrAFailure) {
    workOnDay(2);
    EXPECT_EQ(refresh(), 1);
    // Snapshot of interval reads after the first count, to tell a fresh read from a reused answer.
    const int firstReads = segments->intervalReads;
    EXPECT_GT(firstReads, 0);
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(segments->intervalReads, firstReads) << "nothing written: nothing read";

    workOnDay(5); // a write
    EXPECT_EQ(refresh(), 2);
    EXPECT_GT(segments->intervalReads, firstReads);

    int reads = segments->intervalReads;
    // Moving to the next day shifts the window, so the model reads again with nothing written;
    // both work days stay inside it, so the count stays 2.
    clock->advance(24 * 3600); // tomorrow: the window moves
    EXPECT_EQ(refresh(), 2);
    EXPECT_GT(segments->intervalReads, reads);

    reads = segments->intervalReads;
    segments->failing = true;
    // The write happens while reads fail, so the refresh keeps the old count.
    workOnDay(1);
    EXPECT_EQ(refresh(), 2); // failed: the count stays
    segments->failing = false;
    EXPECT_EQ(refresh(), 3) << "a failed count is read again";
    // More than one read has happened since the snapshot, so the successful refresh read again
    // after the failed one.
    EXPECT_GT(segments->intervalReads, reads + 1);

    // Without stores and back: counted afresh.
    awaitTask(badge.refresh(segments, nullptr));
    // A refresh without the review store sets the count to 0, and the next refresh with both
    // stores gives 3 again.
    EXPECT_EQ(badge.unresolvedDayCount(), 0);
    EXPECT_EQ(refresh(), 3);
}
