#include "review/engine/MultiDayReadings.h"

#include <QDateTime>
#include <QSet>

namespace marrowby {

QList<LocalDay> localDaysBetween(const LocalDay& a, const LocalDay& b,
                                 const CalendarContext& calendar) {
    const LocalDay& lower = b.start < a.start ? b : a;
    const LocalDay& upper = b.start < a.start ? a : b;
    const QTimeZone zone = calendar.timeZone();
    const QString zoneID = QString::fromUtf8(zone.id());

    QList<LocalDay> days;
    Instant cursor = lower.start;
    while (!(cursor > upper.start)) {
        days.append(LocalDay{cursor, zoneID});
        const QDate date = calendar.date(cursor);
        if (!date.isValid())
            break;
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

ReviewedWorkTotals workTotals(const QList<ReviewedDayLine>& lines,
                              const std::optional<BillingCurrency>& currency) {
    ReviewedWorkTotals totals;
    int billableReviewed = 0;
    int knownAmounts = 0;
    Decimal knownSum;
    // Names compared under canonical equivalence: a precomposed and a decomposed accent are
    // one name.
    QSet<QString> seenNames;
    auto addName = [&](const std::optional<QString>& name) {
        if (!name)
            return;
        const QString canonical = name->normalized(QString::NormalizationForm_C);
        if (seenNames.contains(canonical))
            return;
        seenNames.insert(canonical);
        totals.accountNames.append(*name);
    };

    for (const ReviewedDayLine& line : lines) {
        totals.billedSeconds += line.billedSeconds;
        totals.trackedSeconds += line.trackedSeconds;
        if (line.isBillable && line.isReviewed) {
            ++billableReviewed;
            if (line.amount) {
                ++knownAmounts;
                knownSum += *line.amount;
            }
        }
        addName(line.clientName);
        addName(line.projectName);
    }

    if (knownAmounts > 0)
        totals.knownAmount = knownSum;
    if (currency && billableReviewed > 0 && knownAmounts == billableReviewed)
        totals.amount = knownSum;
    totals.unpricedBillableCount = billableReviewed - knownAmounts;
    totals.lineCount = int(lines.size());
    return totals;
}

ReviewedWorkTotals combineDayLines(const ReviewedDayReading& reading,
                                   const std::optional<QUuid>& clientFilter,
                                   const std::optional<QUuid>& projectFilter) {
    QList<ReviewedDayLine> kept;
    for (const ReviewedDayLine& line : reading.lines) {
        if (clientFilter && line.clientID != clientFilter)
            continue;
        if (projectFilter && line.projectID != projectFilter)
            continue;
        kept.append(line);
    }
    return workTotals(kept, reading.currency);
}

QHash<QString, ReviewedDayReading> readingsByDayKey(const QList<ReviewedDayReading>& readings) {
    QHash<QString, ReviewedDayReading> byKey;
    byKey.reserve(readings.size());
    for (const ReviewedDayReading& reading : readings) {
        const QString key = reading.day.id();
        if (!byKey.contains(key))
            byKey.insert(key, reading);
    }
    return byKey;
}

} // namespace marrowby
