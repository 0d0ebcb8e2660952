#include "support/AwaitTask.h"
#include "support/InMemoryStore.h"
#include "support/RawRows.h"
#include "support/TestCalendars.h"

#include "store/PersistentReviewStore.h"
#include "store/StoreWriteCounts.h"

#include <functional>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

const Instant kNine(800'000'000.0);

ActivitySegment segmentAt(double offset) {
    ActivitySegment s;
    s.id = QUuid::createUuid();
    s.start = Instant(kNine.secondsSinceReferenceDate + offset);
    s.end = Instant(kNine.secondsSinceReferenceDate + offset + 300);
    s.kind = ActivityKind::work;
    s.application =
        ApplicationIdentity{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")};
    s.evidence = ContextEvidence::applicationOnly;
    s.origin = SegmentOrigin::observed;
    s.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
    return s;
}

// Readers that hold everything but segments rely on this split: only capture's segment saves
// leave the count of writes beyond segments alone; every committed write counts in the total;
// a write that rolls back counts nowhere.
TEST(StoreWriteCounts, OnlySegmentSavesLeaveTheCountBeyondSegmentsAlone) {
    InMemoryStore memory;
    PersistentReviewStore reviewStore(memory.container);
    RawRows raw(*memory.container);
    const CalendarContext calendar = calendarIn("Europe/Berlin");
    const Client client{QUuid::createUuid(), QStringLiteral("Acme"), false, std::nullopt};
    struct Case {
        const char* what;
        std::function<void()> write;
        StoreWriteCounts added;
    };
    const std::vector<Case> cases = {
        {"segments saved",
         [&] {
             awaitTask(memory.segments->saveSegments({segmentAt(0), segmentAt(300)}));
         },
         {1, 0}},
        {"a segment replaced",
         [&] {
             ActivitySegment replaced = segmentAt(600);
             awaitTask(memory.segments->saveSegments({replaced}));
             replaced.end = Instant(replaced.end.secondsSinceReferenceDate + 60);
             awaitTask(memory.segments->saveSegments({replaced}));
         },
         {2, 0}},
        {"a client saved", [&] { awaitTask(reviewStore.saveClient(client)); }, {1, 1}},
        {"segment reviews saved",
         [&] {
             awaitTask(reviewStore.saveSegmentReviews(
                 {{QUuid::createUuid(), SegmentReview{std::nullopt, true, false}}}));
         },
         {1, 1}},
        {"history deleted",
         [&] { awaitTask(reviewStore.deleteActivity(ActivityDataScope::allHistory(), calendar)); },
         {1, 1}},
        {"a segment save the store refuses",
         [&] {
             raw.refuseWrites(QStringLiteral("ActivitySegmentEntity"));
             EXPECT_ANY_THROW(awaitTask(memory.segments->saveSegments({segmentAt(900)})));
             raw.allowWrites(QStringLiteral("ActivitySegmentEntity"));
         },
         {0, 0}},
        {"a client save the store refuses",
         [&] {
             raw.refuseWrites(QStringLiteral("ClientEntity"));
             EXPECT_ANY_THROW(awaitTask(reviewStore.saveClient(
                 Client{QUuid::createUuid(), QStringLiteral("Other"), false, std::nullopt})));
             raw.allowWrites(QStringLiteral("ClientEntity"));
         },
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoreWriteCounts before = committedStoreWriteCounts();
        c.write();
        const StoreWriteCounts after = committedStoreWriteCounts();
        EXPECT_EQ(after.all - before.all, c.added.all);
        EXPECT_EQ(after.beyondSegments - before.beyondSegments, c.added.beyondSegments);
        EXPECT_EQ(committedStoreWrites(), after.all);
    }
}

} // namespace
