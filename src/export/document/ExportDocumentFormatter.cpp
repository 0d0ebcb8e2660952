#include "export/document/ExportDocumentFormatter.h"

#include "domain/Graphemes.h"
#include "export/document/CurrencyText.h"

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
    if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    return QTimeZone::systemTimeZone();
}

// The Gregorian calendar date of `instant` in `zone`.
QDate dateIn(Instant instant, const QTimeZone& zone) {
    return instant.toDateTime().toTimeZone(zone).date();
}

QString month(const QLocale& locale, const QDate& date, QLocale::FormatType type) {
    return locale.monthName(std::clamp(date.month(), 1, 12), type);
}

// The month and year of `date` as the locale writes them on their own ("March 2026"). Qt has
// no such format, so the pattern comes from the locale's skeleton "yMMMM". The date is placed
// at noon UTC and formatted in UTC, so the day was fixed by Qt's zone rules alone.
QString monthYearText(const QDate& date, const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale icuLocale(locale.name().toLatin1().constData());
    icuLocale.setKeywordValue("calendar", "gregorian", status);
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return locale.monthName(date.month()) + u' ' + QString::number(date.year());
    const icu::UnicodeString pattern = generator->getBestPattern(u"yMMMM", status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return locale.monthName(date.month()) + u' ' + QString::number(date.year());
    auto* calendar =
        new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), icuLocale, status);
    format.adoptCalendar(calendar);
    const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString text;
    format.format(UDate(noon.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString ExportDocumentFormatter::exportDayLabel(Instant instant,
                                                const QString& timeZoneIdentifier) const {
    const QDate date = dateIn(instant, zoneOrSystem(timeZoneIdentifier));
    return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + u' ' +
           QString::number(date.day()) + u' ' + month(locale, date, QLocale::ShortFormat);
}

QString ExportDocumentFormatter::compactDateText(Instant instant,
                                                 const QString& timeZoneIdentifier) const {
    const QDate date = dateIn(instant, zoneOrSystem(timeZoneIdentifier));
    // The first three characters of the full name, the same cut in every locale.
    return QString::number(date.day()) + u' ' +
           leftGraphemes(month(locale, date, QLocale::LongFormat), 3) + u' ' +
           QString::number(date.year());
}

QString ExportDocumentFormatter::longDateText(Instant instant,
                                              const QString& timeZoneIdentifier) const {
    const QDate date = dateIn(instant, zoneOrSystem(timeZoneIdentifier));
    return QString::number(date.day()) + u' ' + month(locale, date, QLocale::LongFormat) + u' ' +
           QString::number(date.year());
}

QString ExportDocumentFormatter::moneyText(const Decimal& value,
                                           const std::optional<QString>& currencyCode) const {
    if (!currencyCode)
        return value.plainText();
    return currencyText(value, *currencyCode, locale);
}

QString exportPeriodText(const LocalDay& first, const LocalDay& last) {
    const QTimeZone zone = zoneOrSystem(first.timeZoneIdentifier);
    const QDate a = dateIn(first.start, zone);
    const QDate b = dateIn(last.start, zone);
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
