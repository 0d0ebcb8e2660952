#include "store/ReviewedLayerRecords.h"

#include "domain/TextFormats.h"
#include "domain/TimeZoneIdentifier.h"
#include "store/RecordRows.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"

#include <QTimeZone>
#include <algorithm>

namespace marrowby {

// Slices.

const EntityDescription& ReviewedSourceSliceEntity::description() {
    // The reference is bound on the first call to the schema's description; later calls return the
    // same reference.
    static const EntityDescription& entity = entityNamed("ReviewedSourceSliceEntity");
    return entity;
}

// Instants are stored as seconds since the reference date, and the segment identifier as text.
ReviewedSourceSliceEntity::ReviewedSourceSliceEntity(const ReviewedSourceSlice& slice)
    : segmentID(uuidText(slice.segmentID)), start(slice.start.secondsSinceReferenceDate),
      end(slice.end.secondsSinceReferenceDate) {}

ReviewedSourceSliceEntity ReviewedSourceSliceEntity::fromRow(const SQLite::Statement& statement,
                                                             int firstColumn) {
    ReviewedSourceSliceEntity row;
    row.segmentID = textValue(statement.getColumn(firstColumn));
    // The columns follow the order bind uses: segment, start, end.
    row.start = statement.getColumn(firstColumn + 1).getDouble();
    row.end = statement.getColumn(firstColumn + 2).getDouble();
    return row;
}

std::optional<ReviewedSourceSlice>
ReviewedSourceSliceEntity::sliceFromRow(const SQLite::Statement& statement, int firstColumn) {
    const SQLite::Column segment = statement.getColumn(firstColumn);
    // The cell's bytes are parsed directly, so no QString is made per slice.
    const std::optional<QUuid> segmentID =
        uuidFromUtf8(std::string_view(segment.getText(""), std::size_t(segment.getBytes())));
    if (!segmentID)
        return std::nullopt;
    return ReviewedSourceSlice{*segmentID,
                               Instant(statement.getColumn(firstColumn + 1).getDouble()),
                               Instant(statement.getColumn(firstColumn + 2).getDouble())};
}

// The slice entity holds no item identifier, so the caller supplies it as parameter 4.
void ReviewedSourceSliceEntity::bind(SQLite::Statement& statement, const QString& itemID) const {
    bindText(statement, 1, segmentID);
    statement.bind(2, start);
    statement.bind(3, end);
    bindText(statement, 4, itemID);
}

// Items.

namespace {

// The zone an item's day was lived in, when its identifier names a known zone. Items come a
// day after another, nearly all in one zone: the zone of the item before is used again for the
// same identifier, where making one reads the zone's rules (a reviewed work read of a year makes
// tens of thousands).
std::optional<QTimeZone> knownZone(const QString& identifier) {
    // Each thread has its own cached zone; threads do not share it.
    thread_local QString lastIdentifier;
    thread_local std::optional<QTimeZone> lastZone;
    if (lastZone && identifier == lastIdentifier)
        return lastZone;
    // isKnownTimeZoneIdentifier and QTimeZone both take the identifier as UTF-8 bytes.
    const QByteArray id = identifier.toUtf8();
    // An unknown identifier returns nothing and leaves the cache as it was.
    if (!isKnownTimeZoneIdentifier(id))
        return std::nullopt;
    lastIdentifier = identifier;
    lastZone = QTimeZone(id);
    return lastZone;
}

} // namespace

const EntityDescription& ReviewedWorkItemEntity::description() {
    static const EntityDescription& entity = entityNamed("ReviewedWorkItemEntity");
    return entity;
}

ReviewedWorkItemEntity::ReviewedWorkItemEntity(const ReviewedWorkItem& item)
    : id(uuidText(item.id())), dayStart(item.day().start.secondsSinceReferenceDate),
      dayTimeZoneIdentifier(item.day().timeZoneIdentifier),
      start(item.start().secondsSinceReferenceDate), end(item.end().secondsSinceReferenceDate),
      originRaw(rawValue(item.origin())), clientID(uuidText(item.assignment().clientID)),
      projectID(uuidText(item.assignment().projectID)), isBillable(item.assignment().isBillable),
      itemDescription(item.description()) {
    // Each slice becomes its own row entity, in the item's slice order.
    for (const auto& slice : item.slices())
        slices.append(ReviewedSourceSliceEntity(slice));
}

ReviewedWorkItemEntity ReviewedWorkItemEntity::fromRow(const SQLite::Statement& statement,
                                                       int firstColumn) {
    // Columns are read in the order bind writes its parameters, so the two must change together.
    int column = firstColumn;
    ReviewedWorkItemEntity row;
    row.id = textValue(statement.getColumn(column++));
    row.dayStart = statement.getColumn(column++).getDouble();
    row.dayTimeZoneIdentifier = textValue(statement.getColumn(column++));
    row.start = statement.getColumn(column++).getDouble();
    row.end = statement.getColumn(column++).getDouble();
    row.originRaw = textValue(statement.getColumn(column++));
    row.clientID = textValue(statement.getColumn(column++));
    row.projectID = textValue(statement.getColumn(column++));
    // Any nonzero integer reads as billable.
    row.isBillable = statement.getColumn(column++).getInt64() != 0;
    row.itemDescription = optionalTextValue(statement.getColumn(column++));
    return row;
}

void ReviewedWorkItemEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, id);
    statement.bind(parameter++, dayStart);
    bindText(statement, parameter++, dayTimeZoneIdentifier);
    statement.bind(parameter++, start);
    statement.bind(parameter++, end);
    bindText(statement, parameter++, originRaw);
    bindText(statement, parameter++, clientID);
    bindText(statement, parameter++, projectID);
    bindBool(statement, parameter++, isBillable);
    bindText(statement, parameter++, itemDescription);
}

ReviewedWorkItem ReviewedWorkItemEntity::toDomain(ReviewedItemDisposition disposition) const {
    QList<ReviewedSourceSlice> sourceSlices;
    sourceSlices.reserve(slices.size());
    // The first unreadable segment identifier stops the loop. Passing nullopt lets the other
    // overload throw "reviewedItem.slices" only after the origin and zone checks, which keeps the
    // documented order of failures.
    for (const auto& slice : slices) {
        const auto segmentID = uuidFromText(slice.segmentID);
        if (!segmentID)
            return toDomain(disposition, std::nullopt);
        sourceSlices.append(
            ReviewedSourceSlice{*segmentID, Instant(slice.start), Instant(slice.end)});
    }
    return toDomain(disposition, std::move(sourceSlices));
}

ReviewedWorkItem
ReviewedWorkItemEntity::toDomain(ReviewedItemDisposition disposition,
                                 std::optional<QList<ReviewedSourceSlice>> readSlices) const {
    // Without a readable item identifier the error cannot name the item, so it names the null
    // identifier with the field "id".
    const auto itemID = uuidFromText(id);
    if (!itemID)
        throw PersistenceError::unreadableRecord(QUuid(), QStringLiteral("id"));
    // Every later failure names the item by its identifier.
    auto unreadable = [&](const QString& field) {
        return PersistenceError::unreadableRecord(*itemID, field);
    };

    const auto origin = fromRawValue<ReviewedItemOrigin>(originRaw);
    if (!origin)
        throw unreadable(QStringLiteral("reviewedItem.origin"));
    // The zone must be a known one, because the calendar below is built from it.
    const std::optional<QTimeZone> zone = knownZone(dayTimeZoneIdentifier);
    if (!zone)
        throw unreadable(QStringLiteral("reviewedItem.dayTimeZone"));

    if (!readSlices)
        throw unreadable(QStringLiteral("reviewedItem.slices"));
    QList<ReviewedSourceSlice> sourceSlices = std::move(*readSlices);
    // Slice rows have no stored order; the stable sort keeps slices that compare equal in the
    // order they were read.
    std::stable_sort(sourceSlices.begin(), sourceSlices.end(), sliceOrderLess);

    const auto client = uuidFromText(clientID);
    const auto project = uuidFromText(projectID);
    // If either reference fails to parse, the error reports the single field
    // "reviewedItem.assignment".
    if (!client || !project)
        throw unreadable(QStringLiteral("reviewedItem.assignment"));

    // The item is checked like a new one, in the calendar of the zone its day was lived in; the
    // constructor also cleans the description.
    const CalendarContext calendar{*zone};
    try {
        return ReviewedWorkItem(*itemID, LocalDay{Instant(dayStart), dayTimeZoneIdentifier},
                                Instant(start), Instant(end), *origin,
                                AttributionAssignment{*client, *project, isBillable},
                                itemDescription, std::move(sourceSlices), disposition, calendar);
    } catch (ReviewedItemProblem problem) {
        throw unreadable(QStringLiteral("reviewedItem.") + problemName(problem));
    }
}

// Dispositions.

const EntityDescription& ReviewedDispositionEntity::description() {
    static const EntityDescription& entity = entityNamed("ReviewedDispositionEntity");
    return entity;
}

// The disposition is stored as its raw text, keyed by the item's identifier text.
ReviewedDispositionEntity::ReviewedDispositionEntity(const QUuid& itemID,
                                                     ReviewedItemDisposition disposition)
    : itemID(uuidText(itemID)), dispositionRaw(rawValue(disposition)) {}

ReviewedDispositionEntity ReviewedDispositionEntity::fromRow(const SQLite::Statement& statement,
                                                             int firstColumn) {
    ReviewedDispositionEntity row;
    // The columns are the item identifier, then the raw disposition, matching bind's two
    // parameters.
    row.itemID = textValue(statement.getColumn(firstColumn));
    row.dispositionRaw = textValue(statement.getColumn(firstColumn + 1));
    return row;
}

void ReviewedDispositionEntity::bind(SQLite::Statement& statement) const {
    bindText(statement, 1, itemID);
    bindText(statement, 2, dispositionRaw);
}

QUuid ReviewedDispositionEntity::key() const {
    const auto id = uuidFromText(itemID);
    if (!id)
        throw PersistenceError::unreadableRecord(QUuid(), QStringLiteral("reviewedDisposition"));
    return *id;
}

ReviewedItemDisposition ReviewedDispositionEntity::toDomain() const {
    // The key is read first, so a row with an unreadable identifier fails on that before its raw
    // disposition is checked.
    const QUuid id = key();
    const auto disposition = fromRawValue<ReviewedItemDisposition>(dispositionRaw);
    if (!disposition)
        throw PersistenceError::unreadableRecord(id, QStringLiteral("reviewedDisposition"));
    return *disposition;
}

// Approvals.

const EntityDescription& DayReviewApprovalEntity::description() {
    static const EntityDescription& entity = entityNamed("DayReviewApprovalEntity");
    return entity;
}

// The day's key text from LocalDay::id() is stored as dayID; the revision keeps its raw value.
DayReviewApprovalEntity::DayReviewApprovalEntity(const ReviewedDayApproval& approval)
    : dayID(approval.day.id()), dayStart(approval.day.start.secondsSinceReferenceDate),
      dayTimeZoneIdentifier(approval.day.timeZoneIdentifier), revision(approval.revision.value),
      approvedAt(approval.approvedAt.secondsSinceReferenceDate) {}

DayReviewApprovalEntity DayReviewApprovalEntity::fromRow(const SQLite::Statement& statement,
                                                         int firstColumn) {
    int column = firstColumn;
    DayReviewApprovalEntity row;
    // Five columns are read in declaration order, as bind writes them.
    row.dayID = textValue(statement.getColumn(column++));
    row.dayStart = statement.getColumn(column++).getDouble();
    row.dayTimeZoneIdentifier = textValue(statement.getColumn(column++));
    row.revision = textValue(statement.getColumn(column++));
    row.approvedAt = statement.getColumn(column++).getDouble();
    return row;
}

void DayReviewApprovalEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, dayID);
    statement.bind(parameter++, dayStart);
    bindText(statement, parameter++, dayTimeZoneIdentifier);
    bindText(statement, parameter++, revision);
    statement.bind(parameter++, approvedAt);
}

// The revision text is wrapped as stored, without parsing.
ReviewedDayApproval DayReviewApprovalEntity::toDomain() const {
    return ReviewedDayApproval{LocalDay{Instant(dayStart), dayTimeZoneIdentifier},
                               ReviewedDayRevision{revision}, Instant(approvedAt)};
}

} // namespace marrowby
