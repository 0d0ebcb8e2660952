/*
 * Answers, from a recorded export's list of days, whether a stored day key was exported and
 * whether it still matches the day's current revision. It also hashes a snapshot over its fields.
 * Day lookups are linear scans that compare keys as exact text.
 */
#include "billing/ExportSnapshot.h"

#include <algorithm>

namespace marrowby {

bool ExportSnapshot::coversDay(const QString& dayID) const {
    return std::any_of(days.begin(), days.end(),
                       [&](const ExportDayRevision& day) { return day.dayID == dayID; });
}

ExportDayStatus
ExportSnapshot::dayExportStatus(const QString& dayID,
                                const std::optional<QString>& currentRevision) const {
    const auto entry = std::find_if(
        days.begin(), days.end(), [&](const ExportDayRevision& day) { return day.dayID == dayID; });
    if (entry == days.end())
        return ExportDayStatus::notCovered;
    // When no current revision is known, a covered day counts as changed rather than exported.
    if (!currentRevision)
        return ExportDayStatus::changedSinceExport;
    return entry->revision == *currentRevision ? ExportDayStatus::exported
                                               : ExportDayStatus::changedSinceExport;
}

// This hashes the same fields that the defaulted equality compares, so equal snapshots hash the
// same.
size_t qHash(const ExportSnapshot& s, size_t seed) {
    seed =
        qHashMulti(seed, s.id, s.createdAt, s.format, s.mode, s.fields, s.rangeStart, s.rangeEnd);
    seed = qHashOptional(s.clientFilterID, seed);
    seed = qHashOptional(s.clientFilterName, seed);
    seed = qHashOptional(s.projectFilterID, seed);
    seed = qHashOptional(s.projectFilterName, seed);
    return qHashMulti(seed, s.lines, s.days, s.totals);
}

} // namespace marrowby
