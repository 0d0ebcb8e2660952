/*
 * Maps one ExportDayRevision to a child row of an export snapshot and back again. The day start is
 * stored as a double count of seconds, and `position` comes from the caller. Reading copies every
 * column as stored and checks none of them.
 */
#include "store/ExportDayRevisionEntity.h"

#include "store/SqlValues.h"
#include "store/schema/BrevantileSchemaV9.h"

namespace marrowby {

const EntityDescription& ExportDayRevisionEntity::description() {
    // Looks the entity up in the V9 schema on the first call only, and keeps the reference for
    // later calls.
    static const EntityDescription& entity =
        *BrevantileSchemaV9::schema().entity(QStringLiteral("ExportDayRevisionEntity"));
    return entity;
}

// ExportSnapshotEntity passes the day's index in the snapshot as `position`.
ExportDayRevisionEntity::ExportDayRevisionEntity(const ExportDayRevision& day, qint64 position)
    : position(position), dayID(day.dayID), dayStart(day.dayStart.secondsSinceReferenceDate),
      timeZoneIdentifier(day.timeZoneIdentifier), revision(day.revision) {}

ExportDayRevisionEntity ExportDayRevisionEntity::fromRow(const SQLite::Statement& statement,
                                                         int firstColumn) {
    int column = firstColumn;
    ExportDayRevisionEntity row;
    row.position = statement.getColumn(column++).getInt64();
    row.dayID = textValue(statement.getColumn(column++));
    row.dayStart = statement.getColumn(column++).getDouble();
    row.timeZoneIdentifier = textValue(statement.getColumn(column++));
    row.revision = textValue(statement.getColumn(column++));
    return row;
}

void ExportDayRevisionEntity::bind(SQLite::Statement& statement, int firstParameter) const {
    int parameter = firstParameter;
    bindInt64(statement, parameter++, position);
    bindText(statement, parameter++, dayID);
    // The day start is bound as a floating-point value through the statement itself, not through a
    // helper.
    statement.bind(parameter++, dayStart);
    bindText(statement, parameter++, timeZoneIdentifier);
    bindText(statement, parameter++, revision);
}

ExportDayRevision ExportDayRevisionEntity::toDomain() const {
    // The Instant is rebuilt directly from the stored seconds, and `position` is dropped.
    return ExportDayRevision{dayID, Instant(dayStart), timeZoneIdentifier, revision};
}

} // namespace marrowby
