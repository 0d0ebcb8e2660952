/*
 * Works out the month and year ranges the records screen offers as presets, and applies a chosen
 * range to the model. Each helper turns a LocalDay into a QDate through the calendar and builds
 * the period's first or last date from it. It returns nothing when any of those dates, or its
 * start of day in the calendar's zone, is invalid. The show methods set the range with the earlier
 * day first, clear the selected day and then await a load. periodPreset runs the same helpers to
 * tell which preset, if any, the current range equals.
 */
#include "records/model/RecordsModel.h"

#include <QDate>

namespace marrowby {

// Every period is built from calendar dates in the calendar's current zone, so a month or a
// year keeps its true first and last day across daylight-saving changes.

LocalDay RecordsModel::today() const {
    // The current instant comes from the time source and is placed on a day in the calendar's
    // zone.
    return m_calendar.day(m_timeSource->now());
}

LocalDay RecordsModel::dayOfDate(const QDate& date) const {
    return m_calendar.dayOfDate(date);
}

std::optional<LocalDay> RecordsModel::periodStart(const LocalDay& day) const {
    // The day's start is taken back to a calendar date, and the first of that month is built from
    // its year and month.
    const QDate date = m_calendar.date(day.start);
    const QDate first(date.year(), date.month(), 1);
    // A date that has no valid start in the zone gives nothing, not a wrong day.
    if (!date.isValid() || !first.isValid() || !first.startOfDay(m_calendar.timeZone()).isValid())
        return std::nullopt;
    return dayOfDate(first);
}

std::optional<LocalDay> RecordsModel::lastDayOfMonth(const LocalDay& first) const {
    const QDate date = m_calendar.date(first.start);
    // Expects the month's first day: 1 Feb 2024 plus one month is 1 Mar, and one day back gives 29
    // Feb. Given 15 Jan, it would give 14 Feb instead.
    const QDate last = date.addMonths(1).addDays(-1);
    if (!date.isValid() || !last.isValid() || !last.startOfDay(m_calendar.timeZone()).isValid())
        return std::nullopt;
    return dayOfDate(last);
}

std::optional<std::pair<LocalDay, LocalDay>> RecordsModel::yearRange(const LocalDay& day) const {
    const QDate date = m_calendar.date(day.start);
    const QDate first(date.year(), 1, 1);
    // From 1 Jan 2025, one year on is 1 Jan 2026, and one day back gives 31 Dec 2025.
    const QDate last = first.addYears(1).addDays(-1);
    const QTimeZone zone = m_calendar.timeZone();
    if (!date.isValid() || !first.isValid() || !last.isValid() ||
        !first.startOfDay(zone).isValid() || !last.startOfDay(zone).isValid())
        return std::nullopt;
    return std::pair{dayOfDate(first), dayOfDate(last)};
}

std::optional<std::pair<LocalDay, LocalDay>> RecordsModel::lastMonthRange() const {
    const LocalDay now = today();
    // One month back keeps the day number where it can, else the shorter month's last day.
    const QDate monthAgo = m_calendar.date(now.start).addMonths(-1);
    // For example, from 31 Mar 2024 one month back lands on 29 Feb, whose month then gives 1 Feb
    // to 29 Feb.
    if (!monthAgo.isValid() || !monthAgo.startOfDay(m_calendar.timeZone()).isValid())
        return std::nullopt;
    const std::optional<LocalDay> first = periodStart(dayOfDate(monthAgo));
    if (!first)
        return std::nullopt;
    const std::optional<LocalDay> last = lastDayOfMonth(*first);
    if (!last)
        return std::nullopt;
    // The pair is always returned with the earlier day first.
    if (last->start < first->start)
        return std::pair{*last, *first};
    return std::pair{*first, *last};
}

QCoro::Task<> RecordsModel::showThisMonth() {
    const LocalDay now = today();
    // If the month's first day cannot be built, the range shrinks to today alone.
    const LocalDay first = periodStart(now).value_or(now);
    // This month runs from its first day to today, not to the month's end.
    co_await showCustomRange(first, now);
}

QCoro::Task<> RecordsModel::showLastMonth() {
    // When no range can be built, nothing changes and no load runs.
    if (const auto range = lastMonthRange())
        co_await showCustomRange(range->first, range->second);
}

QCoro::Task<> RecordsModel::showThisYear() {
    if (const auto range = yearRange(today()))
        co_await showCustomRange(range->first, range->second);
}

QCoro::Task<> RecordsModel::showCustomRange(LocalDay first, LocalDay second) {
    // setRange always receives the earlier day first, whatever order the caller passes.
    if (second.start < first.start)
        setRange(second, first);
    else
        setRange(first, second);
    // The selection is cleared before loading, so no day from the previous range stays selected.
    setSelectedDayID(std::nullopt);
    co_await load();
}

RecordsPeriodPreset RecordsModel::periodPreset() const {
    const LocalDay now = today();
    auto matches = [this](const LocalDay& first, const LocalDay& last) {
        return first == m_rangeStart && last == m_rangeEnd;
    };
    if (const auto first = periodStart(now)) {
        if (const auto monthEnd = lastDayOfMonth(*first)) {
            // This mirrors showThisMonth, which stops at today. On 10 Mar the expected range is 1
            // Mar to 10 Mar; the month's end is used only if it comes before today.
            const LocalDay& last = monthEnd->start < now.start ? *monthEnd : now;
            if (matches(*first, last))
                return RecordsPeriodPreset::thisMonth;
        }
    }
    // The last month and this year checks use the same helpers as showLastMonth and showThisYear,
    // so a range set by a preset is recognised as that preset.
    if (const auto range = lastMonthRange(); range && matches(range->first, range->second))
        return RecordsPeriodPreset::lastMonth;
    if (const auto range = yearRange(now); range && matches(range->first, range->second))
        return RecordsPeriodPreset::thisYear;
    // Also the answer when every helper fails.
    return RecordsPeriodPreset::custom;
}

} // namespace marrowby
