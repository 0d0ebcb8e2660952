#include "store/SegmentReviewEntity.h"

#include "domain/TextFormats.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"
#include "store/schema/BrevantileSchemaV9.h"

namespace marrowby {

const EntityDescription& SegmentReviewEntity::description() {
    static const EntityDescription& entity =
        *BrevantileSchemaV9::schema().entity(entity_names::segmentReview);
    return entity;
}

SegmentReviewEntity::SegmentReviewEntity(const QUuid& segmentID, const SegmentReview& review)
    : segmentID(uuidText(segmentID)), isIgnored(review.isIgnored), isConfirmed(review.isConfirmed) {
    // A review without an assignment leaves all three assignment fields empty, so bind stores NULL
    // in each.
    if (review.assignment) {
        assignedClientID = uuidText(review.assignment->clientID);
        assignedProjectID = uuidText(review.assignment->projectID);
        assignedBillable = review.assignment->isBillable;
    }
}

SegmentReviewEntity SegmentReviewEntity::fromRow(const SQLite::Statement& statement,
                                                 int firstColumn) {
    int column = firstColumn;
    SegmentReviewEntity row;
    row.segmentID = textValue(statement.getColumn(column++));
    row.assignedClientID = optionalTextValue(statement.getColumn(column++));
    row.assignedProjectID = optionalTextValue(statement.getColumn(column++));
    row.assignedBillable = optionalBoolValue(statement.getColumn(column++));
    // A flag is read as true for any nonzero integer, which covers the 0 and 1 that bindBool
    // writes.
    row.isIgnored = statement.getColumn(column++).getInt64() != 0;
    row.isConfirmed = statement.getColumn(column++).getInt64() != 0;
    return row;
}

void SegmentReviewEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, segmentID);
    bindText(statement, parameter++, assignedClientID);
    bindText(statement, parameter++, assignedProjectID);
    bindBool(statement, parameter++, assignedBillable);
    bindBool(statement, parameter++, isIgnored);
    bindBool(statement, parameter++, isConfirmed);
}

SegmentReview SegmentReviewEntity::toDomain() const {
    const auto id = uuidFromText(segmentID);
    // Without a readable identifier there is no UUID to name in the error, so the null one is
    // reported.
    if (!id)
        throw PersistenceError::unreadableRecord(QUuid(), QStringLiteral("segmentID"));

    SegmentReview review;
    // Example: client and project present but billable NULL gives anyPresent true and allPresent
    // false, so both identifiers stay empty and the row is refused. All three NULL skips the
    // block, and the review has no assignment.
    const bool anyPresent = assignedClientID || assignedProjectID || assignedBillable;
    const bool allPresent = assignedClientID && assignedProjectID && assignedBillable;
    if (anyPresent) {
        // An identifier that is not UUID text leaves the assignment as incomplete as a missing
        // one would.
        const auto clientID = allPresent ? uuidFromText(*assignedClientID) : std::nullopt;
        const auto projectID = allPresent ? uuidFromText(*assignedProjectID) : std::nullopt;
        if (!clientID || !projectID)
            throw PersistenceError::unreadableRecord(*id, QStringLiteral("review.assignment"));
        review.assignment = AttributionAssignment{*clientID, *projectID, *assignedBillable};
    }
    review.isIgnored = isIgnored;
    review.isConfirmed = isConfirmed;
    return review;
}

} // namespace marrowby
