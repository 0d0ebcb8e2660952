#pragma once

#include "billing/ExportDayRevision.h"
#include "store/schema/SchemaModel.h"

#include <SQLiteCpp/Statement.h>

namespace marrowby {

// The reviewed revision one exported day had at export time, a child row of its export
// snapshot; `position` is the day's index in the snapshot's days. Nothing of it is validated on
// reading, so it cannot fail.
struct ExportDayRevisionEntity {
    qint64 position = 0;
    QString dayID;
    double dayStart = 0.0;
    QString timeZoneIdentifier;
    QString revision;

    static const EntityDescription& description();

    ExportDayRevisionEntity() = default;
    ExportDayRevisionEntity(const ExportDayRevision& day, qint64 position);

    // Columns from `firstColumn` on, in declaration order (the owner's column is not read).
    static ExportDayRevisionEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters `firstParameter` onward.
    void bind(SQLite::Statement& statement, int firstParameter = 1) const;

    ExportDayRevision toDomain() const;
};

} // namespace marrowby
