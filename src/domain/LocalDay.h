#pragma once

#include "domain/Instant.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>

namespace marrowby {

// One calendar day: its first instant and the time zone it was lived in. Ordered by start
// alone, so two days with equal starts in different zones are unordered yet unequal; never
// key an ordered container by this order, key by id() instead.
struct LocalDay {
    Instant start;
    QString timeZoneIdentifier;

    // The stored key: "<zone>#<start as shortest double text>", e.g. "Europe/Berlin#86400.0".
    QString id() const;

    bool operator==(const LocalDay&) const = default;
    bool operator<(const LocalDay& other) const { return start < other.start; }
    bool operator>(const LocalDay& other) const { return other < *this; }
    bool operator<=(const LocalDay& other) const { return !(other < *this); }
    bool operator>=(const LocalDay& other) const { return !(*this < other); }
};

size_t qHash(const LocalDay& day, size_t seed = 0);

// The day with the earliest start (the first of several with equal starts); none for no days.
std::optional<LocalDay> earliestLocalDay(const QList<LocalDay>& days);

// The calendar used for all day arithmetic: the Gregorian calendar in one time zone. The
// production context follows the system zone, re-reading it for every question, so a zone
// change while running forms new days in the new zone.
class CalendarContext {
public:
    // A context fixed to one zone (tests, explicit zones).
    explicit CalendarContext(QTimeZone zone, QLocale locale = QLocale());
    // The production context: the system's current zone at the time of each question.
    static CalendarContext autoUpdating(QLocale locale = QLocale());

    QTimeZone timeZone() const;
    QLocale locale() const { return m_locale; }
    bool isAutoUpdating() const { return m_autoUpdating; }

    // The day containing `instant`, formed in the calendar's zone.
    LocalDay day(Instant instant) const;
    // The first instant of the day containing `instant`.
    Instant startOfDay(Instant instant) const;
    // The day after `day`: one calendar day added to its start, then that day's start (23 or
    // 25 hours later across a daylight-saving change).
    LocalDay nextDay(const LocalDay& day) const;
    LocalDay previousDay(const LocalDay& day) const;
    // The day `days` calendar days after the day containing `instant` (negative for before).
    LocalDay addingDays(const LocalDay& day, int days) const;
    // The exclusive end of `day`: the start of the next day.
    Instant endOfDay(const LocalDay& day) const { return nextDay(day).start; }
    // The calendar date of a day's start, in the calendar's zone.
    QDate date(Instant instant) const;
    // The start of the given calendar date in the calendar's zone.
    LocalDay dayOfDate(QDate date) const;
    // Offset from GMT in seconds at `instant`, in the calendar's zone.
    int secondsFromGMT(Instant instant) const;

    bool operator==(const CalendarContext& other) const;

private:
    QTimeZone m_zone;
    QLocale m_locale;
    bool m_autoUpdating = false;
};

size_t qHash(const CalendarContext& context, size_t seed = 0);

// The clock. Every read of the current time goes through one of these, so tests control time.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual Instant now() const = 0;
};

class SystemTimeSource final : public TimeSource {
public:
    Instant now() const override { return Instant::systemNow(); }
};

} // namespace marrowby
