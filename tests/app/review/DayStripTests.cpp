/*
 * Tests how review timeline items become a day strip: time ticks placed as fractions of the
 * covered range, tinted bars, a spoken summary, and then bar layout, hit testing, spaced tick
 * labels and per-row hover labels. The helpers build work blocks in three attribution states (no
 * assignment, a suggested assignment, an assignment with a conflicting rule) and feed them through
 * dayStripPresentation with a 24-hour clock. Layout functions take the presentation's segments or
 * ticks plus a row width, so presentation is computed first and drawing geometry second.
 */
#include "ReviewModelFixture.h"

#include "review/model/DayStripPresentation.h"
#include "review/model/ReviewTimelineCommands.h"

#include <QDateTime>
#include <QElapsedTimer>

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// A 24-hour clock, so the texts read "09:10".
const QLocale kClock24(u"en_GB"_s);

// Times are seconds after the fixture's day start, passed through at(); every block shares one
// application so only times and attribution differ.
WorkBlock block(quint64 n, double from, double to) {
    WorkBlock b;
    b.id = id(n);
    b.start = at(from);
    b.end = at(to);
    b.application = app(u"org.example.Editor"_s);
    return b;
}
// One assignment reused as suggestion, conflict target and review decision, so tints and labels
// differ only by where it sits.
const AttributionAssignment kAssigned{id(0xC1), id(0xA1), true};

ReviewTimelineItem unassigned(quint64 n, double from, double to) {
    return ReviewTimelineItem::block(block(n, from, to));
}
ReviewTimelineItem suggested(quint64 n, double from, double to) {
    WorkBlock b = block(n, from, to);
    b.attribution.assignment = kAssigned;
    return ReviewTimelineItem::block(b);
}
ReviewTimelineItem conflicting(quint64 n, double from, double to) {
    WorkBlock b = block(n, from, to);
    b.attribution.assignment = kAssigned;
    b.attribution.conflictingRuleIDs = {id(0xF1)};
    return ReviewTimelineItem::block(b);
}

// Uses the fixture calendar's time zone, which the day-start comment below places in Berlin.
DayStripPresentation strip(const QList<ReviewTimelineItem>& items) {
    return dayStripPresentation(items, kClock24, calendar().timeZone());
}

// Tick IDs read "text@fraction", so two ticks with the same clock text still differ when they sit
// at different points of the range.
QStringList tickIDs(const DayStripPresentation& presentation) {
    QStringList ids;
    for (const DayStripPresentation::Tick& tick : presentation.ticks)
        ids << tick.id();
    return ids;
}

QStringList tickTexts(const DayStripPresentation& presentation) {
    QStringList texts;
    for (const DayStripPresentation::Tick& tick : presentation.ticks)
        texts << tick.text;
    return texts;
}

// The test day starts its clock at 09:00 Berlin.
constexpr double kMinute = 60.0;
constexpr double kHour = 3600.0;

// The range is 520 minutes; 10:00 lies 50 minutes in, giving 50/520 = 0.0961…, and 12:00 lies 170
// minutes in, giving 0.3269…; the end labels sit at 0.0 and 1.0.
TEST(DayStripPresentation, TicksMarkEvenHoursBetweenTheEndLabels) {
    // 09:10–17:50: the even hours 10, 12, 14 and 16 lie inside; 18:00 lies after the end.
    const DayStripPresentation presentation =
        strip({suggested(1, 10 * kMinute, 8 * kHour + 50 * kMinute)});
    EXPECT_EQ(tickIDs(presentation),
              (QStringList{u"09:10@0.0"_s, u"10:00@0.09615384615384616"_s,
                           u"12:00@0.3269230769230769"_s, u"14:00@0.5576923076923077"_s,
                           u"16:00@0.7884615384615384"_s, u"17:50@1.0"_s}));
    EXPECT_EQ(presentation.accessibilityValue, u"No unresolved blocks"_s);
}

TEST(DayStripPresentation, EdgeHoursOfTheRange) {
    const struct {
        const char* name;
        double from, to;
        QStringList texts;
    } cases[] = {
        {"starting on an even hour gives it no tick of its own",
         kHour,
         3 * kHour,
         {u"10:00"_s, u"12:00"_s}},
        {"an even hour seconds after the start is ticked",
         kHour - 5,
         2 * kHour,
         {u"09:59"_s, u"10:00"_s, u"11:00"_s}},
        {"an even hour at the end is left to the end label",
         0,
         3 * kHour,
         {u"09:00"_s, u"10:00"_s, u"12:00"_s}},
        {"even hours beyond 0.92 of the range are cut",
         0,
         3 * kHour - 5 * kMinute,
         {u"09:00"_s, u"10:00"_s, u"11:55"_s}},
    };
    // Each case is one suggested block, so the range is exactly that block's span.
    for (const auto& c : cases)
        EXPECT_EQ(tickTexts(strip({suggested(1, c.from, c.to)})), c.texts) << c.name;
}

// Ticks follow local clock readings, not elapsed hours: from 01:10 summer time, 02:00 summer comes
// 50 minutes in, 02:00 winter 110 minutes in, 03:00 is odd and skipped, 04:00 comes 230 minutes
// in, and the end is 280 minutes in.
TEST(DayStripPresentation, HoursCountOnTheLocalClockAcrossDaylightSaving) {
    // 25 October 2026, Berlin: 03:00 summer time falls back to 02:00, so 02:00 comes twice.
    const QTimeZone berlin("Europe/Berlin");
    const Instant start =
        Instant::fromDateTime(QDateTime(QDate(2026, 10, 25), QTime(1, 10), berlin));
    WorkBlock b = block(1, 0, 0);
    b.start = start;
    b.end = start + 4 * kHour + 40 * kMinute; // 04:50 winter time
    const DayStripPresentation presentation =
        dayStripPresentation({ReviewTimelineItem::block(b)}, kClock24, berlin);
    EXPECT_EQ(tickTexts(presentation),
              (QStringList{u"01:10"_s, u"02:00"_s, u"02:00"_s, u"04:00"_s, u"04:50"_s}));
    // The two 02:00 ticks share text but not position, so their IDs must differ for views keyed by
    // ID.
    EXPECT_NE(presentation.ticks[1].id(), presentation.ticks[2].id());
}

TEST(DayStripPresentation, RangeCoversEveryItemButOnlySubjectsBecomeBars) {
    // Idle evidence widens the range and yields ticks, but only blocks and reviewed items produce
    // segments.
    const DayStripPresentation evidenceOnly =
        strip({ReviewTimelineItem::evidence(idle(id(7), 0, kHour))});
    EXPECT_TRUE(evidenceOnly.segments.isEmpty());
    EXPECT_EQ(tickTexts(evidenceOnly), (QStringList{u"09:00"_s, u"10:00"_s}));
    EXPECT_EQ(evidenceOnly.accessibilityValue, u"No unresolved blocks"_s);

    const DayStripPresentation mixed = strip(
        {unassigned(1, kHour, 2 * kHour), ReviewTimelineItem::evidence(idle(id(7), 0, kHour))});
    EXPECT_EQ(mixed.segments.size(), 1);
    EXPECT_EQ(mixed.ticks.first().text, u"09:00"_s) << "the idle row widens the range";

    // With no items there are no segments, no ticks and the "Nothing recorded" summary.
    EXPECT_EQ(strip({}), (DayStripPresentation{{}, {}, u"Nothing recorded"_s}));
    // A zero-length block still yields a segment, but a range with no length gives no ticks and
    // counts as nothing recorded.
    const DayStripPresentation instant = strip({unassigned(1, 60, 60)});
    EXPECT_EQ(instant.segments.size(), 1);
    EXPECT_TRUE(instant.ticks.isEmpty());
    EXPECT_EQ(instant.accessibilityValue, u"Nothing recorded"_s);
}

TEST(DayStripPresentation, DamagedRangesStayCheap) {
    // An end centuries away: only the end labels, built without walking the hours.
    WorkBlock far = block(1, 0, 0);
    // Tick building must not step hour by hour across such a span, or the timing check below would
    // fail.
    far.end = Instant::distantFuture();
    QElapsedTimer timer;
    timer.start();
    const DayStripPresentation presentation = strip({ReviewTimelineItem::block(far)});
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(presentation.ticks.size(), 2);
    EXPECT_EQ(presentation.accessibilityValue, u"1 unresolved block, first at 09:00"_s);

    WorkBlock broken = block(2, 0, 0);
    // A NaN end makes the range unusable, so the summary falls back to "Nothing recorded" rather
    // than counting the block.
    broken.end = Instant(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(strip({ReviewTimelineItem::block(broken)}).accessibilityValue, u"Nothing recorded"_s);
}

// A review decision overrides attribution: an ignored review beats its own assignment, and a
// reviewed assignment beats a rule conflict; without a review, no assignment is unassigned, a
// conflict needs review and a lone assignment is suggested.
TEST(DayStripPresentation, TintsFollowHowFarEachSubjectIsDecided) {
    WorkBlock ignoredButAssigned = block(1, 0, 60);
    ignoredButAssigned.review.isIgnored = true;
    ignoredButAssigned.review.assignment = kAssigned;
    WorkBlock reviewedOverConflict = block(2, 60, 120);
    reviewedOverConflict.attribution.conflictingRuleIDs = {id(0xF1)};
    reviewedOverConflict.review.assignment = kAssigned;
    const QList<ReviewTimelineItem> items{
        ReviewTimelineItem::block(ignoredButAssigned),
        ReviewTimelineItem::block(reviewedOverConflict),
        unassigned(3, 120, 180),
        conflicting(4, 180, 240),
        suggested(5, 240, 300),
        ReviewTimelineItem::reviewed(reviewedItem(id(6), id(60), 300, 360, kAssigned)),
        ReviewTimelineItem::reviewed(
            reviewedItem(id(7), id(70), 360, 420, kAssigned, ReviewedItemDisposition::ignored)),
    };
    QList<DayStripTint> tints;
    for (const DayStripSegment& segment : strip(items).segments)
        tints << segment.tint;
    using T = DayStripTint;
    EXPECT_EQ(tints, (QList<T>{T::ignored, T::resolved, T::unassigned, T::needsReview, T::suggested,
                               T::resolved, T::ignored}));
}

// Blocks 0x0A and 0x0B both start at 600, so their identifier text breaks the tie.
TEST(DayStripPresentation, SegmentsSortByStartThenIdentifierText) {
    // 0x0A sorts after 0x09 and before 0x0B in upper-case text.
    const DayStripPresentation presentation =
        strip({suggested(0x0B, 600, 700), suggested(0x0A, 600, 650), suggested(0x09, 0, 100)});
    QList<QUuid> order;
    for (const DayStripSegment& segment : presentation.segments)
        order << segment.id;
    EXPECT_EQ(order, (QList<QUuid>{id(0x09), id(0x0A), id(0x0B)}));
}

TEST(DayStripPresentation, SpokenSummaryCountsUnresolvedBlocks) {
    // A suggested block is not counted as unresolved; only the unassigned one at 09:30 is.
    EXPECT_EQ(strip({suggested(1, 0, 60), unassigned(2, 30 * kMinute, kHour)}).accessibilityValue,
              u"1 unresolved block, first at 09:30"_s);
    // Conflicting and unassigned blocks both count, and "first" is the earliest start, not the
    // first item in the list.
    EXPECT_EQ(strip({conflicting(1, kHour, 2 * kHour), unassigned(2, 30 * kMinute, kHour)})
                  .accessibilityValue,
              u"2 unresolved blocks, first at 09:30"_s);
    QList<ReviewTimelineItem> many;
    // 1200 five-second blocks ten seconds apart, all unresolved, the first at 09:00.
    for (int n = 0; n < 1200; ++n)
        many << unassigned(n + 1, n * 10.0, n * 10.0 + 5);
    EXPECT_EQ(strip(many).accessibilityValue, u"1200 unresolved blocks, first at 09:00"_s)
        << "no digit grouping";
}

TEST(DayStripLayout, BarsArePlacedByTimeAndTheLaterBarWinsHits) {
    const QList<DayStripSegment> segments{
        {id(1), at(0), at(1000), DayStripTint::suggested},
        {id(2), at(1000), at(1001), DayStripTint::unassigned}, // far below the 2-unit minimum
        {id(3), at(1001), at(2000), DayStripTint::resolved},
    };
    // The span is 2000 seconds over 200 units, so 0.1 unit a second: bar 0 is 100 wide, bar 1 is
    // 0.1 wide and widened to 2, and bar 2 starts at 100.1.
    const QList<DayStripBar> bars = dayStripBars(segments, 200, id(3), at(0));
    ASSERT_EQ(bars.size(), 3);
    // Unselected bars are drawn 8 high from y 4; the selected one is 14 high from y 1.
    EXPECT_EQ(bars[0].drawn, QRectF(0, 4, 100, 8));
    EXPECT_EQ(bars[1].drawn, QRectF(100, 4, 2, 8));
    EXPECT_EQ(bars[2].drawn, QRectF(100.1, 1, 99.9, 14)) << "selected: taller";
    EXPECT_TRUE(bars[2].isSelected);

    EXPECT_EQ(dayStripBarAt(bars, {50, 15}), id(1)) << "the whole row height takes hits";
    // At x 100, bar 0 ends and bar 1 begins; the later bar takes the hit.
    EXPECT_EQ(dayStripBarAt(bars, {100, 8}), id(2)) << "drawn above the bar it touches";
    EXPECT_EQ(dayStripBarAt(bars, {101, 8}), id(3)) << "the later bar wins the overlap";
    EXPECT_EQ(dayStripBarAt(bars, {201, 8}), std::nullopt);

    // All at one instant: one second of span, every bar 2 units wide at the leading edge.
    const QList<DayStripBar> flat =
        dayStripBars({{id(1), at(5), at(5), DayStripTint::resolved}}, 200, std::nullopt, at(0));
    EXPECT_EQ(flat[0].drawn, QRectF(0, 4, 2, 8));
    // With no segments the scale starts at the given instant.
    EXPECT_EQ(DayStripScale::of({}, at(42)).first, at(42));
}

class DayStripLabelTest : public test::ReviewModelTest {};

TEST_F(DayStripLabelTest, LabelsNameTheAssignmentOnlyWhenDecided) {
    // kA has one rule; kB has two rules to different targets, which makes block 2 conflicting.
    ruleFor(kA, toP1);
    ruleFor(kB, toP1, 0);
    ruleFor(kB, toP4, 1);
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600), work(id(3), kC, 2000, 2600),
          idle(id(4), 3000, 3600)});
    // Block 3 gets a review decision to toP4, shown under the reviewed row's own ID 63.
    saveItem(reviewedItem(id(63), id(3), 2000, 2600, toP4));
    connectStores();
    const auto label = [&](const QUuid& row) {
        return review_timeline::dayStripLabel(model, row, kClock24, calendar().timeZone());
    };
    // A suggested block names its assignment; the dash and separator are en dash and middle dot.
    EXPECT_EQ(label(subjectAt(0).id()), u"09:00\u201309:10 \u00B7 Client one \u00B7 One"_s);
    EXPECT_EQ(label(subjectAt(1000).id()), u"09:16\u201309:26 \u00B7 Unassigned"_s)
        << "conflicting rules: the suggestion is not named";
    EXPECT_EQ(label(id(63)), u"09:33\u201309:43 \u00B7 Client two \u00B7 Four"_s);
    // The idle row has no assignment, so it reads as unassigned.
    EXPECT_EQ(label(id(4)), u"09:50\u201310:00 \u00B7 Unassigned"_s);
    // An unknown row ID gives an empty label.
    EXPECT_EQ(label(id(99)), QString());
}

} // namespace

TEST(DayStripLayout, LabelsNeverPrintOverEachOtherOnADaylightSavingDay) {
    // 27 September 2026, Chatham: 02:45 standard time jumps to 03:45, so 02:00 and 04:00 lie
    // one hour apart instead of two.
    const QTimeZone chatham("Pacific/Chatham");
    const Instant start =
        Instant::fromDateTime(QDateTime(QDate(2026, 9, 27), QTime(0, 0), chatham));
    WorkBlock b = block(1, 0, 0);
    b.start = start;
    // Elapsed positions: 02:00 standard lies 2 hours in, and 04:00 daylight lies 3 hours in, since
    // 02:45 became 03:45.
    b.end = start + 23 * kHour;
    const DayStripPresentation presentation =
        dayStripPresentation({ReviewTimelineItem::block(b)}, kClock24, chatham);
    ASSERT_GE(tickTexts(presentation).size(), 4);
    EXPECT_EQ(tickTexts(presentation).mid(0, 4),
              (QStringList{u"00:00"_s, u"02:00"_s, u"04:00"_s, u"06:00"_s}));

    // Five units a character: "02:00" is 25 wide, one hour 25 apart in a 575-wide row.
    const auto fiveEach = [](const QString& text) { return 5.0 * text.size(); };
    for (const double width : {300.0, 575.0, 1200.0}) {
        // Each check needs the first label flush left, the last flush right and at least 6 units
        // between neighbours, whatever the width.
        const QList<DayStripLabel> labels = dayStripLabels(presentation.ticks, width, fiveEach);
        ASSERT_GE(labels.size(), 2);
        EXPECT_EQ(labels.first().text, u"00:00"_s);
        EXPECT_EQ(labels.first().left, 0.0);
        EXPECT_EQ(labels.last().left + labels.last().width, width);
        for (qsizetype index = 1; index < labels.size(); ++index)
            EXPECT_GE(labels[index].left, labels[index - 1].left + labels[index - 1].width + 6.0)
                << width << ": " << labels[index - 1].text.toStdString() << " and "
                << labels[index].text.toStdString();
    }
    // Only the hour squeezed next to the change is left out.
    QStringList shown;
    // At 575 wide, 02:00 and 04:00 sit at 50 and 75 units, each label 25 wide, so both cannot keep
    // the 6-unit gap.
    for (const DayStripLabel& label : dayStripLabels(presentation.ticks, 575.0, fiveEach))
        shown << label.text;
    EXPECT_TRUE(shown.contains(u"02:00"_s));
    EXPECT_FALSE(shown.contains(u"04:00"_s));
    EXPECT_TRUE(shown.contains(u"06:00"_s));
}
