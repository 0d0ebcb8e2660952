#pragma once

#include "billing/ExportLine.h"
#include "store/schema/SchemaModel.h"

#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

// One exported line, a child row of its export snapshot. It has no identifier of its own and
// means something only inside its snapshot; `position` is its index in the snapshot's lines,
// the only order the lines have. Durations, rate and amount are kept as plain decimal text.
struct ExportLineEntity {
    qint64 position = 0;
    QString dayID;
    double dayStart = 0.0;
    QString timeZoneIdentifier;
    double start = 0.0;
    double end = 0.0;
    QString clientName;
    QString projectName;
    std::optional<QString> itemDescription;
    QString actualSeconds;
    QString billedSeconds;
    bool isBillable = false;
    std::optional<QString> hourlyRate;
    std::optional<QString> amount;
    std::optional<QString> currencyCode;
    QString roundingRaw;

    static const EntityDescription& description();

    ExportLineEntity() = default;
    ExportLineEntity(const ExportLine& line, qint64 position);

    // Columns from `firstColumn` on, in declaration order (the owner's column is not read).
    static ExportLineEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters `firstParameter` onward.
    void bind(SQLite::Statement& statement, int firstParameter = 1) const;

    // The line this row holds; the position is not part of it. Checks the rounding, then both
    // durations, then the rate and the amount; throws PersistenceError ("exportLine.rounding",
    // "exportLine.duration", "exportLine.hourlyRate", "exportLine.amount") carrying a new
    // identifier, since a line has none of its own. Nothing else is validated.
    ExportLine toDomain() const;
};

} // namespace marrowby
