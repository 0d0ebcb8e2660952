#pragma once

#include "domain/DateInterval.h"
#include "domain/LocalDay.h"

#include <QList>
#include <QSet>
#include <optional>

namespace marrowby {

// What a deletion of history covers: the days `from` through `through` (both included),
// everything recorded before the start of the cut-off day, or the whole history.
struct ActivityDataScope {
    enum class Kind { localDays, before, allHistory };

    Kind kind = Kind::allHistory;
    LocalDay from;    // localDays: the first day; before: the cut-off day
    LocalDay through; // localDays: the last day

    static ActivityDataScope localDays(LocalDay first, LocalDay last) {
        return {Kind::localDays, std::move(first), std::move(last)};
    }
    static ActivityDataScope before(LocalDay cutoff) {
        return {Kind::before, std::move(cutoff), LocalDay{}};
    }
    static ActivityDataScope allHistory() { return {}; }

    const LocalDay& cutoff() const { return from; }
    // A range whose last day starts before its first: it covers nothing.
    bool isReversedRange() const { return kind == Kind::localDays && through.start < from.start; }

    // The instants the scope covers: none for the whole history; from the distant past to the
    // cut-off day's start; from the first day's start to the start of the day after the last
    // (an empty interval at the first day's start when the range is reversed or that day
    // cannot be formed).
    std::optional<DateInterval> interval(const CalendarContext& calendar) const;

    // The days the scope touches. A range gives each of its days, recorded on or not, all in
    // the first day's zone (none when reversed); the other scopes give the calendar's day of
    // each of `starts`.
    QSet<LocalDay> days(const CalendarContext& calendar, const QList<Instant>& starts) const;

    bool operator==(const ActivityDataScope&) const = default;
};

size_t qHash(const ActivityDataScope& scope, size_t seed = 0);

// The days from `first` through `last` in order, each carrying `first`'s zone; empty when
// `last` starts before `first`. Ends early where the calendar cannot form a next day.
QList<LocalDay> localDaysThrough(const CalendarContext& calendar, const LocalDay& first,
                                 const LocalDay& last);

// The start of the calendar day after the one holding `instant`; none when the calendar
// cannot form it (the date range of the calendar ends).
std::optional<Instant> startOfFollowingDay(const CalendarContext& calendar, Instant instant);

} // namespace marrowby
