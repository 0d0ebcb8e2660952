#include "domain/DateSkeletonText.h"

#include <QDateTime>
#include <QTimeZone>
#include <unicode/udat.h>
#include <unicode/udatpg.h>

namespace marrowby {

QString formattedDateBySkeleton(const QDate& date, const QString& skeleton, const QLocale& locale) {
    const QString fallback = locale.toString(date, QLocale::LongFormat);
    // The locale's name plus the Gregorian calendar, whatever calendar the locale prefers.
    const QByteArray localeID = locale.name().toUtf8() + "@calendar=gregorian";
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(localeID.constData(), &status);
    UChar pattern[128];
    const int32_t patternLength =
        udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.utf16()),
                              int32_t(skeleton.size()), pattern, 128, &status);
    udatpg_close(generator);
    if (U_FAILURE(status))
        return fallback;
    // The date is fixed already: format its noon in UTC so no zone rule can move it.
    static const QString utc = QStringLiteral("UTC");
    UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, localeID.constData(),
                                    reinterpret_cast<const UChar*>(utc.utf16()),
                                    int32_t(utc.size()), pattern, patternLength, &status);
    UChar text[256];
    const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
    const int32_t length =
        udat_format(format, UDate(noon.toMSecsSinceEpoch()), text, 256, nullptr, &status);
    udat_close(format);
    if (U_FAILURE(status))
        return fallback;
    return QString(reinterpret_cast<const QChar*>(text), length);
}

} // namespace marrowby
