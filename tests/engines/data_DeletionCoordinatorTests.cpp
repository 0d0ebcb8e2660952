/*
 * Checks that the deletion coordinator brackets store deletion with the capture writer barrier. It
 * asks whether the barrier holds, resolves pending writes, deletes, and releases once whether the
 * delete succeeds, is refused or fails. A logging wrapper around the real store appends its start
 * and outcome to the barrier's own event list, so one list shows the order of both. The fixture
 * seeds one Berlin segment on the tested day before each test.
 */
#include "support/FakeCaptureWriterBarrier.h"
#include "support/ReviewStoreTesting.h"
#include "support/TestCalendars.h"

#include "data/engine/ActivityDeletionCoordinator.h"
#include "data/engine/ActivityDeletionRefused.h"
#include "store/PersistentActivitySegmentRepository.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

const char* const kZone = "Europe/Berlin";

// The real store, with the moment its deletion finishes logged among the barrier's calls.
class LoggedStore final : public ActivityDataRepository {
public:
    // Holds references only: the wrapped store and the event list must outlive the wrapper.
    LoggedStore(ActivityDataRepository& store, QStringList& events)
        : m_store(store), m_events(events) {}
    QCoro::Task<QList<LocalDay>> affectedDays(ActivityDataScope scope,
                                              CalendarContext calendar) override {
        // Passed through without logging, so the event list shows only deletion and barrier calls.
        co_return co_await m_store.affectedDays(scope, calendar);
    }
    QCoro::Task<ActivityDeletionSummary> deleteActivity(ActivityDataScope scope,
                                                        CalendarContext calendar) override {
        // Logged before awaiting, then either "deleted" or "failed". Rethrowing keeps the store's
        // own error for the coordinator to pass on.
        m_events.append(QStringLiteral("delete"));
        try {
            auto summary = co_await m_store.deleteActivity(scope, calendar);
            m_events.append(QStringLiteral("deleted"));
            co_return summary;
        } catch (...) {
            m_events.append(QStringLiteral("failed"));
            throw;
        }
    }

private:
    ActivityDataRepository& m_store;
    QStringList& m_events;
};

class DeletionCoordinator : public ReviewStoreTest {
protected:
    PersistentActivitySegmentRepository segments{container};
    FakeCaptureWriterBarrier barrier;
    // Declared after the barrier because it binds to barrier.events, so store and barrier events
    // land in one ordered list.
    LoggedStore logged{*store, barrier.events};
    CalendarContext calendar = calendarIn(kZone);
    LocalDay day = calendar.day(instantAt("2026-03-10T12:00:00", kZone));

    void SetUp() override {
        ActivitySegment segment;
        segment.id = QUuid::createUuid();
        segment.start = instantAt("2026-03-10T09:00:00", kZone);
        segment.end = instantAt("2026-03-10T10:00:00", kZone);
        segment.timeZone = SegmentTimeZone{QString::fromLatin1(kZone), 3600};
        awaitTask(segments.saveSegments({segment}));
    }

    // A fresh coordinator per call. A null writer means there is no capture barrier to consult.
    ActivityDeletionSummary deleting(CaptureWriterBarrier* writer,
                                     ActivityDataScope scope = ActivityDataScope::allHistory()) {
        ActivityDeletionCoordinator coordinator(logged, writer, calendar);
        return awaitTask(coordinator.deleteActivity(scope));
    }
    qint64 storedSegments() { return raw.count(QStringLiteral("ActivitySegmentEntity")); }
};

TEST_F(DeletionCoordinator, WithoutCaptureOrUnsavedEvidenceTheStoreDeletesAtOnce) {
    // With no writer, the store deletes straight away and the barrier logs nothing.
    EXPECT_EQ(deleting(nullptr).segments, 1);

    // When the barrier reports that it does not hold, it is only asked, with no resolve or
    // release, and it receives the day range's interval.
    barrier.holds = false;
    const auto range = ActivityDataScope::localDays(day, day);
    deleting(&barrier, range);

    EXPECT_EQ(barrier.events, (QStringList{"delete", "deleted", "holds", "delete", "deleted"}));
    EXPECT_EQ(barrier.askedInterval,
              std::optional(range.interval(calendar))); // the range's whole day
}

TEST_F(DeletionCoordinator, ResolvedBarrierIsReleasedOnceAfterTheStoreFinished) {
    // The expected summary compares all three fields. The second test shows release comes only
    // after the store finishes.
    EXPECT_EQ(deleting(&barrier), (ActivityDeletionSummary{1, 1, 0}));

    EXPECT_EQ(barrier.events, (QStringList{"holds", "resolve", "delete", "deleted", "release"}));
    // The whole history has no interval.
    ASSERT_TRUE(barrier.askedInterval);
    // askedInterval is set, which shows the barrier was asked, but holds no interval, because all
    // history has no bounds.
    EXPECT_EQ(*barrier.askedInterval, std::nullopt);
    EXPECT_EQ(storedSegments(), 0);
}

TEST_F(DeletionCoordinator, UnsavedEvidenceRefusesWithItsCountAndOneRelease) {
    // One unsaved interval makes the coordinator refuse before deleting. It still releases once,
    // and the segment stays stored.
    barrier.outcome = CaptureWriterBarrierOutcome::unresolved(1);

    const auto refusal = errorOf<ActivityDeletionRefused>([&] { deleting(&barrier); });

    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->unsavedSegmentCount(), 1);
    EXPECT_EQ(refusal->message(),
              "The local store would not accept 1 recently recorded interval, so nothing was "
              "deleted. Try again once the store is answering.");
    EXPECT_EQ(barrier.events, (QStringList{"holds", "resolve", "release"}));
    EXPECT_EQ(storedSegments(), 1);
}

TEST_F(DeletionCoordinator, StoreFailureReleasesOnceThenPassesTheStoresError) {
    // Makes the store reject DELETE on segment rows, so the delete throws after the barrier was
    // resolved.
    refuseWrites(QStringLiteral("ActivitySegmentEntity"), QStringLiteral("DELETE"));

    EXPECT_TRUE(errorOf<StoreError>([&] { deleting(&barrier); }));

    EXPECT_EQ(barrier.events, (QStringList{"holds", "resolve", "delete", "failed", "release"}));
    EXPECT_EQ(storedSegments(), 1);
}

TEST(ActivityDeletionRefusedText, CountsIntervalsInTheSingularForOneOnly) {
    // Zero and counts above one all take the plural wording. Only 1, checked above, is singular.
    for (long count : {0L, 2L, 12L}) {
        EXPECT_TRUE(ActivityDeletionRefused(count).message().startsWith(
            QStringLiteral("The local store would not accept %1 recently recorded intervals, so "
                           "nothing was deleted.")
                .arg(count)));
    }
}

} // namespace
