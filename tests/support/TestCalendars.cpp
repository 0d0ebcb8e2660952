/*
 * Builds calendars and instants pinned to a named time zone with the en_US locale, so results do
 * not depend on the machine's own zone or locale.
 */
#include "support/TestCalendars.h"

namespace marrowby::test {

CalendarContext calendarIn(const char* zone) {
    return CalendarContext(QTimeZone(QByteArray(zone)),
                           QLocale(QLocale::English, QLocale::UnitedStates));
}

Instant instantAt(const char* isoDateTime, const char* zone) {
    QDateTime dt = QDateTime::fromString(QString::fromLatin1(isoDateTime), Qt::ISODate);
    // setTimeZone keeps the parsed wall-clock date and time and only changes the zone, so "09:30"
    // means 09:30 local time in `zone`.
    dt.setTimeZone(QTimeZone(QByteArray(zone)));
    return Instant::fromDateTime(dt);
}

} // namespace marrowby::test
