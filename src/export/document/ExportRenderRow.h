#pragma once

#include "billing/ExportMode.h"
#include "billing/ExportSection.h"
#include "domain/Decimal.h"
#include "domain/Instant.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// One printable row of a section in the copied summary and the timesheet: a detailed line or a
// summary row.
struct ExportRenderRow {
    Instant date;               // the line's start, or the summary row's day start
    QString timeZoneIdentifier; // the zone `date` is printed in
    QString description;        // the description or project name, or "3 entries" when summarized
    Decimal durationSeconds;    // billed seconds
    std::optional<Decimal> rate;
    std::optional<Decimal> amount;
    std::optional<QString> currencyCode;

    bool operator==(const ExportRenderRow&) const = default;
};

size_t qHash(const ExportRenderRow& row, size_t seed = 0);

// The rows of one section in `mode`: one per line (detailed), or one per summary row of the
// section's lines, dated in the zone of the section's first line (summarized).
QList<ExportRenderRow> exportRenderRows(ExportMode mode, const ExportSection& section);

} // namespace marrowby
