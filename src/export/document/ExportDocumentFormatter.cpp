#include "export/document/ExportDocumentFormatter.h"

#include "domain/Graphemes.h"
#include "domain/TimeZoneIdentifier.h"
#include "export/document/CurrencyText.h"
#include "export/document/IcuLocale.h"

#include <QTimeZone>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace marrowby {

namespace {

// The zone of `identifier`, or the system's current zone when this system does not know it.
QTimeZone zoneOrSystem(const QString& identifier) {
    const QByteArray id = identifier.toUtf8();
    if (isKnownTimeZoneIdentifier(id))
        return QTimeZone(id);
    return QTimeZone::systemTimeZone();
}

// The calendar components of one instant in one zone. An instant the calendar cannot place
// (far outside its range) gives day 0, year 0, Sunday and January rather than no text.
struct DateComponents {
    int day = 0;
    int month = 1; // 1 = January
    int year = 0;
    int weekday = 7; // QDate numbering: 1 = Monday ... 7 = Sunday

    DateComponents(Instant instant, const QTimeZone& zone) {
        const QDate date = instant.toDateTime().toTimeZone(zone).date();
        if (!date.isValid())
            return;
        day = date.day();
        month = std::clamp(date.month(), 1, 12);
        year = date.year();
        weekday = std::clamp(date.dayOfWeek(), 1, 7);
    }
};

// The month and year of `date` as the locale writes them on their own ("March 2026"). Qt has
// no such format, so the pattern comes from the locale's skeleton "yMMMM". The date is placed
// at noon UTC and formatted in UTC, so the day was fixed by Qt's zone rules alone.
QString monthYearText(const QDate& date, const QLocale& locale) {
    const auto fallback = [&] {
        return locale.monthName(date.month(), QLocale::LongFormat) + u' ' +
               QString::number(date.year());
    };
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale gregorian = icuLocale(locale);
    gregorian.setKeywordValue("calendar", "gregorian", status);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(gregorian, status));
    if (U_FAILURE(status))
        return fallback();
    const icu::UnicodeString pattern = generator->getBestPattern(u"yMMMM", status);
    icu::SimpleDateFormat format(pattern, gregorian, status);
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(),
                                                             gregorian, status);
    if (U_FAILURE(status))
        return fallback();
    format.adoptCalendar(calendar.release());
    const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString text;
    format.format(UDate(noon.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString ExportDocumentFormatter::exportDayLabel(Instant instant,
                                                const QString& timeZoneIdentifier) const {
    const DateComponents date(instant, zoneOrSystem(timeZoneIdentifier));
    return locale.dayName(date.weekday, QLocale::ShortFormat) + u' ' + QString::number(date.day) +
           u' ' + locale.monthName(date.month, QLocale::ShortFormat);
}

QString ExportDocumentFormatter::compactDateText(Instant instant,
                                                 const QString& timeZoneIdentifier) const {
    const DateComponents date(instant, zoneOrSystem(timeZoneIdentifier));
    // The first three characters of the full name, the same cut in every locale.
    return QString::number(date.day) + u' ' +
           leftGraphemes(locale.monthName(date.month, QLocale::LongFormat), 3) + u' ' +
           QString::number(date.year);
}

QString ExportDocumentFormatter::longDateText(Instant instant,
                                              const QString& timeZoneIdentifier) const {
    const DateComponents date(instant, zoneOrSystem(timeZoneIdentifier));
    return QString::number(date.day) + u' ' + locale.monthName(date.month, QLocale::LongFormat) +
           u' ' + QString::number(date.year);
}

QString ExportDocumentFormatter::moneyText(const Decimal& value,
                                           const std::optional<QString>& currencyCode) const {
    if (!currencyCode)
        return value.plainText();
    return currencyText(value, *currencyCode, locale);
}

QString exportPeriodText(const LocalDay& first, const LocalDay& last) {
    const QTimeZone zone = zoneOrSystem(first.timeZoneIdentifier);
    const QDate a = first.start.toDateTime().toTimeZone(zone).date();
    const QDate b = last.start.toDateTime().toTimeZone(zone).date();
    const QLocale locale;
    const QString ma = monthYearText(a, locale);
    const QString mb = monthYearText(b, locale);
    const QString d1 = QString::number(a.day());
    const QString d2 = QString::number(b.day());
    if (ma == mb) {
        if (d1 == d2)
            return d1 + u' ' + mb;
        return d1 + u'\u2013' + d2 + u' ' + mb;
    }
    return d1 + u' ' + ma + QStringLiteral(" \u2013 ") + d2 + u' ' + mb;
}

} // namespace marrowby
