#pragma once

#include "billing/ExportDayRevision.h"
#include "billing/ExportFieldSet.h"
#include "billing/ExportFormat.h"
#include "billing/ExportLine.h"
#include "billing/ExportMode.h"
#include "billing/ExportTotals.h"
#include "domain/LocalDay.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace marrowby {

// What one snapshot knows of a day's export.
enum class ExportDayStatus {
    notCovered,         // the snapshot does not hold the day
    exported,           // it holds the day at its current revision
    changedSinceExport, // it holds the day at another revision, or no current revision is known
};

inline size_t qHash(ExportDayStatus status, size_t seed = 0) {
    return qHash(int(status), seed);
}

// The record of one finished export; never changed after it is recorded.
struct ExportSnapshot {
    QUuid id;
    Instant createdAt;
    ExportFormat format = ExportFormat::detailedCSV;
    ExportMode mode = ExportMode::detailed;
    ExportFieldSet fields;
    LocalDay rangeStart;
    LocalDay rangeEnd;
    std::optional<QUuid> clientFilterID;
    std::optional<QString> clientFilterName; // at export time
    std::optional<QUuid> projectFilterID;
    std::optional<QString> projectFilterName; // at export time
    QList<ExportLine> lines;                  // in document order
    QList<ExportDayRevision> days;            // in document order
    ExportTotals totals;

    // Whether some exported day has this stored day key (exact text).
    bool coversDay(const QString& dayID) const;
    // The day's export state as far as this snapshot knows, from the first entry of the day.
    ExportDayStatus dayExportStatus(const QString& dayID,
                                    const std::optional<QString>& currentRevision) const;

    bool operator==(const ExportSnapshot&) const = default;
};

size_t qHash(const ExportSnapshot& snapshot, size_t seed = 0);

} // namespace marrowby
