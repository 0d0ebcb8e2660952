#include "domain/DurationText.h"

#include "domain/CaptureText.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unicode/fieldpos.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/unistr.h>

namespace marrowby {

namespace {

enum class DurationUnit { hour, minute, second };

struct DurationPart {
    qint64 value;
    DurationUnit unit;
};

// Longer durations are shown as this many seconds; it keeps every rounding below inside 64 bits.
constexpr double kLongestSeconds = 9.0e18;
// Duration texts remembered per thread before the memory starts afresh.
constexpr qsizetype kMaximumKeptTexts = 512;

double countableSeconds(double seconds) {
    if (std::isnan(seconds) || seconds < 0)
        return 0;
    return std::min(seconds, kLongestSeconds);
}

icu::MeasureUnit* createUnit(DurationUnit unit, UErrorCode& status) {
    switch (unit) {
    case DurationUnit::hour:
        return icu::MeasureUnit::createHour(status);
    case DurationUnit::minute:
        return icu::MeasureUnit::createMinute(status);
    case DurationUnit::second:
        return icu::MeasureUnit::createSecond(status);
    }
    return nullptr;
}

// The English narrow form, for a locale ICU cannot serve.
QString fallbackText(const QList<DurationPart>& parts) {
    QStringList words;
    for (const auto& part : parts) {
        const char* suffix = part.unit == DurationUnit::hour     ? "h"
                             : part.unit == DurationUnit::minute ? "m"
                                                                 : "s";
        words << QString::number(part.value) + QLatin1String(suffix);
    }
    return words.join(QLatin1Char(' '));
}

// The parts in the locale's narrow unit forms, joined as the locale joins units, as ICU
// formats them.
QString formattedUnits(const QList<DurationPart>& parts, const icu::MeasureFormat& format) {
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    measures.reserve(parts.size());
    for (const auto& part : parts) {
        icu::MeasureUnit* unit = createUnit(part.unit, status);
        if (U_FAILURE(status)) {
            delete unit;
            return fallbackText(parts);
        }
        measures.emplace_back(icu::Formattable(int64_t(part.value)), unit, status);
    }
    if (U_FAILURE(status))
        return fallbackText(parts);
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
    if (U_FAILURE(status))
        return fallbackText(parts);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The same, remembered: ICU's measure format and the number formatter it builds for every
// text cost far more than the text itself, and screens show the same few dozen durations over
// and over (every row and total at every refresh of the day). The format and the texts are
// kept per thread for the last locale asked, the texts bounded.
QString unitsText(const QList<DurationPart>& parts, const QLocale& locale) {
    struct Kept {
        std::optional<QString> tag;
        std::unique_ptr<icu::MeasureFormat> format;
        QHash<QString, QString> texts;
    };
    thread_local Kept kept;
    const QString tag = locale.bcp47Name();
    if (kept.tag != tag) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLocale = icu::Locale::forLanguageTag(tag.toStdString(), status);
        if (U_FAILURE(status))
            return fallbackText(parts);
        auto format =
            std::make_unique<icu::MeasureFormat>(icuLocale, UMEASFMT_WIDTH_NARROW, status);
        if (U_FAILURE(status))
            return fallbackText(parts);
        kept = Kept{tag, std::move(format), {}};
    }
    QString key;
    for (const auto& part : parts)
        key += QString::number(part.value) + QLatin1Char("hms"[int(part.unit)]);
    if (const auto text = kept.texts.constFind(key); text != kept.texts.cend())
        return text.value();
    QString text = formattedUnits(parts, *kept.format);
    if (kept.texts.size() >= kMaximumKeptTexts)
        kept.texts.clear();
    kept.texts.insert(key, text);
    return text;
}

// Hours and minutes of a whole number of minutes, zero units hidden (all zero shows minutes).
QList<DurationPart> hoursAndMinutes(qint64 totalMinutes) {
    QList<DurationPart> parts;
    if (totalMinutes / 60 != 0)
        parts.append({totalMinutes / 60, DurationUnit::hour});
    if (totalMinutes % 60 != 0 || parts.isEmpty())
        parts.append({totalMinutes % 60, DurationUnit::minute});
    return parts;
}

} // namespace

QString formattedDuration(double seconds, const QLocale& locale) {
    const double counted = countableSeconds(seconds);
    if (counted < 60)
        return unitsText({{std::llround(counted), DurationUnit::second}}, locale);
    return unitsText(hoursAndMinutes(std::llround(counted / 60)), locale);
}

QString formattedMinutes(qint64 minutes, const QLocale& locale) {
    // The duration is counted in whole seconds, so a count whose seconds do not fit 64 bits
    // stops at the largest count that does.
    constexpr qint64 most = std::numeric_limits<qint64>::max() / 60;
    constexpr qint64 least = std::numeric_limits<qint64>::min() / 60;
    return unitsText({{std::clamp(minutes, least, most), DurationUnit::minute}}, locale);
}

QString formattedTotalDuration(double seconds, const QLocale& locale) {
    const double counted = countableSeconds(seconds);
    if (counted == 0)
        return formattedMinutes(0, locale);
    if (counted < 60)
        return u'<' + formattedMinutes(1, locale);
    return formattedDuration(counted, locale);
}

QString formattedDurationWithSeconds(double seconds, const QLocale& locale) {
    const double counted = countableSeconds(seconds);
    const qint64 wholeSeconds = std::llround(counted);
    // Two units from the largest non-zero one: with hours shown, the seconds are rounded away.
    if (wholeSeconds >= 3600)
        return unitsText(hoursAndMinutes(std::llround(counted / 60)), locale);
    QList<DurationPart> parts;
    if (wholeSeconds / 60 != 0)
        parts.append({wholeSeconds / 60, DurationUnit::minute});
    if (wholeSeconds % 60 != 0 || parts.isEmpty())
        parts.append({wholeSeconds % 60, DurationUnit::second});
    return unitsText(parts, locale);
}

QString timeRangeText(Instant start, Instant end, const CalendarContext& calendar) {
    const QTimeZone zone = calendar.timeZone();
    const QLocale locale = calendar.locale();
    // Some locales pad their short times (a no-break space before "AM"); the joint is always
    // exactly one space on each side of the dash.
    auto shortTime = [&](Instant instant) {
        const QTime time = instant.toDateTime().toTimeZone(zone).time();
        return trimmedWhitespaceAndNewlines(locale.toString(time, QLocale::ShortFormat));
    };
    return shortTime(start) + QStringLiteral(" \u2013 ") + shortTime(end);
}

QString timeRangeText(Instant start, Instant end) {
    return timeRangeText(start, end, CalendarContext::autoUpdating(QLocale()));
}

} // namespace marrowby
