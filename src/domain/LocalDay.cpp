/*
 * Day keys and calendar arithmetic in one time zone. Each day is formed the same way: an instant
 * becomes its calendar date in the context's zone, and that date's first instant in the same zone
 * becomes the day's start. Moving by days goes through the date, not through a count of seconds.
 * Every method takes its zone from timeZone(); for an auto-updating context that is a per-thread
 * cached copy of the system zone.
 */
#include "domain/LocalDay.h"

#include "domain/TextFormats.h"

namespace marrowby {

QString LocalDay::id() const {
    // The start is written from the stored double itself, not through QDateTime, so the key keeps
    // every digit the instant has.
    return timeZoneIdentifier + QLatin1Char('#') + doubleText(start.secondsSinceReferenceDate);
}

size_t qHash(const LocalDay& day, size_t seed) {
    // Hashes both fields that == compares, so equal days always hash equally.
    return qHashMulti(seed, day.start, day.timeZoneIdentifier);
}

std::optional<LocalDay> earliestLocalDay(const QList<LocalDay>& days) {
    std::optional<LocalDay> earliest;
    for (const LocalDay& day : days) {
        // The strict comparison keeps the first of several equal starts; an empty list leaves the
        // result empty.
        if (!earliest || day.start < earliest->start)
            earliest = day;
    }
    return earliest;
}

CalendarContext::CalendarContext(QTimeZone zone, QLocale locale)
    : m_zone(std::move(zone)), m_locale(std::move(locale)) {}

CalendarContext CalendarContext::autoUpdating(QLocale locale) {
    CalendarContext context(QTimeZone::systemTimeZone(), std::move(locale));
    // m_zone still holds the zone at creation, but timeZone() ignores it once this flag is set.
    context.m_autoUpdating = true;
    return context;
}

QTimeZone CalendarContext::timeZone() const {
    if (!m_autoUpdating)
        return m_zone;
    // The zone's name is read afresh every time, so a change of the system's zone is followed
    // at once; the zone itself (its rules read from the zone database) only when the name
    // changes, since a day's work asks for it at every date it places.
    thread_local QByteArray lastID;
    // Both caches are per thread, so no lock is needed; a default QTimeZone is invalid, which
    // forces a load on a thread's first call even if the id matches the empty lastID.
    thread_local QTimeZone lastZone;
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id != lastID || !lastZone.isValid()) {
        lastZone = QTimeZone::systemTimeZone();
        lastID = id;
    }
    return lastZone;
}

static Instant instantOf(const QDateTime& dateTime) {
    return Instant::fromDateTime(dateTime);
}

QDate CalendarContext::date(Instant instant) const {
    // Going through QDateTime loses sub-millisecond digits, which cannot move an instant across a
    // date boundary that falls on a whole second.
    return instant.toDateTime().toTimeZone(timeZone()).date();
}

Instant CalendarContext::startOfDay(Instant instant) const {
    return instantOf(date(instant).startOfDay(timeZone()));
}

LocalDay CalendarContext::day(Instant instant) const {
    const QTimeZone zone = timeZone();
    // The zone is read once here, so the start and the identifier name the same zone.
    return LocalDay{instantOf(date(instant).startOfDay(zone)), QString::fromUtf8(zone.id())};
}

LocalDay CalendarContext::dayOfDate(QDate calendarDate) const {
    const QTimeZone zone = timeZone();
    return LocalDay{instantOf(calendarDate.startOfDay(zone)), QString::fromUtf8(zone.id())};
}

LocalDay CalendarContext::addingDays(const LocalDay& day, int days) const {
    // Example: for a day just before a spring-forward change, the next date's start lies 23 hours
    // after this start, not 24.
    return dayOfDate(date(day.start).addDays(days));
}

LocalDay CalendarContext::nextDay(const LocalDay& day) const {
    return addingDays(day, 1);
}

LocalDay CalendarContext::previousDay(const LocalDay& day) const {
    return addingDays(day, -1);
}

int CalendarContext::secondsFromGMT(Instant instant) const {
    return timeZone().offsetFromUtc(instant.toDateTime());
}

bool CalendarContext::operator==(const CalendarContext& other) const {
    // Zones are compared as resolved now, and a fixed context never equals an auto-updating one,
    // even in the same zone.
    return m_autoUpdating == other.m_autoUpdating && timeZone() == other.timeZone() &&
           m_locale == other.m_locale;
}

size_t qHash(const CalendarContext& context, size_t seed) {
    return qHashMulti(seed, context.timeZone().id(), context.locale().name(),
                      context.isAutoUpdating());
}

} // namespace marrowby
