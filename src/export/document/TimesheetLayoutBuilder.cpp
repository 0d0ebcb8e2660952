/*
 * Turns an export document into a paged timesheet layout. timesheetColumns picks the columns from
 * the requested fields and marks one of them flexible. timesheetRowData builds the row texts: one
 * row per entry in detailed mode, one per section in summarized mode. fitAccountColumn uses these
 * rows to widen the account column before any page is laid out. layoutTimesheet then drives a
 * TimesheetFlow in order: the title block, the tables (in detailed mode one section per group,
 * each with its own total, followed by the document total; in summarized mode a single summary
 * table), and finally finish, which adds the footers.
 */
#include "export/document/TimesheetLayoutBuilder.h"

#include "domain/CaptureText.h"
#include "export/document/CopiedSummary.h"
#include "export/document/CurrencyText.h"
#include "export/document/ExportAmountStatus.h"
#include "export/document/ExportDocumentBuilder.h"
#include "export/document/ExportRenderRow.h"
#include "export/document/TimesheetFlow.h"
#include "export/document/TimesheetFonts.h"

#include <algorithm>

namespace marrowby {

namespace {

// Printed in the rate or amount column when a row has no value for it, so the cell does not look
// as if it were left out.
const QString kDash = QStringLiteral("—");

// Gives each cell its title, width, alignment and a last flag, which is true only for the three
// figure columns. The account column gets 110 only when a description column is planned;
// timesheetColumns then sets the flexible column's width to 0 in any case. TimesheetCell::project
// falls through to an untitled, zero-width column.
TimesheetColumn columnFor(TimesheetCell cell, bool singleClient, bool descriptionPlanned) {
    switch (cell) {
    case TimesheetCell::date:
        return {cell, QStringLiteral("Date"), 64, TimesheetAlign::left, false};
    case TimesheetCell::account:
        return {cell, singleClient ? QStringLiteral("Project") : QStringLiteral("Client / Project"),
                descriptionPlanned ? 110.0 : 0.0, TimesheetAlign::left, false};
    case TimesheetCell::description:
        return {cell, QStringLiteral("Description"), 0, TimesheetAlign::left, false};
    case TimesheetCell::duration:
        return {cell, QStringLiteral("Duration"), 52, TimesheetAlign::right, true};
    case TimesheetCell::rate:
        return {cell, QStringLiteral("Rate"), 56, TimesheetAlign::right, true};
    case TimesheetCell::amount:
        return {cell, QStringLiteral("Amount"), 66, TimesheetAlign::right, true};
    case TimesheetCell::project:
        break;
    }
    return {cell, QString(), 0, TimesheetAlign::left, false};
}

// With no document currency, nullopt is passed on to exportSections and exportTotals.
std::optional<QString> documentCurrencyCode(const ExportDocumentModel& document) {
    if (!document.currency)
        return std::nullopt;
    return document.currency->code();
}

// The lambda captures its own copy of the locale, so the returned function does not depend on the
// formatter staying alive.
MoneyTextFunction moneyTextIn(const QLocale& locale) {
    return [locale](const Decimal& amount, const QString& code) {
        return currencyText(amount, code, locale);
    };
}

// "Project" for one client, "Client · Project" otherwise: section headings and summary rows.
QString sectionTitle(bool singleClient, const QString& clientName, const QString& projectName) {
    if (singleClient)
        return projectName;
    return clientName + QStringLiteral(" · ") + projectName;
}

// Builds one row per rendered entry of a section. The account text is the same for every row, so
// it is computed once. Fields that were not requested stay empty. The project name is set whatever
// the fields say. A missing rate or amount prints the dash, so figure columns are never blank.
QList<TimesheetRowData> detailedRows(const ExportDocumentModel& document,
                                     const ExportSection& section,
                                     const ExportDocumentFormatter& formatter, bool singleClient) {
    const ExportFieldSet& fields = document.request.fields;
    const QString account =
        timesheetAccountText(fields, singleClient, section.clientName, section.projectName);
    QList<TimesheetRowData> rows;
    for (const ExportRenderRow& render : exportRenderRows(ExportMode::detailed, section)) {
        TimesheetRowData row;
        if (fields.includesDate)
            row.dateText = formatter.exportDayLabel(render.date, render.timeZoneIdentifier);
        row.project = section.projectName;
        row.account = account;
        if (fields.includesDescription)
            row.description = render.description;
        row.duration = render.durationSeconds;
        if (fields.includesRateAndAmount) {
            row.rateText =
                render.rate ? formatter.moneyText(*render.rate, render.currencyCode) : kDash;
            row.amountText =
                render.amount ? formatter.moneyText(*render.amount, render.currencyCode) : kDash;
        }
        rows.append(row);
    }
    return rows;
}

QList<TimesheetRowData> summaryRows(const ExportDocumentModel& document,
                                    const ExportDocumentFormatter& formatter, bool singleClient) {
    const ExportFieldSet& fields = document.request.fields;
    QList<TimesheetRowData> rows;
    // Summary rows follow the same section grouping and order that the detailed layout uses.
    for (const ExportSection& section :
         exportSections(document.lines, documentCurrencyCode(document))) {
        const ExportTotals totals = exportTotals(section.lines, section.currencyCode);
        TimesheetRowData row;
        row.project = sectionTitle(singleClient, section.clientName, section.projectName);
        row.account =
            timesheetAccountText(fields, singleClient, section.clientName, section.projectName);
        row.duration = totals.billedSeconds;
        if (fields.includesRateAndAmount) {
            // A rate is shown only when every priced line of the group shares it.
            std::optional<Decimal> sharedRate;
            bool mixed = false;
            // For example, rates 50, 50 and one unpriced line give 50; rates 50 and 60 give the
            // dash; a group with no priced line also gives the dash, because sharedRate stays
            // empty.
            for (const ExportLine& line : section.lines) {
                if (!line.hourlyRate)
                    continue;
                if (!sharedRate)
                    sharedRate = line.hourlyRate;
                else if (*sharedRate != *line.hourlyRate)
                    mixed = true;
            }
            row.rateText = sharedRate && !mixed
                               ? formatter.moneyText(*sharedRate, totals.currencyCode)
                               : kDash;
            // The amount is the section total, formatted in the totals' currency code; the rate
            // above uses that same code.
            row.amountText =
                totals.amount ? formatter.moneyText(*totals.amount, totals.currencyCode) : kDash;
        }
        rows.append(row);
    }
    return rows;
}

// The title goes into the date, project and account texts so that whichever label column comes
// first can print it. The rate text stays empty, and the amount is the status text, which can
// describe a total that is not a plain sum.
TimesheetRowData totalRow(const QString& title, const ExportTotals& totals,
                          const ExportFieldSet& fields, const MoneyTextFunction& moneyText) {
    TimesheetRowData row;
    row.dateText = title;
    row.project = title;
    row.account = title;
    row.duration = totals.billedSeconds;
    if (fields.includesRateAndAmount)
        row.amountText = amountStatusText(totals, moneyText).text;
    return row;
}

} // namespace

// Columns always come in this order: date, account, description, duration, rate and amount; rate
// and amount are always added together. The flexible column is the first one present from the
// preferred list. For example, with only the date and duration fields, date is flexible with width
// 0 and duration keeps 52. When none of the preferred cells is present, no column is flexible and
// every column keeps its fixed width.
QList<TimesheetColumn> timesheetColumns(const ExportRequest& request, bool singleClient) {
    const ExportFieldSet& fields = request.fields;
    QList<TimesheetCell> cells;
    if (fields.includesDate)
        cells.append(TimesheetCell::date);
    if (fields.includesClient || fields.includesProject)
        cells.append(TimesheetCell::account);
    if (fields.includesDescription)
        cells.append(TimesheetCell::description);
    if (fields.includesDuration)
        cells.append(TimesheetCell::duration);
    if (fields.includesRateAndAmount) {
        cells.append(TimesheetCell::rate);
        cells.append(TimesheetCell::amount);
    }

    std::optional<TimesheetCell> flexible;
    for (TimesheetCell preferred : {TimesheetCell::description, TimesheetCell::account,
                                    TimesheetCell::project, TimesheetCell::date}) {
        if (cells.contains(preferred)) {
            flexible = preferred;
            break;
        }
    }

    const bool descriptionPlanned = cells.contains(TimesheetCell::description);
    QList<TimesheetColumn> columns;
    for (TimesheetCell cell : cells) {
        TimesheetColumn column = columnFor(cell, singleClient, descriptionPlanned);
        // An empty optional compares unequal to any cell, so without a flexible column no width is
        // reset.
        if (flexible == cell)
            column.width = 0;
        columns.append(column);
    }
    return columns;
}

// Worked cases: with neither field the text is empty. For a single client with the project field,
// it is just the project name. With the project field only, it is the project name. With both
// fields and several clients, it is "Client / Project". With the client field only, it is the
// client name, even for a single client.
QString timesheetAccountText(const ExportFieldSet& fields, bool singleClient,
                             const QString& clientName, const QString& projectName) {
    if (!fields.includesClient && !fields.includesProject)
        return {};
    if (singleClient && fields.includesProject)
        return projectName;
    if (!fields.includesClient)
        return projectName;
    if (fields.includesProject)
        return clientName + QStringLiteral(" / ") + projectName;
    return clientName;
}

// In detailed mode the sections' rows are joined in section order, with no total rows;
// layoutTimesheet passes these rows to fitAccountColumn so the column is sized from every text it
// will hold.
QList<TimesheetRowData> timesheetRowData(const ExportDocumentModel& document,
                                         const ExportDocumentFormatter& formatter) {
    const bool singleClient = document.coversSingleClient();
    if (document.request.mode == ExportMode::summarized)
        return summaryRows(document, formatter, singleClient);
    QList<TimesheetRowData> rows;
    for (const ExportSection& section :
         exportSections(document.lines, documentCurrencyCode(document))) {
        rows.append(detailedRows(document, section, formatter, singleClient));
    }
    return rows;
}

TimesheetLayout layoutTimesheet(const ExportDocumentModel& document,
                                const ExportDocumentFormatter& formatter, Instant generatedAt,
                                TimesheetPaper paper, const TimesheetMetrics& metrics,
                                const TimesheetTextMeasuring& measurer) {
    const ExportRequest& request = document.request;
    const ExportFieldSet& fields = request.fields;
    const bool singleClient = document.coversSingleClient();
    // The content width is the page width minus a margin on each side, the same width the flow
    // lays text into.
    const QList<TimesheetColumn> columns = fitAccountColumn(
        timesheetColumns(request, singleClient), timesheetRowData(document, formatter), metrics,
        timesheetPageSize(paper).width() - 2 * metrics.margin, measurer);
    const MoneyTextFunction moneyText = moneyTextIn(formatter.locale);

    // The request's range may be given end first; comparing the starts puts the earlier day first,
    // so the period always reads forward.
    const bool reversed = request.rangeEnd.start < request.rangeStart.start;
    const LocalDay& first = reversed ? request.rangeEnd : request.rangeStart;
    const LocalDay& last = reversed ? request.rangeStart : request.rangeEnd;
    const QString period = exportPeriodText(first, last);
    const std::optional<QString> filter = document.filterText();

    // The filter comes before the period in the running header but after it in the subtitle.
    QString headerLine = QStringLiteral("Timesheet · ");
    if (filter)
        headerLine += *filter + QStringLiteral(" · ");
    headerLine += period;
    QString subtitle = period;
    if (filter)
        subtitle += QStringLiteral(" · ") + *filter;
    const QString generatedLine =
        QStringLiteral("Generated ") +
        formatter.longDateText(generatedAt, documentTimeZoneIdentifier(document));

    TimesheetFlow flow(paper, metrics, headerLine, measurer,
                       QStringLiteral("Prepared with ") + appDisplayName());
    flow.addTitleBlock(subtitle, roundingSummaryText(document), generatedLine);

    if (request.mode == ExportMode::detailed) {
        std::optional<QString> note;
        // The note under the document total appears only when amounts are printed.
        if (fields.includesRateAndAmount)
            note = amountStatusText(document.totals, moneyText).reason;
        const TimesheetRowData reviewedTotal =
            totalRow(QStringLiteral("Reviewed total"), document.totals, fields, moneyText);
        // These are the same exportSections arguments that timesheetRowData uses, so the sections
        // laid out here match the rows the columns were fitted to.
        const QList<ExportSection> sections =
            exportSections(document.lines, documentCurrencyCode(document));
        for (qsizetype i = 0; i < sections.size(); ++i) {
            const ExportSection& section = sections.at(i);
            const ExportTotals totals = exportTotals(section.lines, section.currencyCode);
            // The document total stays with the last section, never alone on a page.
            const double keptWithTotal =
                i == sections.size() - 1
                    ? metrics.sectionGap + flow.documentTotalHeight(columns, reviewedTotal, note)
                    : 0.0;
            flow.addSection(sectionTitle(singleClient, section.clientName, section.projectName),
                            columns, detailedRows(document, section, formatter, singleClient),
                            totalRow(QStringLiteral("Total"), totals, fields, moneyText),
                            keptWithTotal);
        }
        flow.addDocumentTotal(columns, reviewedTotal, note);
    } else {
        // In summarized mode there is a single table with no heading, its total is taken from the
        // document totals, and no document total or note follows it.
        flow.addSection(std::nullopt, columns, summaryRows(document, formatter, singleClient),
                        totalRow(QStringLiteral("Total"), document.totals, fields, moneyText));
    }
    return flow.finish();
}

TimesheetLayout layoutTimesheet(const ExportDocumentModel& document,
                                const ExportDocumentFormatter& formatter, Instant generatedAt,
                                TimesheetPaper paper, const TimesheetMetrics& metrics) {
    // The measurer lives only for this call; the flow that holds a reference to it is created and
    // finished inside the other overload.
    const PdfTextMeasurer measurer;
    return layoutTimesheet(document, formatter, generatedAt, paper, metrics, measurer);
}

} // namespace marrowby
