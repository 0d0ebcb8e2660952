#pragma once

#include "billing/BillingCurrency.h"
#include "billing/ExportBlock.h"
#include "billing/ExportBlockedDay.h"
#include "billing/ExportDayRevision.h"
#include "billing/ExportLine.h"
#include "billing/ExportRequest.h"
#include "billing/ExportTotals.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// The built export of a period: priced, rounded lines in document order, the revision of every
// day that gave lines, the days that stop the export and the totals. The export model rebuilds
// it on every change and compares it whole with the previewed one to tell a stale preview, so
// every field takes part in equality.
struct ExportDocumentModel {
    ExportRequest request;                   // unchanged
    std::optional<BillingCurrency> currency; // the billing settings' currency at build time
    QList<ExportLine> lines;                 // by day, then start, then end
    QList<ExportDayRevision> days;           // days with at least one line, in day order
    ExportTotals totals;
    QList<ExportBlockedDay> blockedDays; // days of the period not ready to bill, in day order
    std::optional<QString> clientFilterName;
    std::optional<QString> projectFilterName;

    // What forbids exporting: `daysNotReady`, then `noIncludedWork`; empty when it may go out.
    QList<ExportBlock> blocks() const;
    // The lines name fewer than two distinct clients (no lines counts as one client).
    bool coversSingleClient() const;
    // "Client / Project", or the one filter name that is set; none without filter names.
    std::optional<QString> filterText() const;

    bool operator==(const ExportDocumentModel&) const = default;
};

size_t qHash(const ExportDocumentModel& document, size_t seed = 0);

} // namespace marrowby
