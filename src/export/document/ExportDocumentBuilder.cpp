/*
 * Builds the export document model from per-day inputs and supplies the line groupings the writers
 * share. buildExportDocument picks the days in the requested range and records days that are not
 * ready as blockers. It turns each ready day's filtered, sorted items into priced export lines
 * through the resolved billing, then totals them. exportTotals, summarizedExportRows and
 * exportSections work on those lines afterwards for the CSV and the copied text. Client and
 * project names are looked up by ID from hashes built once into a BuildContext.
 */
#include "export/document/ExportDocumentBuilder.h"

#include "billing/BilledTime.h"

#include <QTimeZone>
#include <algorithm>

namespace marrowby {

namespace {

// Tracked seconds of an item: its interval rounded to whole seconds.
Decimal actualSecondsOf(const ReviewedWorkItem& item) {
    return trackedSecondsOf(item.end() - item.start());
}

// The names are owned copies. The billing tables and settings are references to
// buildExportDocument's arguments, so the context must not outlive that call.
struct BuildContext {
    QHash<QUuid, QString> clientNames;
    QHash<QUuid, QString> projectNames;
    const QHash<QUuid, ClientBillingDefaults>& clientBilling;
    const QHash<QUuid, ProjectBillingOverrides>& projectBilling;
    const BillingSettings& settings;
};

ExportLine exportLine(const ReviewedWorkItem& item, const QString& dayID,
                      const BuildContext& context) {
    const AttributionAssignment& assignment = item.assignment();
    const ResolvedBilling billing = resolvedBilling(assignment, context.clientBilling,
                                                    context.projectBilling, context.settings);
    ExportLine line;
    line.dayID = dayID;
    line.dayStart = item.day().start;
    line.timeZoneIdentifier = item.day().timeZoneIdentifier;
    line.start = item.start();
    line.end = item.end();
    // An assignment whose client or project is missing from the given lists still exports, under
    // the unavailable placeholder name.
    line.clientName =
        context.clientNames.value(assignment.clientID, QString::fromUtf16(kUnavailableClientName));
    line.projectName = context.projectNames.value(assignment.projectID,
                                                  QString::fromUtf16(kUnavailableProjectName));
    line.description = item.description();
    line.actualSeconds = actualSecondsOf(item);
    // Billed seconds are derived from the whole-second tracked value under the item's resolved
    // rounding policy.
    line.billedSeconds = billedSecondsOf(line.actualSeconds, billing.rounding);
    line.isBillable = assignment.isBillable;
    line.hourlyRate = billing.hourlyRate;
    line.rounding = billing.rounding;
    const std::optional<BillingCurrency>& currency = context.settings.currency;
    // The code is set whenever a rate and a currency exist, even on a non-billable line. The
    // amount also needs the line to be billable, so a non-billable priced line has a code but no
    // amount.
    if (line.hourlyRate && currency)
        line.currencyCode = currency->code();
    if (line.isBillable && line.hourlyRate && currency) {
        line.amount = billedAmount(*line.hourlyRate, line.billedSeconds);
    }
    return line;
}

// The day's included items that pass the request's filters, by start, then end.
QList<const ReviewedWorkItem*> exportedItems(const ExportDayInput& input,
                                             const ExportRequest& request) {
    QList<const ReviewedWorkItem*> kept;
    for (const ReviewedWorkItem& item : input.items) {
        if (item.disposition() == ReviewedItemDisposition::ignored)
            continue;
        if (request.clientFilterID && *request.clientFilterID != item.assignment().clientID)
            continue;
        if (request.projectFilterID && *request.projectFilterID != item.assignment().projectID)
            continue;
        kept.append(&item);
    }
    // Stable, so items with equal start and end keep their input order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ReviewedWorkItem* a, const ReviewedWorkItem* b) {
                         if (a->start() != b->start())
                             return a->start() < b->start();
                         return a->end() < b->end();
                     });
    return kept;
}

// The grouping key of summary rows; rates compare as numbers, so 150 and 150.00 group together.
struct SummaryKey {
    QString dayID;
    QString client;
    QString project;
    bool billable = false;
    std::optional<QString> currency;
    std::optional<Decimal> rate;
    RoundingPolicy rounding = RoundingPolicy::exact;

    bool operator==(const SummaryKey&) const = default;
};

size_t qHash(const SummaryKey& key, size_t seed = 0) {
    seed = qHashMulti(seed, key.dayID, key.client, key.project, key.billable);
    seed = qHashOptional(key.currency, seed);
    seed = qHashOptional(key.rate, seed);
    return qHash(key.rounding, seed);
}

// Only present values are added: nothing plus nothing stays nothing, nothing plus 5 gives 5, and 3
// plus 5 gives 8.
std::optional<Decimal> sumOfPresent(const std::optional<Decimal>& sum,
                                    const std::optional<Decimal>& value) {
    if (!value)
        return sum;
    return sum ? *sum + *value : *value;
}

} // namespace

ExportDocumentModel buildExportDocument(const ExportRequest& request,
                                        const QList<ExportDayInput>& inputs,
                                        const QList<Client>& clients,
                                        const QList<Project>& projects,
                                        const QHash<QUuid, ClientBillingDefaults>& clientBilling,
                                        const QHash<QUuid, ProjectBillingOverrides>& projectBilling,
                                        const BillingSettings& billingSettings) {
    BuildContext context{{}, {}, clientBilling, projectBilling, billingSettings};
    context.clientNames.reserve(clients.size());
    for (const Client& client : clients)
        context.clientNames.insert(client.id, client.name);
    context.projectNames.reserve(projects.size());
    for (const Project& project : projects)
        context.projectNames.insert(project.id, project.name);

    // A reversed request covers the same days.
    const bool reversed = request.rangeEnd.start < request.rangeStart.start;
    const Instant first = reversed ? request.rangeEnd.start : request.rangeStart.start;
    const Instant last = reversed ? request.rangeStart.start : request.rangeEnd.start;

    QList<const ExportDayInput*> period;
    for (const ExportDayInput& input : inputs) {
        // Days are compared by start instant, with both ends inclusive, so a one-day range keeps
        // the inputs whose day starts at `first`.
        if (input.day.start >= first && input.day.start <= last)
            period.append(&input);
    }
    // Stable, so two inputs with the same start keep their given order.
    std::stable_sort(period.begin(), period.end(),
                     [](const ExportDayInput* a, const ExportDayInput* b) {
                         return a->day.start < b->day.start;
                     });

    ExportDocumentModel document;
    document.request = request;
    document.currency = billingSettings.currency;
    for (const ExportDayInput* input : period) {
        // A day that is not ready blocks the export even when the filters would exclude all
        // of its work: its work is unreviewed, so the filters cannot be trusted on it.
        if (!input->isReady) {
            document.blockedDays.append(ExportBlockedDay{input->day, input->notReadyReason});
            continue;
        }
        const QList<const ReviewedWorkItem*> items = exportedItems(*input, request);
        // A ready day whose items are all filtered out adds neither lines nor a revision entry.
        if (items.isEmpty())
            continue;
        const QString dayID = input->day.id();
        for (const ReviewedWorkItem* item : items)
            document.lines.append(
                exportLine(*item, item->day() == input->day ? dayID : item->day().id(), context));
        // Only days that contributed lines are recorded with their revision.
        document.days.append(ExportDayRevision{
            dayID, input->day.start, input->day.timeZoneIdentifier, input->revision.value});
    }

    std::optional<QString> currencyCode;
    if (billingSettings.currency)
        currencyCode = billingSettings.currency->code();
    // Totals use the settings' currency and fall back to the lines' codes when it is unset.
    document.totals = exportTotals(document.lines, currencyCode);
    if (request.clientFilterID) {
        // A filter ID that is not among the clients leaves the filter name unset; the same holds
        // for projects below.
        if (const auto found = context.clientNames.constFind(*request.clientFilterID);
            found != context.clientNames.constEnd())
            document.clientFilterName = *found;
    }
    if (request.projectFilterID) {
        if (const auto found = context.projectNames.constFind(*request.projectFilterID);
            found != context.projectNames.constEnd())
            document.projectFilterName = *found;
    }
    return document;
}

ExportTotals exportTotals(const QList<ExportLine>& lines,
                          const std::optional<QString>& currencyCode) {
    ExportTotals totals;
    std::optional<QString> firstLineCode;
    bool severalCodes = false;
    for (const ExportLine& line : lines) {
        totals.actualSeconds += line.actualSeconds;
        totals.billedSeconds += line.billedSeconds;
        // Billable lines with an amount add to the known subtotal, and those without one count as
        // unpriced. Example: billable lines priced 50 and 30 plus one unpriced line give
        // knownAmount 80 and unpricedLineCount 1.
        if (line.isBillable) {
            totals.billableBilledSeconds += line.billedSeconds;
            totals.knownAmount = sumOfPresent(totals.knownAmount, line.amount);
            if (!line.amount)
                ++totals.unpricedLineCount;
        } else {
            totals.nonBillableBilledSeconds += line.billedSeconds;
        }
        // The first line code is kept, and any later, different code marks the lines as using
        // several currencies.
        if (line.currencyCode) {
            if (!firstLineCode)
                firstLineCode = line.currencyCode;
            else if (*firstLineCode != *line.currencyCode)
                severalCodes = true;
        }
    }
    // An explicit currency wins over the lines' own codes.
    totals.currencyCode = currencyCode ? currencyCode : firstLineCode;
    // The total amount is set only when every billable line is priced, the lines agree on one code
    // and a currency is known. With no priced lines it is a default Decimal.
    if (totals.unpricedLineCount == 0 && !severalCodes && totals.currencyCode)
        totals.amount = totals.knownAmount.value_or(Decimal());
    return totals;
}

QList<ExportSummaryRow> summarizedExportRows(const QList<ExportLine>& lines) {
    QList<ExportSummaryRow> rows;
    QHash<SummaryKey, qsizetype> rowOfKey;
    // Rows keep the order of each key's first line. Later lines with the same key add their
    // seconds and amount to the row and raise its line count.
    for (const ExportLine& line : lines) {
        SummaryKey key{line.dayID,        line.clientName, line.projectName, line.isBillable,
                       line.currencyCode, line.hourlyRate, line.rounding};
        const auto found = rowOfKey.constFind(key);
        if (found == rowOfKey.constEnd()) {
            rowOfKey.insert(key, rows.size());
            rows.append(ExportSummaryRow{line.dayID, line.dayStart, line.clientName,
                                         line.projectName, line.isBillable, line.currencyCode,
                                         line.hourlyRate, line.rounding, line.actualSeconds,
                                         line.billedSeconds, line.amount, 1});
            continue;
        }
        ExportSummaryRow& row = rows[*found];
        row.actualSeconds += line.actualSeconds;
        row.billedSeconds += line.billedSeconds;
        // A row's amount stays empty only when none of its lines has one.
        row.amount = sumOfPresent(row.amount, line.amount);
        ++row.lineCount;
    }
    return rows;
}

QList<ExportSection> exportSections(const QList<ExportLine>& lines,
                                    const std::optional<QString>& currencyCode) {
    QList<ExportSection> sections;
    QHash<QString, qsizetype> sectionOfKey;
    for (const ExportLine& line : lines) {
        // Keyed by names, so two projects with the same names share a section; the control
        // character keeps the two names apart.
        const QString key = line.clientName + QChar(0x0001) + line.projectName;
        const auto found = sectionOfKey.constFind(key);
        if (found == sectionOfKey.constEnd()) {
            sectionOfKey.insert(key, sections.size());
            // Each section starts with its first line and then keeps its lines in document order.
            sections.append(ExportSection{line.clientName, line.projectName, currencyCode, {line}});
            continue;
        }
        sections[*found].lines.append(line);
    }
    return sections;
}

// The document's zone is taken from the first recorded day if there is one, else from the first
// line, else from the system zone.
QString documentTimeZoneIdentifier(const ExportDocumentModel& document) {
    if (!document.days.isEmpty())
        return document.days.first().timeZoneIdentifier;
    if (!document.lines.isEmpty())
        return document.lines.first().timeZoneIdentifier;
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

} // namespace marrowby
