#include "support/ReviewStoreTesting.h"
#include "support/TestCalendars.h"

#include "domain/TextFormats.h"
#include "store/PersistentActivitySegmentRepository.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

const char* const kZone = "Europe/Berlin";
const AttributionAssignment kAssignment{QUuid::createUuid(), QUuid::createUuid(), true};

Instant at(const char* date, const char* time) {
    return instantAt((QByteArray(date) + "T" + time).constData(), kZone);
}

LocalDay dayOf(const char* date) {
    return calendarIn(kZone).day(at(date, "12:00:00"));
}

ActivitySegment segment(Instant start, Instant end, std::optional<QString> host = std::nullopt) {
    ActivitySegment s;
    s.id = QUuid::createUuid();
    s.start = start;
    s.end = end;
    s.application =
        ApplicationIdentity{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")};
    s.context = FocusedContext::windowTitle(QStringLiteral("notes.txt"));
    s.evidence = ContextEvidence::applicationAndWindow;
    s.timeZone = SegmentTimeZone{QString::fromLatin1(kZone), 3600};
    if (host)
        s.browserDomain = BrowserDomain::fromHost(*host);
    return s;
}

// An observed item of `date` from `from` to `to`, made of one slice of `source`.
ReviewedWorkItem item(const char* date, const char* from, const char* to, QUuid source) {
    return ReviewedWorkItem(QUuid::createUuid(), dayOf(date), at(date, from), at(date, to),
                            ReviewedItemOrigin::observedReviewed, kAssignment, std::nullopt,
                            {ReviewedSourceSlice{source, at(date, from), at(date, to)}},
                            ReviewedItemDisposition::ignored, calendarIn(kZone));
}

ReviewedDayApproval approvalOf(LocalDay day) {
    return ReviewedDayApproval{std::move(day), ReviewedDayRevision{QStringLiteral("ab12")},
                               Instant(800'000'000.0)};
}

const SegmentReview kReview{kAssignment, false, true};

// Three days of history in Berlin, 9 to 11 March 2026, with every kind of row a deletion
// looks at, and one export record.
class ActivityDataDeletion : public ReviewStoreTest {
protected:
    PersistentActivitySegmentRepository segments{container};
    CalendarContext calendar = calendarIn(kZone);

    // Ends exactly at the start of the 10th.
    ActivitySegment endsAtStart =
        segment(at("2026-03-09", "23:00:00"), at("2026-03-10", "00:00:00"));
    // Starts on the 9th, ends on the 10th.
    ActivitySegment straddles = segment(at("2026-03-09", "23:30:00"), at("2026-03-10", "00:30:00"));
    ActivitySegment inside =
        segment(at("2026-03-10", "09:00:00"), at("2026-03-10", "10:00:00"), "example.org");
    // Starts exactly at the start of the 11th.
    ActivitySegment nextDay =
        segment(at("2026-03-11", "00:00:00"), at("2026-03-11", "01:00:00"), "example.com");
    ReviewedWorkItem insideItem = item("2026-03-10", "09:00:00", "10:00:00", inside.id);
    ReviewedWorkItem nextDayItem = item("2026-03-11", "00:00:00", "01:00:00", nextDay.id);

    void SetUp() override {
        awaitTask(segments.saveSegments({endsAtStart, straddles, inside, nextDay}));
        QHash<QUuid, SegmentReview> reviews;
        for (const auto& s : {endsAtStart, straddles, inside, nextDay})
            reviews.insert(s.id, kReview);
        ReviewedLayerMutation mutation;
        mutation.upserts = {insideItem, nextDayItem};
        mutation.reviewUpserts = reviews;
        mutation.approval = approvalOf(dayOf("2026-03-10"));
        awaitTask(store->applyReviewedLayerMutation(mutation));
        for (const char* date : {"2026-03-09", "2026-03-11"}) {
            ReviewedLayerMutation approve;
            approve.approval = approvalOf(dayOf(date));
            awaitTask(store->applyReviewedLayerMutation(approve));
        }
        ExportSnapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.createdAt = Instant(800'000'000.0);
        snapshot.rangeStart = snapshot.rangeEnd = dayOf("2026-03-10");
        awaitTask(store->recordExportSnapshot(snapshot));
    }

    ActivityDeletionSummary deleting(const ActivityDataScope& scope) {
        return awaitTask(store->deleteActivity(scope, calendar));
    }
    QList<LocalDay> affected(const ActivityDataScope& scope) {
        return awaitTask(store->affectedDays(scope, calendar));
    }
    ActivityDataScope range(const char* first, const char* last) {
        return ActivityDataScope::localDays(dayOf(first), dayOf(last));
    }

    QSet<QUuid> ids(const char* table, const char* column) {
        QSet<QUuid> ids;
        for (const auto& row : raw.rows(QString::fromLatin1(table)))
            ids.insert(*uuidFromText(row.value(QString::fromLatin1(column)).toString()));
        return ids;
    }
    QSet<QUuid> storedSegments() { return ids("ActivitySegmentEntity", "id"); }
    QSet<QUuid> reviewedSegments() { return ids("SegmentReviewEntity", "segmentID"); }
    QSet<QUuid> storedItems() { return ids("ReviewedWorkItemEntity", "id"); }
    QSet<QUuid> domainSegments() { return ids("SegmentBrowserDomainEntity", "segmentID"); }
    QSet<QString> approvedDays() {
        QSet<QString> days;
        for (const auto& row : raw.rows(QStringLiteral("DayReviewApprovalEntity")))
            days.insert(row.value(QStringLiteral("dayID")).toString());
        return days;
    }
    // Every row of every table the deletions look at, for comparing before and after.
    QList<qint64> counts() {
        QList<qint64> counts;
        for (const char* table :
             {"ActivitySegmentEntity", "SegmentBrowserDomainEntity", "SegmentReviewEntity",
              "ReviewedWorkItemEntity", "ReviewedSourceSliceEntity", "ReviewedDispositionEntity",
              "DayReviewApprovalEntity", "ExportSnapshotEntity"})
            counts.append(raw.count(QString::fromLatin1(table)));
        return counts;
    }
};

TEST_F(ActivityDataDeletion, RangeTakesWhatOverlapsItWholeWithItsReviewedLayer) {
    EXPECT_EQ(deleting(range("2026-03-10", "2026-03-10")), (ActivityDeletionSummary{1, 2, 1}));

    // Touching the range at either end keeps a segment; straddling its start deletes it whole.
    EXPECT_EQ(storedSegments(), (QSet<QUuid>{endsAtStart.id, nextDay.id}));
    EXPECT_EQ(reviewedSegments(), (QSet<QUuid>{endsAtStart.id, nextDay.id}));
    EXPECT_EQ(domainSegments(), QSet<QUuid>{nextDay.id});
    EXPECT_EQ(storedItems(), QSet<QUuid>{nextDayItem.id()});
    EXPECT_EQ(raw.count(QStringLiteral("ReviewedSourceSliceEntity")), 1);
    EXPECT_EQ(raw.count(QStringLiteral("ReviewedDispositionEntity")), 1);
    EXPECT_EQ(approvedDays(), (QSet<QString>{dayOf("2026-03-09").id(), dayOf("2026-03-11").id()}));
    EXPECT_EQ(raw.count(QStringLiteral("ExportSnapshotEntity")), 1);
}

TEST_F(ActivityDataDeletion, RangeKeepsApprovalsOfTheSameStartInAnotherZone) {
    const LocalDay elsewhere{dayOf("2026-03-10").start, QStringLiteral("Africa/Lagos")};
    ReviewedLayerMutation approve;
    approve.approval = approvalOf(elsewhere);
    awaitTask(store->applyReviewedLayerMutation(approve));

    deleting(range("2026-03-10", "2026-03-10"));

    EXPECT_TRUE(approvedDays().contains(elsewhere.id()));
    EXPECT_FALSE(approvedDays().contains(dayOf("2026-03-10").id()));
}

TEST_F(ActivityDataDeletion, CutOffRemovesOlderSegmentsAndTheirDomainsOnly) {
    const auto before = counts();

    EXPECT_EQ(deleting(ActivityDataScope::before(dayOf("2026-03-11"))),
              (ActivityDeletionSummary{2, 3, 0}));

    EXPECT_EQ(storedSegments(), QSet<QUuid>{nextDay.id});
    EXPECT_EQ(domainSegments(), QSet<QUuid>{nextDay.id});
    // Reviews of the removed segments and the whole reviewed layer stay.
    EXPECT_EQ(reviewedSegments().size(), 4);
    EXPECT_EQ(counts().mid(3), before.mid(3));
}

TEST_F(ActivityDataDeletion, AllHistoryLeavesNothingOfTheHistoryBehind) {
    // Left by an earlier cut-off: a review of a segment that is gone, an approval of a day
    // lived in another zone, an item of a day without segments.
    deleting(ActivityDataScope::before(dayOf("2026-03-10")));
    ReviewedLayerMutation orphans;
    orphans.reviewUpserts.insert(QUuid::createUuid(), kReview);
    orphans.approval = approvalOf(LocalDay{Instant(0), QStringLiteral("America/New_York")});
    awaitTask(store->applyReviewedLayerMutation(orphans));

    // Days of what is still stored: the 10th (two segments, one item) and the 11th.
    EXPECT_EQ(deleting(ActivityDataScope::allHistory()), (ActivityDeletionSummary{2, 2, 2}));

    EXPECT_EQ(counts(), (QList<qint64>{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(ActivityDataDeletion, ReversedRangeDeletesNothingAndTouchesNoDay) {
    const auto before = counts();
    // The straddling segment crosses the first day's start, the only instant a reversed range
    // could ever reach.
    const auto reversed = range("2026-03-10", "2026-03-09");

    EXPECT_EQ(deleting(reversed), ActivityDeletionSummary{});
    EXPECT_TRUE(affected(reversed).isEmpty());
    EXPECT_EQ(counts(), before);
}

TEST_F(ActivityDataDeletion, FailureRollsBackEveryStagedDeletion) {
    const auto before = counts();
    // The approvals go late, after segments, reviews, slices and dispositions were staged.
    refuseWrites(QStringLiteral("DayReviewApprovalEntity"), QStringLiteral("DELETE"));

    for (const auto& scope : {range("2026-03-09", "2026-03-11"), ActivityDataScope::allHistory()})
        EXPECT_TRUE(errorOf<StoreError>([&] { deleting(scope); }));
    EXPECT_EQ(counts(), before);

    // Nothing staged survives to be committed by a later save.
    allowWrites(QStringLiteral("DayReviewApprovalEntity"), QStringLiteral("DELETE"));
    awaitTask(store->saveSegmentReviews({{QUuid::createUuid(), kReview}}));
    auto after = counts();
    after[2] -= 1;
    EXPECT_EQ(after, before);
}

TEST_F(ActivityDataDeletion, AffectedDaysByScope) {
    // Every day of a range, recorded on or not, in the first day's zone.
    EXPECT_EQ(affected(range("2026-03-20", "2026-03-22")),
              (QList<LocalDay>{dayOf("2026-03-20"), dayOf("2026-03-21"), dayOf("2026-03-22")}));
    EXPECT_EQ(affected(range("2026-03-10", "2026-03-10")), QList<LocalDay>{dayOf("2026-03-10")});
    // The days the older segments start on, earliest first, once each.
    EXPECT_EQ(affected(ActivityDataScope::before(dayOf("2026-03-11"))),
              (QList<LocalDay>{dayOf("2026-03-09"), dayOf("2026-03-10")}));
    EXPECT_TRUE(affected(ActivityDataScope::before(dayOf("2026-03-01"))).isEmpty());
    EXPECT_EQ(affected(ActivityDataScope::allHistory()).size(), 3);
    EXPECT_EQ(counts()[0], 4); // reading deletes nothing
}

TEST(ActivityDataScopeInterval, CoversWholeDaysAcrossADaylightSavingChange) {
    const auto calendar = calendarIn(kZone);
    // Berlin moves its clocks forward on 29 March 2026: that day has 23 hours.
    const auto scope = ActivityDataScope::localDays(dayOf("2026-03-28"), dayOf("2026-03-29"));
    EXPECT_EQ(scope.interval(calendar),
              (DateInterval{at("2026-03-28", "00:00:00"), at("2026-03-30", "00:00:00")}));
    EXPECT_EQ(scope.days(calendar, {}).size(), 2);
    EXPECT_EQ(ActivityDataScope::before(dayOf("2026-03-28")).interval(calendar),
              (DateInterval{Instant::distantPast(), at("2026-03-28", "00:00:00")}));
    EXPECT_EQ(ActivityDataScope::allHistory().interval(calendar), std::nullopt);
}

} // namespace
