/*
 * Tests the reviewed-coverage helpers, which decide which stretches of time reviewed work already
 * accounts for, and pins the text and identifier made by stableDerivedID. reviewedCoverage merges
 * item intervals into sorted spans, joining those that touch. uncoveredPieces, with or without
 * coverageNear, cuts an interval against those spans. fullyCoveredSegmentIDs and
 * overlappingReviewedItemIDs report segments and items from the same intervals. All times are
 * seconds from the test base, via at().
 */
#include "ReviewTestData.h"
#include "review/engine/ReviewedCoverage.h"
#include "review/engine/StableDerivedID.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

// Interval between two offsets in seconds from the test base.
DateInterval span(double from, double to) {
    return DateInterval{at(from), at(to)};
}

// One assignment for every item, so only interval, origin and disposition vary.
const AttributionAssignment kAssignment{id(0xC1), id(0xA1), true};

} // namespace

// These identifiers are stored with reviews and reviewed items: the recipe must never change.
TEST(StableDerivedID, PinnedValues) {
    const QUuid zero;
    EXPECT_EQ(
        stableDerivedIDText(zero, Instant::fromUnixSeconds(0.0), Instant::fromUnixSeconds(1.0)),
        QStringLiteral("00000000-0000-0000-0000-000000000000|0|3ff0000000000000"));
    EXPECT_EQ(stableDerivedID(zero, Instant::fromUnixSeconds(0.0), Instant::fromUnixSeconds(1.0)),
              QUuid::fromString(QStringLiteral("58024322-8499-52BD-948A-A6E5E2F55FB9")));

    // Seconds since 2001 with fractions, fed as seconds since 1970; the identifier lower-cased.
    const QUuid source = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    const Instant start(794822400.5), end(794826000.25);
    EXPECT_EQ(
        stableDerivedIDText(source, start, end),
        QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff|41da6bf3e0200000|41da6bf764100000"));
    // Pinning both the text and the identifier catches a change in either the text form or how the
    // identifier is made from it.
    const QUuid derived = stableDerivedID(source, start, end);
    EXPECT_EQ(derived, QUuid::fromString(QStringLiteral("011B42B8-4D23-581E-8273-096E775A68DD")));
    EXPECT_EQ(derived.version(), QUuid::Sha1); // version nibble 5
    EXPECT_EQ(derived.variant(), QUuid::DCE);  // variant bits 10

    // Another cut of the same segment, or the bounds as seconds since 2001, give other values.
    EXPECT_NE(stableDerivedID(source, start, end + 0.25), derived);
    EXPECT_NE(stableDerivedID(source, Instant::fromUnixSeconds(start.secondsSinceReferenceDate),
                              Instant::fromUnixSeconds(end.secondsSinceReferenceDate)),
              derived);
}

// Slices merge when they touch or overlap, whatever their disposition. The ignored 0-1800 joins
// 1800-3600, and 4000-4100 overlapping 4050-4200 becomes 4000-4200; the unsorted input comes back
// sorted.
TEST(ReviewedCoverage, MergesTouchingSlicesOfAnyDisposition) {
    const QList<ReviewedWorkItem> items{
        reviewedItem(id(1), id(10), 1800, 3600, kAssignment),
        reviewedItem(id(2), id(11), 0, 1800, kAssignment, ReviewedItemDisposition::ignored),
        reviewedItem(id(3), id(12), 4000, 4100, kAssignment),
        reviewedItem(id(4), id(13), 4050, 4200, kAssignment),
    };
    EXPECT_EQ(reviewedCoverage(items), (QList<DateInterval>{span(0, 3600), span(4000, 4200)}));

    const CalendarContext cal = calendar();
    // A manual item adds no coverage, and neither does an empty list.
    const ReviewedWorkItem manual(id(5), cal.day(at(0)), at(5000), at(6000),
                                  ReviewedItemOrigin::manual, kAssignment, std::nullopt, {},
                                  ReviewedItemDisposition::included, cal);
    EXPECT_TRUE(reviewedCoverage({manual}).isEmpty());
    EXPECT_TRUE(reviewedCoverage({}).isEmpty());
}

TEST(ReviewedCoverage, UncoveredPiecesTable) {
    // Coverage is 1200-2400 and 3000-3100. An interval that only touches a span keeps all of
    // itself, and a zero-length interval yields no pieces.
    const QList<DateInterval> coverage{span(1200, 2400), span(3000, 3100)};
    struct Case {
        const char* name;
        DateInterval interval;
        QList<DateInterval> pieces;
    };
    const std::vector<Case> cases{
        {"middle covered", span(0, 3600), {span(0, 1200), span(2400, 3000), span(3100, 3600)}},
        {"touching only", span(0, 1200), {span(0, 1200)}},
        {"touching after", span(3100, 3200), {span(3100, 3200)}},
        {"exactly covered", span(1200, 2400), {}},
        {"inside covered", span(1300, 1400), {}},
        {"start covered", span(2000, 2800), {span(2400, 2800)}},
        {"zero length", span(500, 500), {}},
        {"untouched", span(5000, 6000), {span(5000, 6000)}},
    };
    // coverageNear must narrow the spans without changing the result, so each case runs against
    // the full list and the narrowed one.
    for (const Case& c : cases) {
        EXPECT_EQ(uncoveredPieces(c.interval, coverage), c.pieces) << c.name;
        EXPECT_EQ(uncoveredPieces(c.interval, coverageNear(coverage, c.interval)), c.pieces)
            << c.name;
    }
    EXPECT_EQ(uncoveredPieces(span(0, 10), QList<DateInterval>{}),
              (QList<DateInterval>{span(0, 10)}));
}

// A segment counts as fully covered when a slice contains it. A zero-length segment counts only
// when strictly inside a slice, not on its edge, and with no items nothing is covered.
TEST(ReviewedCoverage, FullyCoveredSegments) {
    const QList<ReviewedWorkItem> items{reviewedItem(id(1), id(10), 1200, 2400, kAssignment)};
    const QList<ActivitySegment> segments{
        work(id(20), QStringLiteral("a"), 1200, 2400), // equal to the slice
        work(id(21), QStringLiteral("a"), 1300, 1400), // inside
        work(id(22), QStringLiteral("a"), 0, 1200),    // touches only
        work(id(23), QStringLiteral("a"), 0, 3600),    // middle covered
        work(id(24), QStringLiteral("a"), 1800, 1800), // zero length strictly inside
        work(id(25), QStringLiteral("a"), 1200, 1200), // zero length at the edge
    };
    EXPECT_EQ(fullyCoveredSegmentIDs(items, segments), (QSet<QUuid>{id(20), id(21), id(24)}));
    EXPECT_TRUE(fullyCoveredSegmentIDs({}, segments).isEmpty());
}

// Items are sorted, then each is compared only with its neighbour. 0-3600 overlaps 600-1200 next
// to it, but 1800-2400 meets only 600-1200 and is not reported, though 0-3600 contains it. Items
// that merely touch do not overlap.
TEST(ReviewedCoverage, OverlappingItemsComparesNeighboursOnly) {
    const QList<ReviewedWorkItem> items{
        reviewedItem(id(3), id(12), 1800, 2400, kAssignment), // 09:30-09:40
        reviewedItem(id(1), id(10), 0, 3600, kAssignment),    // 09:00-10:00
        reviewedItem(id(2), id(11), 600, 1200, kAssignment),  // 09:10-09:20
    };
    EXPECT_EQ(overlappingReviewedItemIDs(items), (QSet<QUuid>{id(1), id(2)}));

    const QList<ReviewedWorkItem> touching{reviewedItem(id(1), id(10), 0, 600, kAssignment),
                                           reviewedItem(id(2), id(11), 600, 1200, kAssignment)};
    EXPECT_TRUE(overlappingReviewedItemIDs(touching).isEmpty());
    EXPECT_TRUE(overlappingReviewedItemIDs({}).isEmpty());
}

// Intervals order by start, then by end when starts are equal, and an interval does not precede
// itself. Intervals that merely touch merge but do not overlap.
TEST(ReviewedCoverage, IntervalOrderAndOverlapTest) {
    EXPECT_TRUE(intervalPrecedes(span(0, 10), span(0, 20)));
    EXPECT_TRUE(intervalPrecedes(span(0, 50), span(5, 6)));
    EXPECT_FALSE(intervalPrecedes(span(0, 10), span(0, 10)));
    EXPECT_EQ(mergeCoveredIntervals({span(0, 10), span(10, 20), span(15, 18), span(21, 22)}),
              (QList<DateInterval>{span(0, 20), span(21, 22)}));
    EXPECT_TRUE(overlapsAnyInterval(span(5, 6), {span(0, 10)}));
    EXPECT_FALSE(overlapsAnyInterval(span(10, 20), {span(0, 10)}));
}
