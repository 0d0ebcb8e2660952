/*
 * Formats a range of days, leaving out the year and month of the first day when the last day
 * repeats them.
 */
#include "data/model/LocalDayRangeText.h"

namespace marrowby {

QString localDayRangeText(const LocalDay& first, const LocalDay& last,
                          const CalendarContext& calendar) {
    const QDate a = calendar.date(first.start);
    const QDate b = calendar.date(last.start);
    const auto month = [&](const QDate& date) {
        return calendar.locale().monthName(date.month(), QLocale::LongFormat);
    };
    const auto number = [](int value) { return QString::number(value); };
    // U+2013, the en dash; it is spaced between full dates and unspaced between two day numbers.
    const QChar enDash(0x2013);
    if (a.year() != b.year()) {
        return number(a.day()) + u' ' + month(a) + u' ' + number(a.year()) + u' ' + enDash + u' ' +
               number(b.day()) + u' ' + month(b) + u' ' + number(b.year());
    }
    if (a.month() != b.month()) {
        return number(a.day()) + u' ' + month(a) + u' ' + enDash + u' ' + number(b.day()) + u' ' +
               month(b) + u' ' + number(b.year());
    }
    // Same month and year: 3 and 5 March 2025 give "3–5 March 2025", with the month and year
    // written once, taken from the last day.
    return number(a.day()) + enDash + number(b.day()) + u' ' + month(b) + u' ' + number(b.year());
}

} // namespace marrowby
