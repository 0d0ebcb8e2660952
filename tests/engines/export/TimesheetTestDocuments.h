/*
 * Builds export documents for timesheet layout tests directly from hand-made lines, and flattens a
 * finished TimesheetLayout so tests can inspect it. A test makes lines with line() and wraps them
 * with document(), which also computes totals from those lines. It then lays the document out and
 * reads the result through allBlocks, blocksOf and pageStrings.
 */
#pragma once

#include "engines/export/ExportTestData.h"
#include "export/document/ExportDocumentBuilder.h"
#include "export/document/TimesheetLayout.h"

#include <QStringList>
#include <functional>

namespace marrowby::test {

// Export documents made directly from lines, for the timesheet: every line lies in Berlin, and
// a line with a rate is priced in euros at rate × billed hours.
class TimesheetDocuments {
public:
    ExportTestData data;
    // Fixed days in the test data's calendar; document() uses mar4 to mar8 as the request's range.
    LocalDay mar4 = data.day(2024, 3, 4);
    LocalDay mar5 = data.day(2024, 3, 5);
    LocalDay mar8 = data.day(2024, 3, 8);

    // All eight flags are set, so every optional field is requested.
    static ExportFieldSet allFields() { return {true, true, true, true, true, true, true, true}; }

    // The line starts at `from` on `day` and lasts `seconds`. Tracked and billed seconds both
    // equal the duration truncated to whole seconds, so `rounding` is recorded but not applied.
    // For example, 5400 s at rate 80 gives 80 × (5400 ÷ 3600) = 120 EUR. Without a rate there is
    // neither currency nor amount, and a non-billable line keeps its rate and currency but gets no
    // amount.
    ExportLine line(const LocalDay& day, const char* from, double seconds, const QString& client,
                    const QString& project, std::optional<QString> description,
                    std::optional<Decimal> rate = std::nullopt,
                    RoundingPolicy rounding = RoundingPolicy::exact, bool billable = true) const {
        ExportLine line;
        line.dayID = day.id();
        line.dayStart = day.start;
        line.timeZoneIdentifier = day.timeZoneIdentifier;
        line.start = data.at(day, from);
        line.end = line.start + seconds;
        line.clientName = client;
        line.projectName = project;
        line.description = std::move(description);
        line.actualSeconds = Decimal(qint64(seconds));
        line.billedSeconds = Decimal(qint64(seconds));
        line.isBillable = billable;
        line.hourlyRate = rate;
        if (rate) {
            line.currencyCode = QStringLiteral("EUR");
            if (billable)
                line.amount = *rate * (line.billedSeconds / Decimal(3600));
        }
        line.rounding = rounding;
        return line;
    }

    // The request covers mar4 to mar8 as a timesheet PDF, and the lines are not checked against
    // that range. Totals are computed from the lines in the currency's code, or with no currency
    // when withCurrency is false.
    ExportDocumentModel document(QList<ExportLine> lines, ExportFieldSet fields,
                                 ExportMode mode = ExportMode::detailed,
                                 bool withCurrency = true) const {
        ExportDocumentModel document;
        document.request = ExportTestData::request(mar4, mar8, mode);
        document.request.format = ExportFormat::timesheetPDF;
        document.request.fields = fields;
        if (withCurrency)
            document.currency = BillingCurrency::fromText(u"EUR");
        document.lines = std::move(lines);
        document.totals = exportTotals(document.lines,
                                       document.currency ? std::optional(document.currency->code())
                                                         : std::nullopt);
        return document;
    }
};

// Every block of the layout, page by page.
inline QList<TimesheetBlock> allBlocks(const TimesheetLayout& layout) {
    QList<TimesheetBlock> blocks;
    for (const TimesheetPage& page : layout.pages)
        blocks.append(page.blocks);
    return blocks;
}

// Filters allBlocks by kind, keeping page order.
inline QList<TimesheetBlock> blocksOf(const TimesheetLayout& layout, TimesheetBlockKind kind) {
    QList<TimesheetBlock> found;
    for (const TimesheetBlock& block : allBlocks(layout)) {
        if (block.kind == kind)
            found.append(block);
    }
    return found;
}

// Every line string placed on a page, in placing order.
inline QStringList pageStrings(const TimesheetPage& page) {
    QStringList strings;
    for (const TimesheetText& text : page.texts) {
        for (const TimesheetTextLine& line : text.lines)
            strings.append(line.string);
    }
    return strings;
}

} // namespace marrowby::test
