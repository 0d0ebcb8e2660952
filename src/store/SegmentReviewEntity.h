#pragma once

#include "domain/SegmentReview.h"
#include "store/schema/SchemaModel.h"

#include <QUuid>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

// The stored form of the user's decision on one recorded segment, keyed by the segment's
// identifier (there is no link to the segment row, and a review may outlive its segment). The
// assignment is kept flattened: its three attributes are all present or all absent.
struct SegmentReviewEntity {
    QString segmentID;
    std::optional<QString> assignedClientID;
    std::optional<QString> assignedProjectID;
    std::optional<bool> assignedBillable;
    bool isIgnored = false;
    bool isConfirmed = false;

    static const EntityDescription& description();

    SegmentReviewEntity() = default;
    SegmentReviewEntity(const QUuid& segmentID, const SegmentReview& review);

    // Columns from `firstColumn` on, in declaration order.
    static SegmentReviewEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters 1 to 6.
    void bind(SQLite::Statement& statement) const;

    // The review this row holds. Throws PersistenceError (field "review.assignment") for a
    // partial assignment.
    SegmentReview toDomain() const;
};

} // namespace marrowby
