/*
 * Tests SegmentBuilder on its own: it takes observations, idle changes, gap starts and finish
 * calls, keeps at most one open segment, and appends each segment it closes to the caller's list.
 * Times are Berlin wall times converted by at(). observation() builds an editor observation whose
 * evidence is window-level unless the context is none. The cases cover what closes a segment, how
 * idle and gap segments start and end, cutting at each local midnight with per-piece zone offsets,
 * and which calendar stamps a closed segment.
 */
#include "capture/SegmentBuilder.h"
#include "support/TestCalendars.h"

#include <gtest/gtest.h>

using namespace marrowby;
using marrowby::test::calendarIn;
using marrowby::test::instantAt;

namespace {

const char* const kZone = "Europe/Berlin";

Instant at(const char* localTime) {
    return instantAt(localTime, kZone);
}

ContextObservation observation(Instant when, QString app = QStringLiteral("org.gnome.TextEditor"),
                               FocusedContext context = FocusedContext::windowTitle("notes.txt"),
                               QString name = QStringLiteral("Text Editor")) {
    return ContextObservation{
        ApplicationIdentity{std::move(app), std::move(name)}, context, std::nullopt,
        context.isNone() ? ContextEvidence::applicationOnly : ContextEvidence::applicationAndWindow,
        when};
}

class SegmentBuilderTest : public ::testing::Test {
protected:
    // Fixture tests share one builder and collect its closed segments in closed.
    SegmentBuilder builder{calendarIn(kZone)};
    QList<ActivitySegment> closed;
};

} // namespace

TEST_F(SegmentBuilderTest, SameContextContinuesTheOpenSegment) {
    builder.observe(observation(at("2026-05-04T09:00:00")), closed);
    builder.observe(observation(at("2026-05-04T09:10:00")), closed);
    EXPECT_TRUE(closed.isEmpty());
    ASSERT_TRUE(builder.open());
    EXPECT_EQ(builder.open()->start, at("2026-05-04T09:00:00"));
}

// Changing any one of display name, identifier, title kind (window versus document with the same
// text), browser domain or evidence closes the first segment. A new one opens at the change.
TEST_F(SegmentBuilderTest, AnyComparedDifferenceClosesTheWorkSegment) {
    const ContextObservation first = observation(at("2026-05-04T09:00:00"));
    std::vector<ContextObservation> changed(5, observation(at("2026-05-04T09:30:00")));
    changed[0].application.displayName = QStringLiteral("Editor");
    changed[1].application.bundleIdentifier = QStringLiteral("org.gnome.gedit");
    changed[2].context = FocusedContext::documentTitle("notes.txt"); // same text, other case
    changed[3].browserDomain = BrowserDomain::fromHost(QStringLiteral("example.com"));
    changed[4].evidence = ContextEvidence::applicationOnly;
    for (const ContextObservation& next : changed) {
        SegmentBuilder fresh(calendarIn(kZone));
        QList<ActivitySegment> out;
        fresh.observe(first, out);
        fresh.observe(next, out);
        ASSERT_EQ(out.size(), 1);
        const ActivitySegment& segment = out.first();
        EXPECT_EQ(segment.start, first.observedAt);
        EXPECT_EQ(segment.end, next.observedAt);
        EXPECT_EQ(segment.kind, ActivityKind::work);
        EXPECT_EQ(segment.application, first.application);
        EXPECT_EQ(segment.context, first.context);
        EXPECT_EQ(segment.evidence, ContextEvidence::applicationAndWindow);
        EXPECT_EQ(segment.origin, SegmentOrigin::observed);
        // 7200 seconds is Berlin's two-hour summer offset, stamped on the closed segment.
        EXPECT_EQ(segment.timeZone, (SegmentTimeZone{QStringLiteral("Europe/Berlin"), 7200}));
        EXPECT_FALSE(segment.gapReason);
        EXPECT_EQ(fresh.open()->start, next.observedAt);
    }
}

// The sequence is work 09:00–09:05, idle to 09:20, work to 09:30 and a sleep gap to 10:00. An
// observation in the same context still ends idle and gap segments because they are not work.
TEST_F(SegmentBuilderTest, ObservationEndsAnIdleOrGapSegmentEvenInTheSameContext) {
    builder.observe(observation(at("2026-05-04T09:00:00")), closed);
    builder.idleChanged(true, at("2026-05-04T09:05:00"), closed);
    builder.observe(observation(at("2026-05-04T09:20:00")), closed);
    builder.gapBegan(GapReason::systemSleep, at("2026-05-04T09:30:00"), closed);
    builder.observe(observation(at("2026-05-04T10:00:00")), closed);
    ASSERT_EQ(closed.size(), 4);
    EXPECT_EQ(closed[1].kind, ActivityKind::idle);
    EXPECT_EQ(closed[1].application, closed[0].application); // idle copies what preceded it
    EXPECT_EQ(closed[1].context, closed[0].context);
    EXPECT_EQ(closed[1].evidence, ContextEvidence::applicationAndWindow);
    EXPECT_EQ(closed[1].end, at("2026-05-04T09:20:00"));
    EXPECT_EQ(closed[3].kind, ActivityKind::gap);
    EXPECT_EQ(closed[3].gapReason, GapReason::systemSleep);
    EXPECT_EQ(closed[3].evidence, ContextEvidence::none);
    EXPECT_FALSE(closed[3].application);
    EXPECT_EQ(closed[3].end, at("2026-05-04T10:00:00"));
    EXPECT_FALSE(builder.isIdle());
}

// An end exactly at midnight makes no cut. The span over three midnights yields four pieces, each
// with a new id.
TEST_F(SegmentBuilderTest, SegmentsAreCutAtEveryLocalMidnight) {
    struct Case {
        const char* start;
        const char* end;
        std::vector<const char*> cuts;
    };
    const Case cases[] = {
        {"2026-05-04T23:00:00", "2026-05-05T01:00:00", {"2026-05-05T00:00:00"}},
        {"2026-05-04T23:00:00", "2026-05-05T00:00:00", {}},
        {"2026-05-04T22:00:00",
         "2026-05-07T08:00:00",
         {"2026-05-05T00:00:00", "2026-05-06T00:00:00", "2026-05-07T00:00:00"}},
    };
    for (const Case& c : cases) {
        SegmentBuilder fresh(calendarIn(kZone));
        QList<ActivitySegment> out;
        fresh.observe(observation(at(c.start)), out);
        fresh.finish(at(c.end), out);
        ASSERT_EQ(out.size(), qsizetype(c.cuts.size() + 1)) << c.start;
        Instant expectedStart = at(c.start);
        for (qsizetype i = 0; i < out.size(); ++i) {
            const Instant expectedEnd = i < qsizetype(c.cuts.size()) ? at(c.cuts[i]) : at(c.end);
            EXPECT_EQ(out[i].start, expectedStart);
            EXPECT_EQ(out[i].end, expectedEnd);
            EXPECT_EQ(out[i].kind, ActivityKind::work);
            EXPECT_EQ(out[i].context, FocusedContext::windowTitle("notes.txt"));
            if (i > 0) {
                EXPECT_NE(out[i].id, out[i - 1].id);
            }
            expectedStart = expectedEnd;
        }
        EXPECT_FALSE(fresh.open());
    }
}

TEST_F(SegmentBuilderTest, PiecesAcrossADaylightSavingChangeCarryTheirOwnOffsets) {
    // Berlin moves from +1 h to +2 h at 02:00 on 29 March 2026; that day has 23 hours.
    builder.observe(observation(at("2026-03-28T23:00:00")), closed);
    // The segment open from 23:00 is cut at two midnights. The piece to midnight and the whole
    // 23-hour changeover day keep +1 h, taken at each piece's start, and the last piece from
    // midnight carries +2 h.
    builder.gapBegan(GapReason::capturePaused, at("2026-03-30T01:00:00"), closed);
    ASSERT_EQ(closed.size(), 3);
    EXPECT_EQ(closed[0].timeZone.secondsFromGMT, 3600);
    EXPECT_EQ(closed[1].timeZone.secondsFromGMT, 3600); // starts at midnight, before the change
    EXPECT_EQ(closed[2].timeZone.secondsFromGMT, 7200);
    EXPECT_DOUBLE_EQ(closed[1].duration(), 23 * 3600.0);
    EXPECT_EQ(closed[2].start, at("2026-03-30T00:00:00"));
}

// Observed at 23:30 UTC (01:30 in Berlin), then closed after switching to UTC. The cut falls at
// UTC midnight, not Berlin's, and the piece is stamped UTC with offset 0.
TEST_F(SegmentBuilderTest, CalendarInForceAtClosingCutsAndStamps) {
    builder.observe(observation(instantAt("2026-05-04T23:30:00", "UTC")), closed);
    builder.setCalendarContext(calendarIn("UTC"));
    builder.finish(instantAt("2026-05-05T00:30:00", "UTC"), closed);
    ASSERT_EQ(closed.size(), 2);
    EXPECT_EQ(closed[0].end, instantAt("2026-05-05T00:00:00", "UTC"));
    EXPECT_EQ(closed[0].timeZone, (SegmentTimeZone{QStringLiteral("UTC"), 0}));
}

// close works on a bare OpenSegment and returns no piece for an empty or negative span.
TEST_F(SegmentBuilderTest, ClosingAtOrBeforeTheStartYieldsNothing) {
    SegmentBuilder::OpenSegment open;
    open.start = at("2026-05-04T09:00:00");
    open.kind = ActivityKind::work;
    EXPECT_TRUE(builder.close(open, at("2026-05-04T09:00:00")).isEmpty());
    EXPECT_TRUE(builder.close(open, at("2026-05-04T08:00:00")).isEmpty());
}

TEST_F(SegmentBuilderTest, IdleFollowsItsTransitions) {
    // Becoming idle with nothing open: an idle segment without application.
    builder.idleChanged(true, at("2026-05-04T09:00:00"), closed);
    // Only transitions act; a repeated idle signal with the same value changes nothing.
    builder.idleChanged(true, at("2026-05-04T09:01:00"), closed); // repeated: nothing
    ASSERT_TRUE(builder.open());
    EXPECT_EQ(builder.open()->kind, ActivityKind::idle);
    EXPECT_EQ(builder.open()->start, at("2026-05-04T09:00:00"));
    EXPECT_FALSE(builder.open()->application);
    EXPECT_EQ(builder.open()->evidence, ContextEvidence::applicationOnly);
    // Idle ending closes it and leaves nothing open.
    builder.idleChanged(false, at("2026-05-04T09:30:00"), closed);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].kind, ActivityKind::idle);
    EXPECT_EQ(closed[0].evidence, ContextEvidence::applicationOnly);
    EXPECT_FALSE(builder.open());
    builder.idleChanged(false, at("2026-05-04T09:40:00"), closed);
    EXPECT_EQ(closed.size(), 1);
}

// While a gap is open, going idle only sets the flag. The next observation clears the flag and
// closes the gap with its reason.
TEST_F(SegmentBuilderTest, IdleDuringAGapOnlySetsTheFlag) {
    builder.gapBegan(GapReason::sessionInactive, at("2026-05-04T09:00:00"), closed);
    builder.idleChanged(true, at("2026-05-04T09:10:00"), closed);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(builder.isIdle());
    EXPECT_EQ(builder.open()->kind, ActivityKind::gap);
    builder.observe(observation(at("2026-05-04T09:20:00")), closed);
    EXPECT_FALSE(builder.isIdle());
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].gapReason, GapReason::sessionInactive);
}

// A repeated gap reason keeps the 09:00 start. A different reason closes the sleep gap at 09:10
// and opens a new one.
TEST_F(SegmentBuilderTest, GapOfTheSameReasonContinuesAndAnotherReasonReplacesIt) {
    builder.gapBegan(GapReason::systemSleep, at("2026-05-04T09:00:00"), closed);
    builder.gapBegan(GapReason::systemSleep, at("2026-05-04T09:05:00"), closed);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_EQ(builder.open()->start, at("2026-05-04T09:00:00"));
    builder.gapBegan(GapReason::sessionInactive, at("2026-05-04T09:10:00"), closed);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].gapReason, GapReason::systemSleep);
    EXPECT_EQ(closed[0].end, at("2026-05-04T09:10:00"));
    EXPECT_EQ(builder.open()->gapReason, GapReason::sessionInactive);
}
