#pragma once

#include "domain/ReviewedDayApproval.h"
#include "domain/ReviewedItemDisposition.h"
#include "domain/ReviewedSourceSlice.h"
#include "domain/ReviewedWorkItem.h"
#include "store/schema/SchemaModel.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

// The stored rows of the reviewed layer. An item owns its slice rows (deleting the item deletes
// them); its disposition lives apart in a row keyed by the item's identifier, present only for
// an ignored item; an approval is keyed by its day's key text.

// The part of one recorded segment an item was made from. Slice rows keep no order of their
// own; reads sort them into slice order.
struct ReviewedSourceSliceEntity {
    QString segmentID;
    double start = 0.0;
    double end = 0.0;

    static const EntityDescription& description();

    ReviewedSourceSliceEntity() = default;
    explicit ReviewedSourceSliceEntity(const ReviewedSourceSlice& slice);

    // `segmentID`, `start`, `end` from `firstColumn` on.
    static ReviewedSourceSliceEntity fromRow(const SQLite::Statement& statement,
                                             int firstColumn = 0);
    // Binds the three attributes to parameters 1 to 3 and the owning item's identifier to 4.
    void bind(SQLite::Statement& statement, const QString& itemID) const;

    // The slice of the row's `segmentID`, `start`, `end` from `firstColumn` on, read straight
    // from the cells without a row in between (a long period holds hundreds of thousands of
    // slices); nothing when the segment identifier is unreadable.
    static std::optional<ReviewedSourceSlice> sliceFromRow(const SQLite::Statement& statement,
                                                           int firstColumn = 0);
};

struct ReviewedWorkItemEntity {
    QString id;
    double dayStart = 0.0;
    QString dayTimeZoneIdentifier;
    double start = 0.0;
    double end = 0.0;
    QString originRaw;
    QString clientID;
    QString projectID;
    bool isBillable = false;
    std::optional<QString> itemDescription;
    QList<ReviewedSourceSliceEntity> slices;

    static const EntityDescription& description();

    ReviewedWorkItemEntity() = default;
    // The description is kept as the item holds it; the disposition is not part of the row.
    explicit ReviewedWorkItemEntity(const ReviewedWorkItem& item);

    // The item's own attributes from `firstColumn` on; the caller adds the slices.
    static ReviewedWorkItemEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds the item's own attributes in declaration order to parameters 1 to 10.
    void bind(SQLite::Statement& statement) const;

    // The item with the given disposition, checked like a new item in the calendar of the row's
    // own time zone. Throws PersistenceError at the first failing check: "reviewedItem.origin",
    // "reviewedItem.dayTimeZone", then "reviewedItem." followed by the item problem's name.
    ReviewedWorkItem toDomain(ReviewedItemDisposition disposition) const;
    // The same from slices already read (`sliceFromRow`) instead of `slices`; nothing stands
    // for a slice that was unreadable, which fails where an unreadable slice row fails.
    ReviewedWorkItem toDomain(ReviewedItemDisposition disposition,
                              std::optional<QList<ReviewedSourceSlice>> readSlices) const;
};

struct ReviewedDispositionEntity {
    QString itemID;
    QString dispositionRaw;

    static const EntityDescription& description();

    ReviewedDispositionEntity() = default;
    ReviewedDispositionEntity(const QUuid& itemID, ReviewedItemDisposition disposition);

    static ReviewedDispositionEntity fromRow(const SQLite::Statement& statement,
                                             int firstColumn = 0);
    void bind(SQLite::Statement& statement) const;

    // The item's identifier. Throws PersistenceError ("reviewedDisposition") for text that is no
    // identifier.
    QUuid key() const;
    // Throws PersistenceError ("reviewedDisposition", the row's item) for an unknown raw text.
    ReviewedItemDisposition toDomain() const;
};

struct DayReviewApprovalEntity {
    QString dayID;
    double dayStart = 0.0;
    QString dayTimeZoneIdentifier;
    QString revision;
    double approvedAt = 0.0;

    static const EntityDescription& description();

    DayReviewApprovalEntity() = default;
    explicit DayReviewApprovalEntity(const ReviewedDayApproval& approval);

    static DayReviewApprovalEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters 1 to 5.
    void bind(SQLite::Statement& statement) const;

    // Never fails: the zone is taken as stored and `dayID` is not read back.
    ReviewedDayApproval toDomain() const;
};

} // namespace marrowby
