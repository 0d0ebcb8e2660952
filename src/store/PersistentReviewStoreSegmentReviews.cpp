/*
 * Reads and writes per-segment review decisions through m_worker, which hands each job a SQLite
 * connection. Rows pass through SegmentReviewEntity both ways, and reads drop every row whose
 * review is empty, so an unreviewed segment has no entry. segmentReviewsInIdentifierOrder reads
 * the table in pages ordered by segment identifier text. saveSegmentReviews runs
 * writeSegmentReviews inside writeTransaction, which updates or inserts each decided review and
 * deletes the stored row of each empty one.
 */
#include "store/PersistentReviewStore.h"

#include "domain/TextFormats.h"
#include "store/ReviewStoreStatements.h"
#include "store/SegmentReviewEntity.h"
#include "store/SqlValues.h"
#include "store/StoreTransaction.h"

namespace marrowby {

using namespace review_store;

QCoro::Task<QHash<QUuid, SegmentReview>> PersistentReviewStore::fetchSegmentReviews() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        QHash<QUuid, SegmentReview> reviews;
        for (const auto& row : fetchAllRows<SegmentReviewEntity>(connection)) {
            SegmentReview review = row.toDomain();
            // Confirmation alone is no decision; such a row reads as an unreviewed segment.
            if (review.isEmpty())
                continue;
            reviews.insert(*uuidFromText(row.segmentID), std::move(review));
        }
        return reviews;
    });
}

QCoro::Task<PersistentReviewStore::SegmentReviewStretch>
PersistentReviewStore::segmentReviewsInIdentifierOrder(std::optional<QUuid> after, int limit) {
    co_return co_await m_worker.run([after, limit](SQLite::Database& connection) {
        SegmentReviewStretch stretch;
        // A zero or negative limit reads nothing and returns an empty stretch with no lastRead,
        // which reads as the end.
        if (limit <= 0)
            return stretch;
        // Identifiers are stored as their upper-case text: the column's order is theirs.
        SQLite::Statement select(connection, selectAll(SegmentReviewEntity::description()) +
                                                 (after ? " WHERE \"segmentID\" > ?1" : "") +
                                                 " ORDER BY \"segmentID\" LIMIT ?2");
        // Parameter ?1 exists only in the WHERE clause added when `after` is set; ?2 is always
        // bound.
        if (after)
            bindUuid(select, 1, *after);
        select.bind(2, limit);
        int rows = 0;
        while (select.executeStep()) {
            ++rows;
            const SegmentReviewEntity row = SegmentReviewEntity::fromRow(select);
            SegmentReview review = row.toDomain();
            const QUuid id = *uuidFromText(row.segmentID);
            // lastRead follows every row read, empty reviews included, so the next page starts
            // past rows that added nothing to `reviews`.
            stretch.lastRead = id;
            if (!review.isEmpty())
                stretch.reviews.append({id, std::move(review)});
        }
        // A page shorter than `limit` means the table ran out. With a limit of 100, a page of 100
        // rows keeps the last identifier for the next call, while a page of 37 rows clears it.
        if (rows < limit)
            stretch.lastRead.reset();
        return stretch;
    });
}

QCoro::Task<void> PersistentReviewStore::saveSegmentReviews(QHash<QUuid, SegmentReview> reviews) {
    if (reviews.isEmpty())
        co_return;
    // The job captures `reviews` by value, so it owns the hash it writes.
    auto job = [reviews](SQLite::Database& connection) {
        writeTransaction(connection, [&] { writeSegmentReviews(connection, reviews); });
    };
    co_await m_worker.run(std::move(job));
}

void PersistentReviewStore::writeSegmentReviews(SQLite::Database& connection,
                                                const QHash<QUuid, SegmentReview>& reviews) {
    // The four statements are prepared once and reused for every entry; each is reset after use so
    // it can be rebound for the next key.
    SQLite::Statement select(connection, "SELECT 1 FROM \"SegmentReviewEntity\" WHERE "
                                         "\"segmentID\" = ? LIMIT 1");
    SQLite::Statement remove(connection,
                             "DELETE FROM \"SegmentReviewEntity\" WHERE \"segmentID\" = ?");
    SQLite::Statement insert(connection, sql(insertStatement(SegmentReviewEntity::description())));
    // The same SegmentReviewEntity::bind call fills this statement and the insert, so the UPDATE
    // uses numbered parameters, with the segment identifier as ?1 in its WHERE clause.
    SQLite::Statement update(connection,
                             "UPDATE \"SegmentReviewEntity\" SET \"assignedClientID\" = ?2, "
                             "\"assignedProjectID\" = ?3, \"assignedBillable\" = ?4, "
                             "\"isIgnored\" = ?5, \"isConfirmed\" = ?6 WHERE \"segmentID\" = ?1");
    for (auto it = reviews.cbegin(); it != reviews.cend(); ++it) {
        bindUuid(select, 1, it.key());
        // Whether a row exists for the key decides between delete, update and insert below.
        const bool stored = select.executeStep();
        select.reset();
        if (it.value().isEmpty()) {
            // A review without a decision is never stored: it takes the stored one away.
            if (stored) {
                bindUuid(remove, 1, it.key());
                remove.exec();
                remove.reset();
            }
            continue;
        }
        SQLite::Statement& write = stored ? update : insert;
        SegmentReviewEntity(it.key(), it.value()).bind(write);
        write.exec();
        write.reset();
    }
}

} // namespace marrowby
