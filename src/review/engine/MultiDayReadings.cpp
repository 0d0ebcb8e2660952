/*
 * Turns per-day review results into figures over several days. localDaysBetween lists each local
 * day of a span, and totalsOf sums lines into totals for workTotals and both combineDayLines.
 * mergedDayLines groups lines of one account with the same flags into one line carrying a count.
 * The second combineDayLines weighs each group by that count, so its totals equal those of the
 * unmerged lines; readingsByDayKey indexes readings by day.
 */
#include "review/engine/MultiDayReadings.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace marrowby {

QList<LocalDay> localDaysBetween(const LocalDay& a, const LocalDay& b,
                                 const CalendarContext& calendar) {
    // The arguments may come in either order; the earlier start is taken as the lower day.
    const LocalDay& lower = b.start < a.start ? b : a;
    const LocalDay& upper = b.start < a.start ? a : b;
    const QTimeZone zone = calendar.timeZone();
    const QString zoneID = QString::fromUtf8(zone.id());

    QList<LocalDay> days;
    Instant cursor = lower.start;
    // Inclusive of both ends: given the third and the first day of a month, the list runs first,
    // second, third.
    while (!(cursor > upper.start)) {
        // Each day takes the calendar's zone id, not the zone of the days passed in.
        days.append(LocalDay{cursor, zoneID});
        const QDate date = calendar.date(cursor);
        // An invalid date or start of day stops the list where it is instead of looping on.
        if (!date.isValid())
            break;
        // Stepping to the next date's start of day in the zone lets a day across a clock change
        // span its real length.
        const QDateTime next = date.addDays(1).startOfDay(zone);
        if (!next.isValid())
            break;
        const Instant nextStart = Instant::fromDateTime(next);
        // A calendar that does not move forward would never reach the upper day.
        if (!(nextStart > cursor))
            break;
        cursor = nextStart;
    }
    return days;
}

namespace {

// The totals of `count` lines, the i-th given by `lineAt(i)` and standing for `linesAt(i)` lines
// whose seconds and amounts it sums.
template <typename LineAt, typename LinesAt>
ReviewedWorkTotals totalsOf(qsizetype count, LineAt lineAt, LinesAt linesAt,
                            const std::optional<BillingCurrency>& currency) {
    ReviewedWorkTotals totals;
    int billableReviewed = 0;
    int knownAmounts = 0;
    Decimal knownSum;
    // Names compared under canonical equivalence: a precomposed and a decomposed accent are
    // one name.
    QSet<QString> seenNames;
    // Client and project names share one set, so a project named like a client is listed once, in
    // the form first met.
    auto addName = [&](const std::optional<QString>& name) {
        if (!name)
            return;
        const QString canonical = name->normalized(QString::NormalizationForm_C);
        if (seenNames.contains(canonical))
            return;
        seenNames.insert(canonical);
        totals.accountNames.append(*name);
    };

    for (qsizetype i = 0; i < count; ++i) {
        const ReviewedDayLine& line = lineAt(i);
        const int lines = linesAt(i);
        totals.billedSeconds += line.billedSeconds;
        totals.trackedSeconds += line.trackedSeconds;
        // Only billable reviewed lines count toward pricing; other lines add seconds, names and
        // the line count only.
        if (line.isBillable && line.isReviewed) {
            billableReviewed += lines;
            if (line.amount) {
                knownAmounts += lines;
                knownSum += *line.amount;
            }
        }
        addName(line.clientName);
        addName(line.projectName);
        totals.lineCount += lines;
    }

    // Example: three billable reviewed lines, two priced 10 and 20, give knownAmount 30, no amount
    // and one unpriced line; amount needs a currency and every billable reviewed line priced.
    if (knownAmounts > 0)
        totals.knownAmount = knownSum;
    if (currency && billableReviewed > 0 && knownAmounts == billableReviewed)
        totals.amount = knownSum;
    totals.unpricedBillableCount = billableReviewed - knownAmounts;
    return totals;
}

bool passesFilters(const ReviewedDayLine& line, const std::optional<QUuid>& clientFilter,
                   const std::optional<QUuid>& projectFilter) {
    return (!clientFilter || line.clientID == clientFilter) &&
           (!projectFilter || line.projectID == projectFilter);
}

} // namespace

ReviewedWorkTotals workTotals(const QList<ReviewedDayLine>& lines,
                              const std::optional<BillingCurrency>& currency) {
    return totalsOf(
        lines.size(), [&](qsizetype i) -> const ReviewedDayLine& { return lines[i]; },
        [](qsizetype) { return 1; }, currency);
}

ReviewedWorkTotals combineDayLines(const ReviewedDayReading& reading,
                                   const std::optional<QUuid>& clientFilter,
                                   const std::optional<QUuid>& projectFilter) {
    QList<ReviewedDayLine> kept;
    for (const ReviewedDayLine& line : reading.lines) {
        if (passesFilters(line, clientFilter, projectFilter))
            kept.append(line);
    }
    return workTotals(kept, reading.currency);
}

QList<MergedDayLine> mergedDayLines(const QList<ReviewedDayLine>& lines) {
    QList<MergedDayLine> merged;
    for (const ReviewedDayLine& line : lines) {
        // The flags first: they are the cheapest to compare and already tell reviewed lines
        // from the blocks' lines.
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const MergedDayLine& m) {
            // Lines merge only when both have or both lack an amount, so the group's amount is
            // present whenever one is added to it.
            return m.line.isReviewed == line.isReviewed && m.line.isBillable == line.isBillable &&
                   m.line.amount.has_value() == line.amount.has_value() &&
                   m.line.clientID == line.clientID && m.line.projectID == line.projectID &&
                   m.line.clientName == line.clientName && m.line.projectName == line.projectName;
        });
        if (same == merged.end()) {
            merged.append(MergedDayLine{line, 1});
            continue;
        }
        same->line.billedSeconds += line.billedSeconds;
        same->line.trackedSeconds += line.trackedSeconds;
        if (line.amount)
            *same->line.amount += *line.amount;
        // The first line's copy holds the group's fields; later lines add only seconds, amounts
        // and the count.
        ++same->lineCount;
    }
    merged.squeeze();
    return merged;
}

ReviewedWorkTotals combineDayLines(const QList<MergedDayLine>& lines,
                                   const std::optional<BillingCurrency>& currency,
                                   const std::optional<QUuid>& clientFilter,
                                   const std::optional<QUuid>& projectFilter) {
    QList<qsizetype> kept;
    // Indices of passing groups are kept instead of copies, and each group counts as its lineCount
    // lines.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (passesFilters(lines[i].line, clientFilter, projectFilter))
            kept.append(i);
    }
    return totalsOf(
        kept.size(), [&](qsizetype i) -> const ReviewedDayLine& { return lines[kept[i]].line; },
        [&](qsizetype i) { return lines[kept[i]].lineCount; }, currency);
}

QHash<QString, ReviewedDayReading> readingsByDayKey(const QList<ReviewedDayReading>& readings) {
    QHash<QString, ReviewedDayReading> byKey;
    byKey.reserve(readings.size());
    for (const ReviewedDayReading& reading : readings) {
        const QString key = reading.day.id();
        // With several readings for one day key, the first in the list wins.
        if (!byKey.contains(key))
            byKey.insert(key, reading);
    }
    return byKey;
}

} // namespace marrowby
