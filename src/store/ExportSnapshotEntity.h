#pragma once

#include "billing/ExportSnapshot.h"
#include "store/ExportDayRevisionEntity.h"
#include "store/ExportLineEntity.h"
#include "store/schema/SchemaModel.h"

#include <QList>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

// The stored record of one finished export, with its line rows and day revision rows (the
// children of its `lines` and `days` relationships, deleted with it). Totals are kept as plain
// decimal text; the known amount is not kept but summed from the lines on reading, and the
// stored day keys of the range are written for every row but never read back.
struct ExportSnapshotEntity {
    QString id;
    double createdAt = 0.0;
    QString formatRaw;
    QString modeRaw;
    bool includesDate = true;
    bool includesClient = true;
    bool includesProject = true;
    bool includesDuration = true;
    bool includesTimeOfDay = false;
    bool includesDescription = false;
    bool includesBillableState = false;
    bool includesRateAndAmount = false;
    QString rangeStartDayID;
    double rangeStartDate = 0.0;
    QString rangeStartTimeZoneIdentifier;
    QString rangeEndDayID;
    double rangeEndDate = 0.0;
    QString rangeEndTimeZoneIdentifier;
    std::optional<QString> clientFilterID;
    std::optional<QString> clientFilterName;
    std::optional<QString> projectFilterID;
    std::optional<QString> projectFilterName;
    std::optional<QString> currencyCode;
    QString totalsActualSeconds;
    QString totalsBilledSeconds;
    QString totalsBillableSeconds;
    QString totalsNonBillableSeconds;
    std::optional<QString> totalsAmount;
    qint64 totalsUnpricedLineCount = 0;

    // The children, in the order their rows were fetched; `toDomain` orders them by position.
    QList<ExportLineEntity> lines;
    QList<ExportDayRevisionEntity> days;

    static const EntityDescription& description();

    ExportSnapshotEntity() = default;
    // The row with its children numbered from 0 in list order. The stored currency is the
    // totals' currency, else the first line's (later lines are not consulted).
    explicit ExportSnapshotEntity(const ExportSnapshot& snapshot);

    // The snapshot's own columns from `firstColumn` on, in declaration order; no children.
    static ExportSnapshotEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds the snapshot's own attributes in declaration order to parameters 1 to 29.
    void bind(SQLite::Statement& statement) const;

    // The snapshot the row and its children describe. Checks, in order: format, mode, the four
    // totals, the lines (a line's own failure passes through unchanged), the filter
    // identifiers, the amount. Throws PersistenceError with the row's identifier
    // ("exportSnapshot.format", ".mode", ".totals", ".totalsAmount", ...).
    ExportSnapshot toDomain() const;
};

} // namespace marrowby
