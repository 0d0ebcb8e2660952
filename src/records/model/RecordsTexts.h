#pragma once

#include "billing/ExportFormat.h"
#include "records/model/RecordsDay.h"

#include <QString>
#include <optional>

namespace marrowby {

// What the footer can honestly say about money for the listed days.
struct RecordsAmountSummary {
    enum class Kind {
        exact,          // every billable entry priced; `amount` is the total
        partial,        // some billable entries unpriced; `amount` is the known subtotal, if any
        currencyNotSet, // no billing currency
        noAmount,       // a currency, nothing unpriced, but no total to show
    };
    Kind kind = Kind::noAmount;
    std::optional<Decimal> amount;

    bool operator==(const RecordsAmountSummary&) const = default;
};

// The summary from the billing currency and the totals of the listed days.
RecordsAmountSummary recordsAmountSummary(bool hasCurrency, const std::optional<Decimal>& total,
                                          const std::optional<Decimal>& knownTotal,
                                          int unpricedBillableCount);

// "Amount: …" for the summary; `unpricedBillableCount` words the partial case.
QString recordsAmountText(const RecordsAmountSummary& summary,
                          const std::optional<QString>& currencyCode, int unpricedBillableCount);

// "3 days · 12h 30m · €1,250.00": the count, the billed time and the amount.
QString recordsFooterText(qsizetype dayCount, const Decimal& totalSeconds,
                          const RecordsAmountSummary& summary,
                          const std::optional<QString>& currencyCode, int unpricedBillableCount);

// The inspector's "Amount" value for one day.
QString recordsDayAmountText(const RecordsDay& day);

// How a state is shown: its symbol and whether it is tinted orange (else secondary).
struct RecordsStatusPresentation {
    QString label;
    QString symbol;
    bool isWarning = false;
};
RecordsStatusPresentation recordsStatusPresentation(RecordsDayState state);

// "Detailed CSV", "Summarized CSV", "Timesheet PDF", "Copy Summary".
QString recordsExportFormatLabel(ExportFormat format);
// When an export was made: abbreviated date and short time, in the system's time zone.
QString recordsExportTimeText(Instant instant);

namespace records_texts {
inline const QString kTitle = QStringLiteral("Records");
inline const QString kSearchPrompt = QStringLiteral("Search records");
inline const QString kClient = QStringLiteral("Client");
inline const QString kProject = QStringLiteral("Project");
inline const QString kPeriod = QStringLiteral("Period");
inline const QString kAllClients = QStringLiteral("All Clients");
inline const QString kAllProjects = QStringLiteral("All Projects");
inline const QString kExport = QStringLiteral("Export");
inline const QString kExportHelp = QStringLiteral("Preview and export reviewed work");
inline const QString kInspector = QStringLiteral("Inspector");
inline const QString kInspectorHelp = QStringLiteral("Show or hide the day's details");
inline const QString kOpenInReview = QStringLiteral("Open in Review");
inline const QString kExportEllipsis = QStringLiteral("Export…");
inline const QString kNoHistoryTitle = QStringLiteral("No history yet");
inline const QString kNoMatchTitle = QStringLiteral("No days match");
inline const QString kNoMatchMessage = QStringLiteral("Try another period, client or project.");
inline const QString kClearFilters = QStringLiteral("Clear Filters");
inline const QString kEmptySymbol = QStringLiteral("books.vertical");
inline const QString kInspectorTitle = QStringLiteral("Day");
inline const QString kNoDayTitle = QStringLiteral("No day selected");
inline const QString kNoDayMessage =
    QStringLiteral("Choose a day to see its status, totals and export history.");
inline const QString kNoWork = QStringLiteral("No work for this client or project on this day.");
inline const QString kNotExported = QStringLiteral("This day has not been exported.");
inline const QString kCustomPeriod = QStringLiteral("Custom Period");
// "Days appear here as Marrowby records your work."
QString noHistoryMessage(const QString& appName);
// Why a disabled control is disabled, for its tooltip.
inline const QString kExportDisabledHelp = QStringLiteral("No days are listed to export.");
inline const QString kProjectDisabledHelp =
    QStringLiteral("Choose a client first, or add a project on the Clients screen.");
inline const QString kOpenDisabledHelp = QStringLiteral("Select a day first.");
} // namespace records_texts

} // namespace marrowby
