/*
 * Produces the plain-text clipboard timesheet of an export document. It writes a title, the period
 * with its filter, and a rounding line when any line is rounded. Then, for each client-and-project
 * section, it writes the rows and, when there are two or more rows, a section total. It ends with
 * the reviewed total and the amount status with its reason. Sections and rows come from the export
 * builder's helpers, so the text follows the document's line order.
 */
#include "export/document/CopiedSummary.h"

#include "billing/HoursMinutesText.h"
#include "export/document/CurrencyText.h"
#include "export/document/ExportAmountStatus.h"
#include "export/document/ExportDocumentBuilder.h"
#include "export/document/ExportRenderRow.h"

#include <QSet>
#include <QStringList>

namespace marrowby {

std::optional<QString> roundingSummaryText(const ExportDocumentModel& document) {
    // A set, so twenty lines under the same policy count as one. Exact lines are kept out so they
    // never add a policy.
    QSet<RoundingPolicy> policies;
    for (const ExportLine& line : document.lines) {
        if (line.rounding != RoundingPolicy::exact)
            policies.insert(line.rounding);
    }
    if (policies.isEmpty())
        return std::nullopt;
    if (policies.size() > 1)
        return QStringLiteral("Billed under mixed rounding rules");
    // Exactly one policy is left, and its display name is lowercased so it reads on after "Billed
    // to the ".
    return QStringLiteral("Billed to the ") + displayName(*policies.cbegin()).toLower();
}

QString copySummaryText(const ExportDocumentModel& document,
                        const ExportDocumentFormatter& formatter) {
    const ExportRequest& request = document.request;
    // The period is always written earlier day first, whichever order the request holds its two
    // days in.
    const bool reversed = request.rangeEnd.start < request.rangeStart.start;
    const LocalDay& first = reversed ? request.rangeEnd : request.rangeStart;
    const LocalDay& last = reversed ? request.rangeStart : request.rangeEnd;

    QStringList out;
    out.append(QStringLiteral("Timesheet"));
    QString period = exportPeriodText(first, last);
    if (const std::optional<QString> filter = document.filterText())
        period += QStringLiteral(" \u00B7 ") + *filter;
    out.append(period);
    if (const std::optional<QString> rounding = roundingSummaryText(document))
        out.append(*rounding);

    std::optional<QString> currencyCode;
    if (document.currency)
        currencyCode = document.currency->code();
    // Every section is given the document's currency, not a per-line code.
    for (const ExportSection& section : exportSections(document.lines, currencyCode)) {
        out.append(QString());
        out.append(section.clientName + QStringLiteral(" / ") + section.projectName);
        const QList<ExportRenderRow> rows = exportRenderRows(request.mode, section);
        for (const ExportRenderRow& row : rows) {
            out.append(formatter.compactDateText(row.date, row.timeZoneIdentifier) +
                       QStringLiteral(" \u2014 ") + row.description + QStringLiteral(": ") +
                       hoursMinutesText(row.durationSeconds));
        }
        // The total is summed again from the section's lines, not from the rendered rows. A
        // section with a single row gets no total line.
        if (rows.size() >= 2) {
            out.append(
                QStringLiteral("Total: ") +
                hoursMinutesText(exportTotals(section.lines, section.currencyCode).billedSeconds));
        }
    }

    out.append(QString());
    out.append(QStringLiteral("Reviewed total: ") +
               hoursMinutesText(document.totals.billedSeconds));
    // amountStatusText receives the money formatting as a callback, so the locale only reaches it
    // through this lambda.
    const QLocale locale = formatter.locale;
    const ExportAmountStatus amount =
        amountStatusText(document.totals, [&locale](const Decimal& value, const QString& code) {
            return currencyText(value, code, locale);
        });
    out.append(QStringLiteral("Amount: ") + amount.text);
    if (amount.reason)
        out.append(*amount.reason);
    // Blank entries become empty separator lines. The join leaves no newline after the last line.
    return out.join(u'\n');
}

} // namespace marrowby
