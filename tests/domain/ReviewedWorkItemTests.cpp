/*
 * Checks ReviewedWorkItem, the reviewed record of a stretch of work on one local day, and the
 * small review and mutation values around it. Items are built through a fixture that fixes the id,
 * the assignment, the calendar and a Berlin day, so each test states only the bounds, origin,
 * slices and description. Construction validates its input and throws a ReviewedItemProblem, which
 * problemOf turns into a value. Edits go through revised, which throws a ReviewedEditProblem when
 * an ignored item would change in anything except its disposition.
 */
#include "domain/EditRefusal.h"
#include "domain/ReviewedLayerMutation.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/SegmentReview.h"
#include "support/TestCalendars.h"

#include <gtest/gtest.h>

using namespace marrowby;
using marrowby::test::calendarIn;
using marrowby::test::instantAt;

namespace {

// Builds a UUID whose last 12 hex digits are n and all other digits zero, so small numbers give
// distinct ids that are easy to read in failures.
QUuid uuid(int n) {
    return QUuid::fromString(
        QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 16, QLatin1Char('0')));
}

const char* const kZone = "Europe/Berlin";

Instant at(const char* time) {
    return instantAt(time, kZone);
}

// Client uuid(0xA), project uuid(0xB), third field true. Tests below build a second assignment
// that differs only in that third field.
const AttributionAssignment kAssignment{uuid(0xA), uuid(0xB), true};

struct ItemFixture {
    CalendarContext calendar = calendarIn(kZone);
    // The Berlin day containing the fixture's noon. Every item uses this day unless a day is
    // passed explicitly.
    LocalDay day = calendar.day(at("2026-03-10T12:00:00"));

    ReviewedWorkItem make(Instant start, Instant end, ReviewedItemOrigin origin,
                          QList<ReviewedSourceSlice> slices,
                          std::optional<QString> description = std::nullopt,
                          ReviewedItemDisposition disposition = ReviewedItemDisposition::included,
                          std::optional<LocalDay> dayOverride = std::nullopt) const {
        // Every item gets uuid(1), so items differ only in what a test changes.
        return ReviewedWorkItem(uuid(1), dayOverride.value_or(day), start, end, origin, kAssignment,
                                std::move(description), std::move(slices), disposition, calendar);
    }

    ReviewedWorkItem manual(Instant start, Instant end) const {
        return make(start, end, ReviewedItemOrigin::manual, {});
    }
};

// Runs build and returns the ReviewedItemProblem it throws, or nothing if it returns normally. Any
// other exception escapes and fails the test.
template <typename F> std::optional<ReviewedItemProblem> problemOf(F&& build) {
    try {
        build();
    } catch (ReviewedItemProblem problem) {
        return problem;
    }
    return std::nullopt;
}

} // namespace

TEST(ReviewedWorkItem, ValidatorReportsEachProblemInCheckOrder) {
    const ItemFixture f;
    const Instant nine = at("2026-03-10T09:00:00");
    const Instant ten = at("2026-03-10T10:00:00");
    const Instant eleven = at("2026-03-10T11:00:00");
    using O = ReviewedItemOrigin;
    struct Case {
        const char* name;
        std::function<void()> build;
        std::optional<ReviewedItemProblem> expected;
    };
    const QUuid s1 = uuid(0x51), s2 = uuid(0x52);
    // Each row breaks one rule. Where a row breaks two, the expected problem shows which check
    // runs first. Bounds have no tolerance: one second before the day start, or one millisecond
    // past midnight, is refused, while ending exactly at midnight is accepted.
    const Case cases[] = {
        {"empty",
         [&] {
             // Start equals end, and the manual item also carries a slice it may not have;
             // emptiness is the problem reported.
             f.make(ten, ten, O::manual, {{s1, nine, ten}});
         },
         ReviewedItemProblem::emptyInterval},
        {"before day start", [&] { f.manual(f.day.start - 1, ten); },
         ReviewedItemProblem::crossesLocalDay},
        {"past midnight", [&] { f.manual(nine, at("2026-03-11T00:00:00") + 0.001); },
         ReviewedItemProblem::crossesLocalDay},
        {"manual with tiling slices",
         [&] {
             f.make(nine, ten, O::manual, {{s1, nine, ten}});
         },
         ReviewedItemProblem::manualItemHasSlices},
        {"observed without slices", [&] { f.make(nine, ten, O::observedReviewed, {}); },
         ReviewedItemProblem::observedItemHasNoSlices},
        // The zero-length slice is refused before the bounds are looked at.
        {"zero-length slice",
         [&] {
             f.make(nine, eleven, O::observedReviewed, {{s1, ten, ten}, {s2, ten, ten + 1}});
         },
         ReviewedItemProblem::sliceNotPositive},
        {"first slice late",
         [&] {
             // Slices must begin exactly at the item's start and end exactly at its end. One
             // second off on either side is sliceOutsideItem.
             f.make(nine, ten, O::observedReviewed, {{s1, nine + 1, ten}});
         },
         ReviewedItemProblem::sliceOutsideItem},
        {"last slice short",
         [&] {
             f.make(nine, ten, O::observedReviewed, {{s1, nine, ten - 1}});
         },
         ReviewedItemProblem::sliceOutsideItem},
        {"gap",
         [&] {
             // A gap or overlap of one microsecond between neighbouring slices is refused, so
             // neighbours must meet at the same instant.
             f.make(nine, eleven, O::observedReviewed, {{s1, nine, ten}, {s2, ten + 1e-6, eleven}});
         },
         ReviewedItemProblem::slicesNotContiguous},
        {"overlap",
         [&] {
             f.make(nine, eleven, O::observedReviewed, {{s1, nine, ten + 1e-6}, {s2, ten, eleven}});
         },
         ReviewedItemProblem::slicesNotContiguous},
        {"ends exactly at midnight", [&] { f.manual(nine, at("2026-03-11T00:00:00")); },
         std::nullopt},
        {"single covering slice",
         [&] {
             f.make(nine, ten, O::observedReviewed, {{s1, nine, ten}});
         },
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(problemOf(c.build), c.expected) << c.name;
}

TEST(ReviewedWorkItem, LowerBoundIsTheStoredDayStartEvenInsideTheCalendarDay) {
    const ItemFixture f;
    LocalDay lateStart = f.day;
    // With the stored day starting at 08:00 instead of midnight, an item from 07:00 is invalid,
    // even though 07:00 lies in the calendar day. The check reads day.start, not the calendar.
    lateStart.start = at("2026-03-10T08:00:00");
    EXPECT_EQ(problemOf([&] {
                  f.make(at("2026-03-10T07:00:00"), at("2026-03-10T09:00:00"),
                         ReviewedItemOrigin::manual, {}, std::nullopt,
                         ReviewedItemDisposition::included, lateStart);
              }),
              ReviewedItemProblem::crossesLocalDay);
}

TEST(ReviewedWorkItem, UpperBoundFollowsTheCalendarOnAShortDay) {
    const ItemFixture f;
    // 29 March 2026 in Berlin has 23 hours.
    const LocalDay shortDay = f.calendar.day(at("2026-03-29T12:00:00"));
    const Instant nextMidnight = at("2026-03-30T00:00:00");
    // The day's end comes from the calendar. On this 23-hour day the limit is the next midnight,
    // not the start plus 24 hours, which is an hour later.
    ASSERT_EQ(nextMidnight - shortDay.start, 23 * 3600.0);
    const auto build = [&](Instant end) {
        f.make(shortDay.start, end, ReviewedItemOrigin::manual, {}, std::nullopt,
               ReviewedItemDisposition::included, shortDay);
    };
    EXPECT_EQ(problemOf([&] { build(nextMidnight); }), std::nullopt);
    EXPECT_EQ(problemOf([&] { build(shortDay.start + 24 * 3600.0); }),
              ReviewedItemProblem::crossesLocalDay);
}

TEST(ReviewedWorkItem, StoresSlicesSortedAndTheDescriptionCleaned) {
    const ItemFixture f;
    const Instant nine = at("2026-03-10T09:00:00");
    const Instant ten = at("2026-03-10T10:00:00");
    // Text order puts `first` first; QUuid's own order (variant first) would not. Two
    // equal-bounded slices cannot tile an item, so the order is checked on the value alone.
    const QUuid first = QUuid::fromString(QStringLiteral("00000000-0000-0000-8000-000000000000"));
    const QUuid second = QUuid::fromString(QStringLiteral("00000001-0000-0000-0000-000000000000"));
    EXPECT_TRUE(sliceOrderLess({first, nine, ten}, {second, nine, ten}));
    EXPECT_FALSE(sliceOrderLess({second, nine, ten}, {first, nine, ten}));

    // Slices are passed out of order and stored sorted by start. The description is trimmed, and
    // each run of whitespace inside it becomes one space.
    const ReviewedWorkItem item = f.make(nine, ten + 600, ReviewedItemOrigin::observedReviewed,
                                         {{uuid(2), ten, ten + 600}, {uuid(1), nine, ten}},
                                         QStringLiteral("  Fix\t\tthe \n build  "));
    EXPECT_EQ(item.slices(),
              (QList<ReviewedSourceSlice>{{uuid(1), nine, ten}, {uuid(2), ten, ten + 600}}));
    EXPECT_EQ(item.description(), QStringLiteral("Fix the build"));
    // A description of only whitespace is stored as none.
    EXPECT_EQ(
        f.make(nine, ten, ReviewedItemOrigin::manual, {}, QStringLiteral(" \n\t ")).description(),
        std::nullopt);
}

TEST(ReviewedWorkItem, RawTextsRoundTripExactly) {
    // Raw texts are exact and case-sensitive: Manual does not read as manual.
    EXPECT_EQ(rawValue(ReviewedItemOrigin::observedReviewed), QStringLiteral("observed-reviewed"));
    EXPECT_EQ(fromRawValue<ReviewedItemOrigin>(u"manual"), ReviewedItemOrigin::manual);
    EXPECT_EQ(fromRawValue<ReviewedItemOrigin>(u"Manual"), std::nullopt);
    EXPECT_EQ(fromRawValue<ReviewedItemDisposition>(u"ignored"), ReviewedItemDisposition::ignored);
    EXPECT_EQ(allCases<ReviewedItemDisposition>(),
              (std::vector{ReviewedItemDisposition::included, ReviewedItemDisposition::ignored}));
    EXPECT_EQ(problemName(ReviewedItemProblem::slicesNotContiguous),
              QStringLiteral("slicesNotContiguous"));
}

TEST(ReviewedWorkItem, RevisedKeepsIgnoredWorkReadOnlyButRestorable) {
    const ItemFixture f;
    const ReviewedWorkItem ignored =
        f.make(at("2026-03-10T09:00:00"), at("2026-03-10T10:00:00"), ReviewedItemOrigin::manual, {},
               QStringLiteral("Planning"), ReviewedItemDisposition::ignored);
    // Same client and project as kAssignment; only the third field differs.
    const AttributionAssignment other{kAssignment.clientID, kAssignment.projectID, false};
    // True only when the edit throws the read-only refusal, and false when nothing is thrown. Any
    // other exception escapes and fails the test.
    const auto refused = [&](auto&& edit) {
        try {
            edit();
        } catch (const ReviewedEditProblem& problem) {
            return problem == ReviewedEditProblem::of(
                                  ReviewedEditProblem::Kind::ignoredItemIsBusinessReadOnly);
        }
        return false;
    };
    // On an ignored item, a change of assignment is refused, even when the same call restores the
    // item.
    EXPECT_TRUE(refused([&] { ignored.revised(other, std::nullopt, std::nullopt, f.calendar); }));
    EXPECT_TRUE(refused([&] {
        ignored.revised(other, std::nullopt, ReviewedItemDisposition::included, f.calendar);
    }));
    EXPECT_TRUE(refused([&] {
        // An empty std::optional<QString> asks to clear the description, while std::nullopt leaves
        // it as it is. Clearing is refused here.
        ignored.revised(std::nullopt, std::optional<QString>(), std::nullopt, f.calendar);
    }));
    // The description is compared as passed, before cleaning.
    EXPECT_TRUE(refused([&] {
        ignored.revised(std::nullopt, std::optional(QStringLiteral(" Planning")), std::nullopt,
                        f.calendar);
    }));

    // Passing the current assignment and description is no change, so it is allowed and yields an
    // equal item.
    const ReviewedWorkItem same = ignored.revised(
        kAssignment, std::optional(QStringLiteral("Planning")), std::nullopt, f.calendar);
    EXPECT_EQ(same, ignored);
    // Only the disposition changes; the assignment and description come back exactly as they were
    // set aside.
    const ReviewedWorkItem restored =
        ignored.revised(std::nullopt, std::nullopt, ReviewedItemDisposition::included, f.calendar);
    EXPECT_EQ(restored.disposition(), ReviewedItemDisposition::included);
    EXPECT_EQ(restored.assignment(), kAssignment);
    EXPECT_EQ(restored.description(), QStringLiteral("Planning"));

    // Once the item is included again, it accepts a new assignment and a cleared description, and
    // keeps its id.
    const ReviewedWorkItem cleared =
        restored.revised(other, std::optional<QString>(), std::nullopt, f.calendar);
    EXPECT_EQ(cleared.assignment(), other);
    EXPECT_EQ(cleared.description(), std::nullopt);
    EXPECT_EQ(cleared.id(), ignored.id());
}

TEST(SegmentReview, PredicatesIgnoreConfirmationAlone) {
    // Going by the names given here, the fields are assignment, ignored and confirmed, in that
    // order.
    const SegmentReview confirmedOnly{std::nullopt, false, true};
    EXPECT_TRUE(confirmedOnly.isEmpty());
    EXPECT_FALSE(confirmedOnly.hasDecision());

    // Being ignored counts as a decision, but because confirmation is unset, the review is not
    // confirmed with an assignment.
    const SegmentReview assignedIgnored{kAssignment, true, false};
    EXPECT_TRUE(assignedIgnored.hasDecision());
    EXPECT_FALSE(assignedIgnored.isConfirmedWithAssignment());
    EXPECT_TRUE((SegmentReview{kAssignment, false, true}.isConfirmedWithAssignment()));
    EXPECT_EQ(SegmentReview::unreviewed(), (SegmentReview{std::nullopt, false, false}));
}

TEST(ReviewedLayerMutation, IsEmptyOnlyWithoutAnyChangeOrApproval) {
    ReviewedLayerMutation mutation;
    EXPECT_TRUE(mutation.isEmpty());
    // An approval alone, with no other change, is enough to make the mutation non-empty.
    mutation.approval = ReviewedDayApproval{LocalDay{Instant(0), QStringLiteral("UTC")},
                                            ReviewedDayRevision{QStringLiteral("abc")}, Instant(5)};
    EXPECT_FALSE(mutation.isEmpty());
    ReviewedLayerMutation consumed;
    consumed.consumedSegmentIDs << uuid(3);
    EXPECT_FALSE(consumed.isEmpty());
}
