#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ExportDayInput.h"
#include "billing/ExportSection.h"
#include "billing/ExportSummaryRow.h"
#include "billing/ProjectBillingOverrides.h"
#include "domain/Client.h"
#include "domain/Project.h"
#include "export/document/ExportDocumentModel.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace marrowby {

// The name a line carries when its client or project is no longer in the directory.
inline constexpr auto kUnavailableClientName = u"Unavailable client";
inline constexpr auto kUnavailableProjectName = u"Unavailable project";

// The export document of the request's period. Inputs may come in any order; those outside the
// period are ignored. Days that are not ready block the export whatever the filters; ready days
// give one line per included item that passes the filters, priced with the project's rate or
// else its client's, and billed under the first rounding set by the project, the client or the
// settings. Billed time is rounded per line; amounts are rate × (billed ÷ 3600), unrounded.
ExportDocumentModel buildExportDocument(const ExportRequest& request,
                                        const QList<ExportDayInput>& inputs,
                                        const QList<Client>& clients,
                                        const QList<Project>& projects,
                                        const QHash<QUuid, ClientBillingDefaults>& clientBilling,
                                        const QHash<QUuid, ProjectBillingOverrides>& projectBilling,
                                        const BillingSettings& billingSettings);

// The totals of `lines`. `currencyCode` names the currency of the amounts; without it the first
// code the lines carry does. The total amount is given only when every billable line is priced
// in at most one currency and a currency is known.
ExportTotals exportTotals(const QList<ExportLine>& lines,
                          const std::optional<QString>& currencyCode);

// One row per day, client, project, billable state, currency, rate and rounding, in the order
// each group is first met; seconds and amounts are the sums of the group's lines.
QList<ExportSummaryRow> summarizedExportRows(const QList<ExportLine>& lines);

// The lines grouped by client and project name, in the order each pair is first met. Every
// section carries `currencyCode`.
QList<ExportSection> exportSections(const QList<ExportLine>& lines,
                                    const std::optional<QString>& currencyCode);

// The zone that dates the document as a whole: that of its first day, else of its first line,
// else the system's current zone.
QString documentTimeZoneIdentifier(const ExportDocumentModel& document);

} // namespace marrowby
