/*
 * Turns a section's lines into printable rows, either one row per line or one row per summary
 * group. It also hashes rows over the same fields that their equality compares.
 */
#include "export/document/ExportRenderRow.h"

#include "export/document/ExportDocumentBuilder.h"

namespace marrowby {

size_t qHash(const ExportRenderRow& row, size_t seed) {
    seed = qHashMulti(seed, row.date, row.timeZoneIdentifier, row.description, row.durationSeconds);
    seed = qHashOptional(row.rate, seed);
    seed = qHashOptional(row.amount, seed);
    return qHashOptional(row.currencyCode, seed);
}

QList<ExportRenderRow> exportRenderRows(ExportMode mode, const ExportSection& section) {
    QList<ExportRenderRow> rows;
    if (mode == ExportMode::detailed) {
        rows.reserve(section.lines.size());
        for (const ExportLine& line : section.lines) {
            // A line without a description prints its project name instead.
            rows.append(ExportRenderRow{
                line.start, line.timeZoneIdentifier, line.description.value_or(line.projectName),
                line.billedSeconds, line.hourlyRate, line.amount, line.currencyCode});
        }
        return rows;
    }
    // An empty section gives no rows, and this check keeps first() below from reading an empty
    // list.
    if (section.lines.isEmpty())
        return rows;
    // Every summary row is printed in the first line's zone, even when later lines carry another
    // zone.
    const QString& zone = section.lines.first().timeZoneIdentifier;
    for (const ExportSummaryRow& summary : summarizedExportRows(section.lines)) {
        // One line gives "1 entry" and three give "3 entries".
        const QString entries =
            QString::number(summary.lineCount) +
            (summary.lineCount == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
        rows.append(ExportRenderRow{summary.dayStart, zone, entries, summary.billedSeconds,
                                    summary.hourlyRate, summary.amount, summary.currencyCode});
    }
    return rows;
}

} // namespace marrowby
