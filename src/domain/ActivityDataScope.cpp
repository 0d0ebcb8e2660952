/*
 * Turns a deletion scope into the interval of instants it covers and the set of local days it
 * touches. Both rest on startOfFollowingDay. A range lists its days through localDaysThrough,
 * while the other kinds map each given start instant to its calendar day.
 */
#include "domain/ActivityDataScope.h"

namespace marrowby {

std::optional<Instant> startOfFollowingDay(const CalendarContext& calendar, Instant instant) {
    // addDays gives an invalid date past the calendar's range, and startOfDay can fail in the
    // zone. Either failure yields no instant.
    const QDate next = calendar.date(instant).addDays(1);
    if (!next.isValid())
        return std::nullopt;
    const QDateTime start = next.startOfDay(calendar.timeZone());
    if (!start.isValid())
        return std::nullopt;
    return Instant::fromDateTime(start);
}

std::optional<DateInterval> ActivityDataScope::interval(const CalendarContext& calendar) const {
    switch (kind) {
    case Kind::allHistory:
        return std::nullopt;
    case Kind::before:
        return DateInterval{Instant::distantPast(), cutoff().start};
    case Kind::localDays:
        break;
    }
    // Both fallbacks return a zero-length interval at the first day's start instead of nothing,
    // because nothing means the whole history.
    const DateInterval empty{from.start, from.start};
    if (isReversedRange())
        return empty;
    const auto end = startOfFollowingDay(calendar, through.start);
    if (!end)
        return empty;
    return DateInterval{from.start, *end};
}

QSet<LocalDay> ActivityDataScope::days(const CalendarContext& calendar,
                                       const QList<Instant>& starts) const {
    if (kind == Kind::localDays) {
        const QList<LocalDay> range = localDaysThrough(calendar, from, through);
        return QSet<LocalDay>(range.cbegin(), range.cend());
    }
    // Starts mostly arrive in order, many to a day: an instant inside the day found last
    // belongs to it, which spares a time-zone conversion per instant.
    QSet<LocalDay> days;
    std::optional<LocalDay> last;
    Instant lastEnd;
    for (Instant start : starts) {
        // The test is half-open: an instant exactly at lastEnd starts a new day. When no next day
        // could be formed, lastEnd equals the day's start, so this never matches and every instant
        // is converted.
        if (last && start >= last->start && start < lastEnd)
            continue;
        last = calendar.day(start);
        lastEnd = startOfFollowingDay(calendar, last->start).value_or(last->start);
        days.insert(*last);
    }
    return days;
}

QList<LocalDay> localDaysThrough(const CalendarContext& calendar, const LocalDay& first,
                                 const LocalDay& last) {
    QList<LocalDay> days;
    Instant cursor = first.start;
    while (cursor <= last.start) {
        days.append(LocalDay{cursor, first.timeZoneIdentifier});
        const auto next = startOfFollowingDay(calendar, cursor);
        // A calendar that cannot move on (or would not move forward) ends the range here.
        if (!next || *next <= cursor)
            break;
        cursor = *next;
    }
    return days;
}

size_t qHash(const ActivityDataScope& scope, size_t seed) {
    return qHashMulti(seed, int(scope.kind), scope.from, scope.through);
}

} // namespace marrowby
