/*
 * Checks the write counters and the span log that the review store and the segment repository keep
 * for readers that hold what they read. Both tests read the counters as differences from a
 * snapshot taken through `committedStoreWriteCounts`, which takes no store, so writes made earlier
 * in the process never upset a case. The first test seeds a client, a project, two segments and
 * one reviewed item, then runs a table of writes in order. After each write it compares the growth
 * of `all`, `beyondSegments` and `anyDay`, and checks the span that `spannedWritesSince` reports.
 * The second test saves more segments than the span log holds and shows that old readers still see
 * every write.
 */
#include "support/AwaitTask.h"
#include "support/InMemoryStore.h"
#include "support/RawRows.h"
#include "support/TestCalendars.h"

#include "store/PersistentReviewStore.h"
#include "store/StoreWriteCounts.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Every segment and interval below is placed by an offset in seconds from this one instant, so the
// cases state their times as offsets.
const Instant kNine(800'000'000.0);

// A 300-second observed work segment starting `offset` seconds after kNine. It gets a fresh id on
// each call, so two calls with the same offset still save as two segments: segmentAt(600) covers
// 600 to 900.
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

// A reviewed item covering exactly the segment's time, assigned to the project and its client,
// with one source slice naming the segment. The cases below rewrite it by reusing its id.
ReviewedWorkItem itemOver(const ActivitySegment& segment, const LocalDay& day,
                          const Project& project, const CalendarContext& calendar) {
    return ReviewedWorkItem(QUuid::createUuid(), day, segment.start, segment.end,
                            ReviewedItemOrigin::observedReviewed,
                            AttributionAssignment{project.clientID, project.id, true}, std::nullopt,
                            {ReviewedSourceSlice{segment.id, segment.start, segment.end}},
                            ReviewedItemDisposition::included, calendar);
}

// interval(600, 1200) runs from kNine + 600 to kNine + 1200, the span the first case expects from
// segments at 600 and 900 that last 300 seconds each.
DateInterval interval(double from, double to) {
    return DateInterval{Instant(kNine.secondsSinceReferenceDate + from),
                        Instant(kNine.secondsSinceReferenceDate + to)};
}

// Readers that hold what they read rely on these counts: only capture's segment saves leave the
// count of writes beyond segments alone; only writes that may change what any day reads count
// in `anyDay` (segment saves and reviewed-layer writes report the time they reach instead, and
// export records change no day's activity or review); every committed write counts in the
// total; a write that rolls back counts nowhere. The spans reported cover everything the write
// changed: the stored versions replaced or removed too.
TEST(StoreWriteCounts, EachWriteCountsAsFarAsItMayReachAndReportsTheTimeItChanged) {
    InMemoryStore memory;
    PersistentReviewStore reviewStore(memory.container);
    RawRows raw(*memory.container);
    const CalendarContext calendar = calendarIn("Europe/Berlin");
    const LocalDay day = calendar.day(kNine);
    const Client client{QUuid::createUuid(), QStringLiteral("Acme"), false, std::nullopt};
    const Project project{QUuid::createUuid(), client.id, QStringLiteral("Website"), true, false};
    // The client and project are saved before the item assigned to them. These setup writes come
    // before any case's snapshot, so no case counts them.
    awaitTask(reviewStore.saveClient(client));
    awaitTask(reviewStore.saveProject(project));
    const ActivitySegment stored = segmentAt(0);
    // Only `stored` is later replaced and reviewed; the segment at 3600 stays as saved.
    awaitTask(memory.segments->saveSegments({stored, segmentAt(3600)}));
    ReviewedWorkItem item = itemOver(stored, day, project, calendar);
    awaitTask(
        reviewStore.applyReviewedLayerMutation(ReviewedLayerMutation{{item}, {}, {}, {}, {}}));
    // One write and what it must add. The `added` triples below read as all, beyondSegments,
    // anyDay: segment saves give {1, 0, 0} and a client rename gives {1, 1, 1}.
    struct Case {
        const char* what;
        std::function<void()> write;
        StoreWriteCounts added;
        // The time the write reports it changed: all of it, not necessarily only it.
        std::optional<DateInterval> reaches;
    };
    // The cases share the store and run in this order, so each one sees what the earlier ones
    // left. For example, the removal case removes the item as the move case stored it.
    const std::vector<Case> cases = {
        {"segments saved",
         [&] {
             awaitTask(memory.segments->saveSegments({segmentAt(600), segmentAt(900)}));
         },
         {1, 0, 0},
         interval(600, 1200)},
        {"a segment replaced by a later one",
         [&] {
             // Saving under the same id replaces the stored version. The expected span runs from
             // 0, where the old version lay, to 7500, where the new one ends, because the replaced
             // version counts as changed too.
             ActivitySegment replaced = stored;
             replaced.start = Instant(kNine.secondsSinceReferenceDate + 7200);
             replaced.end = Instant(kNine.secondsSinceReferenceDate + 7500);
             awaitTask(memory.segments->saveSegments({replaced}));
         },
         {1, 0, 0},
         interval(0, 7500)},
        {"a reviewed item described",
         [&] {
             // Same id, day, times and slices, with only a description added; the case expects a
             // span from the day's start to the item's end.
             item = ReviewedWorkItem(item.id(), item.day(), item.start(), item.end(), item.origin(),
                                     item.assignment(), QStringLiteral("Call"), item.slices(),
                                     item.disposition(), calendar);
             awaitTask(reviewStore.applyReviewedLayerMutation(
                 ReviewedLayerMutation{{item}, {}, {}, {}, {}}));
         },
         {1, 1, 0},
         DateInterval{day.start, item.end()}},
        {"a reviewed item moved to the next day",
         [&] {
             // The item moves to 01:00 to 02:00 of the next day with no slices. The expected span
             // reaches from the old day's start to the new end, covering both versions.
             const LocalDay next = calendar.nextDay(day);
             const ReviewedWorkItem moved(item.id(), next, next.start + 3600.0, next.start + 7200.0,
                                          ReviewedItemOrigin::manual, item.assignment(),
                                          std::nullopt, {}, item.disposition(), calendar);
             awaitTask(reviewStore.applyReviewedLayerMutation(
                 ReviewedLayerMutation{{moved}, {}, {}, {}, {}}));
             // Keeps the moved version, so the removal case below removes the item as it now
             // stands.
             item = moved;
         },
         {1, 1, 0},
         DateInterval{day.start, calendar.nextDay(day).start + 7200.0}},
        {"a reviewed item removed",
         [&] {
             awaitTask(reviewStore.applyReviewedLayerMutation(
                 ReviewedLayerMutation{{}, {item.id()}, {}, {}, {}}));
         },
         {1, 1, 0},
         DateInterval{calendar.nextDay(day).start, item.end()}},
        {"a stored segment reviewed",
         [&] {
             // After the replacement case, `stored` lies at 7200 to 7500, so reviewing it reports
             // that span.
             awaitTask(reviewStore.applyReviewedLayerMutation(ReviewedLayerMutation{
                 {}, {}, {{stored.id, SegmentReview{std::nullopt, true, false}}}, {}, {}}));
         },
         {1, 1, 0},
         interval(7200, 7500)},
        {"a day approved",
         [&] {
             // The approval reports a span at the day's start. Only containment is checked below,
             // so any span that includes that instant passes.
             awaitTask(reviewStore.applyReviewedLayerMutation(ReviewedLayerMutation{
                 {}, {}, {}, {}, ReviewedDayApproval{day, ReviewedDayRevision{}, kNine}}));
         },
         {1, 1, 0},
         DateInterval{day.start, day.start}},
        {"a segment that is not stored reviewed",
         [&] {
             // A review of an id with no stored segment has no time to report: it counts in anyDay
             // and leaves no span.
             awaitTask(reviewStore.applyReviewedLayerMutation(ReviewedLayerMutation{
                 {},
                 {},
                 {{QUuid::createUuid(), SegmentReview{std::nullopt, true, false}}},
                 {},
                 {}}));
         },
         {1, 1, 1},
         std::nullopt},
        {"an export recorded",
         [&] {
             // An export record counts as a write beyond segments but reaches no day, so it adds
             // nothing to anyDay and no span.
             ExportSnapshot snapshot;
             snapshot.id = QUuid::createUuid();
             snapshot.createdAt = kNine;
             snapshot.rangeStart = day;
             snapshot.rangeEnd = day;
             awaitTask(reviewStore.recordExportSnapshot(snapshot));
         },
         {1, 1, 0},
         std::nullopt},
        {"a client renamed",
         [&] {
             awaitTask(reviewStore.saveClient(
                 Client{client.id, QStringLiteral("Acme Corporation"), false, std::nullopt}));
         },
         {1, 1, 1},
         std::nullopt},
        {"segment reviews saved",
         [&] {
             // Unlike a review made through the reviewed-layer mutation, saving reviews this way
             // counts in anyDay and reports no span.
             awaitTask(reviewStore.saveSegmentReviews(
                 {{QUuid::createUuid(), SegmentReview{std::nullopt, true, false}}}));
         },
         {1, 1, 1},
         std::nullopt},
        {"history deleted",
         [&] { awaitTask(reviewStore.deleteActivity(ActivityDataScope::allHistory(), calendar)); },
         {1, 1, 1},
         std::nullopt},
        {"a segment save the store refuses",
         [&] {
             // With the segment table refusing writes the save throws and rolls back, so nothing
             // may count. Writes are allowed again right after, since the later cases need the
             // store usable.
             raw.refuseWrites(QStringLiteral("ActivitySegmentEntity"));
             EXPECT_ANY_THROW(awaitTask(memory.segments->saveSegments({segmentAt(900)})));
             raw.allowWrites(QStringLiteral("ActivitySegmentEntity"));
         },
         {0, 0, 0},
         std::nullopt},
        {"a client save the store refuses",
         [&] {
             raw.refuseWrites(QStringLiteral("ClientEntity"));
             EXPECT_ANY_THROW(awaitTask(reviewStore.saveClient(
                 Client{QUuid::createUuid(), QStringLiteral("Other"), false, std::nullopt})));
             raw.allowWrites(QStringLiteral("ClientEntity"));
         },
         {0, 0, 0},
         std::nullopt},
    };
    // SCOPED_TRACE puts the case's name on any failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoreWriteCounts before = committedStoreWriteCounts();
        c.write();
        const StoreWriteCounts after = committedStoreWriteCounts();
        EXPECT_EQ(after.all - before.all, c.added.all);
        EXPECT_EQ(after.beyondSegments - before.beyondSegments, c.added.beyondSegments);
        EXPECT_EQ(after.anyDay - before.anyDay, c.added.anyDay);
        // The plain write count must agree with the total in the snapshot just taken.
        EXPECT_EQ(committedStoreWrites(), after.all);
        // These are the spans of the writes committed after the count `before.all`. A span may be
        // wider than the write, so only its start and end bounds are checked.
        const QList<DateInterval> spans = spannedWritesSince(before.all);
        if (c.reaches) {
            ASSERT_EQ(spans.size(), 1);
            EXPECT_LE(spans[0].start, c.reaches->start);
            EXPECT_GE(spans[0].end, c.reaches->end);
        } else {
            EXPECT_TRUE(spans.isEmpty());
        }
    }
}

// Capture saves a segment at every switch, so the spans are kept in a log of bounded size: an
// old reader is told of every write since it read, joined with others maybe, never missed.
TEST(StoreWriteCounts, AnOldReaderIsToldOfEverySpanSinceItRead) {
    InMemoryStore memory;
    const StoreWriteCounts before = committedStoreWriteCounts();
    // 1500 single-segment saves are more than the 1024 spans the log may return, so older spans
    // must be joined rather than dropped.
    constexpr int kSaves = 1500;
    for (int i = 0; i < kSaves; ++i)
        awaitTask(memory.segments->saveSegments({segmentAt(600.0 * i)}));
    const StoreWriteCounts middle = committedStoreWriteCounts();
    // One more save a day before all the others, far from any joined span, so it can be told
    // apart.
    awaitTask(memory.segments->saveSegments({segmentAt(-86400.0)}));
    const auto covers = [](const QList<DateInterval>& spans, const DateInterval& written) {
        return std::any_of(spans.cbegin(), spans.cend(), [&](const DateInterval& span) {
            return span.start <= written.start && span.end >= written.end;
        });
    };
    const QList<DateInterval> sinceBefore = spannedWritesSince(before.all);
    EXPECT_LE(sinceBefore.size(), 1024) << "the log stays small";
    for (int i = 0; i < kSaves; ++i) {
        // Every one of the 1500 saves must still lie inside some returned span, joined or not.
        EXPECT_TRUE(covers(sinceBefore, interval(600.0 * i, 600.0 * i + 300))) << i;
    }
    EXPECT_TRUE(covers(sinceBefore, interval(-86400.0, -86100.0)));
    const QList<DateInterval> sinceMiddle = spannedWritesSince(middle.all);
    // The one write since `middle` comes back on its own and exact, not merged into the older
    // spans.
    ASSERT_EQ(sinceMiddle.size(), 1) << "the latest writes stay apart";
    EXPECT_EQ(sinceMiddle[0], interval(-86400.0, -86100.0));
    // Asking from the current count finds no writes left to report.
    EXPECT_TRUE(spannedWritesSince(committedStoreWrites()).isEmpty());
}

} // namespace
