/*
 * Tests how the review store keeps one review per segment in the SegmentReviewEntity table. The
 * fixture saves and fetches whole review maps through the store's tasks, and reads or writes raw
 * rows directly to check what lands on disk and how the store reads rows it did not write. Saving
 * a review with neither an assignment nor the ignored flag removes its row. Reading skips such
 * rows, and it fails when a row has client and project ids but no billable flag. A save that fails
 * partway leaves the earlier rows as they were.
 */
#include "support/ReviewStoreTesting.h"

#include "domain/TextFormats.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Shared by every test. Its ids are random for each run, so checks compare against its fields
// rather than fixed text. The third field is what lands in assignedBillable, as the raw-row read
// test shows.
const AttributionAssignment kAssignment{QUuid::createUuid(), QUuid::createUuid(), true};

class ReviewStoreSegmentReviews : public ReviewStoreTest {
protected:
    // Blocks until the store's fetch task finishes and returns its map, or rethrows its failure.
    QHash<QUuid, SegmentReview> reviews() { return awaitTask(store->fetchSegmentReviews()); }
    void save(QHash<QUuid, SegmentReview> map) {
        awaitTask(store->saveSegmentReviews(std::move(map)));
    }
    // Returns the first raw row whose segmentID text matches, or an empty map if none does. Value
    // checks on a missing row then see invalid variants rather than failing here.
    QVariantMap row(const QUuid& segmentID) {
        for (const auto& r : raw.rows(QStringLiteral("SegmentReviewEntity"))) {
            if (r.value(QStringLiteral("segmentID")) == uuidText(segmentID))
                return r;
        }
        return {};
    }
    // Writes a row past the store, so tests can build combinations the store would not save
    // itself, such as ids without a billable flag. An absent assignment or billable value becomes
    // a null column.
    void insertRow(const QUuid& segmentID, bool withAssignment, std::optional<bool> billable,
                   bool ignored, bool confirmed) {
        raw.insert(
            QStringLiteral("SegmentReviewEntity"),
            {{QStringLiteral("segmentID"), uuidText(segmentID)},
             {QStringLiteral("assignedClientID"),
              withAssignment ? QVariant(uuidText(kAssignment.clientID)) : QVariant()},
             {QStringLiteral("assignedProjectID"),
              withAssignment ? QVariant(uuidText(kAssignment.projectID)) : QVariant()},
             {QStringLiteral("assignedBillable"), billable ? QVariant(*billable) : QVariant()},
             {QStringLiteral("isIgnored"), ignored},
             {QStringLiteral("isConfirmed"), confirmed}});
    }
};

} // namespace

TEST_F(ReviewStoreSegmentReviews, AnEmptyStoreHasNoReviews) {
    EXPECT_TRUE(reviews().isEmpty());
}

TEST_F(ReviewStoreSegmentReviews, AReviewIsOverwrittenAndAReviewWithoutADecisionRemovesIt) {
    const QUuid segment = QUuid::createUuid();
    // The review fields are assignment, ignored and confirmed, in that order, so this one is
    // assigned and confirmed.
    save({{segment, SegmentReview{kAssignment, false, true}}});
    EXPECT_EQ(row(segment).value(QStringLiteral("assignedProjectID")),
              uuidText(kAssignment.projectID));
    EXPECT_EQ(reviews(), (QHash<QUuid, SegmentReview>{{segment, {kAssignment, false, true}}}));

    // Overwriting with an ignored review clears all three assignment columns rather than keeping
    // the old ids. The segment still has exactly one row.
    save({{segment, SegmentReview{std::nullopt, true, false}}});
    const auto ignored = row(segment);
    EXPECT_FALSE(ignored.value(QStringLiteral("assignedClientID")).isValid());
    EXPECT_FALSE(ignored.value(QStringLiteral("assignedProjectID")).isValid());
    EXPECT_FALSE(ignored.value(QStringLiteral("assignedBillable")).isValid());
    // The flag comes back from the raw table as the integer 1, not as a bool.
    EXPECT_EQ(ignored.value(QStringLiteral("isIgnored")), 1);
    EXPECT_EQ(raw.count(QStringLiteral("SegmentReviewEntity")), 1);

    // Confirmation alone is no decision.
    save({{segment, SegmentReview{std::nullopt, false, true}}});
    EXPECT_EQ(raw.count(QStringLiteral("SegmentReviewEntity")), 0);
    // A review with no decision for a segment that was never stored saves nothing and does not
    // fail.
    save({{QUuid::createUuid(), SegmentReview{}}});
    EXPECT_EQ(raw.count(QStringLiteral("SegmentReviewEntity")), 0);
}

TEST_F(ReviewStoreSegmentReviews, StoredRowsWithoutADecisionAreLeftOutAndPartialAssignmentsFail) {
    const QUuid assigned = QUuid::createUuid();
    const QUuid onlyConfirmed = QUuid::createUuid();
    // This row is assigned with billable false and is neither ignored nor confirmed. The row after
    // it is only confirmed, so it is left out of the fetch.
    insertRow(assigned, true, false, false, false);
    insertRow(onlyConfirmed, false, std::nullopt, false, true);
    EXPECT_EQ(reviews(),
              (QHash<QUuid, SegmentReview>{
                  {assigned, SegmentReview{AttributionAssignment{kAssignment.clientID,
                                                                 kAssignment.projectID, false},
                                           false, false}}}));

    const QUuid partial = QUuid::createUuid();
    insertRow(partial, true, std::nullopt, false, false);
    // The whole fetch fails, not just the one review. The error names the segment and the field
    // "review.assignment".
    EXPECT_EQ(errorOf<PersistenceError>([&] { reviews(); }),
              PersistenceError::unreadableRecord(partial, QStringLiteral("review.assignment")));
}

TEST_F(ReviewStoreSegmentReviews, ASaveThatFailsPartWayStoresNoneOfItsReviews) {
    const QUuid kept = QUuid::createUuid();
    save({{kept, SegmentReview{kAssignment, false, false}}});
    // The removal of `kept` and the refused insert happen in either order; both end undone.
    raw.execute(QStringLiteral("CREATE TRIGGER refuse_ignored BEFORE INSERT ON "
                               "SegmentReviewEntity WHEN NEW.isIgnored = 1 BEGIN "
                               "SELECT RAISE(ABORT, 'refused by test'); END"));
    // The first entry deletes kept because it has no decision, the second inserts, and the third
    // is ignored, so the trigger aborts. The throw together with the unchanged fetch below shows
    // that all three are undone together.
    EXPECT_THROW(save({{kept, SegmentReview{}},
                       {QUuid::createUuid(), SegmentReview{kAssignment, false, false}},
                       {QUuid::createUuid(), SegmentReview{std::nullopt, true, false}}}),
                 DatabaseError);
    raw.execute(QStringLiteral("DROP TRIGGER refuse_ignored"));
    // kept survives with its original assignment, and neither new segment appears.
    EXPECT_EQ(reviews(), (QHash<QUuid, SegmentReview>{{kept, {kAssignment, false, false}}}));
}
