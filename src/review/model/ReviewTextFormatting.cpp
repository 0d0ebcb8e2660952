/*
 * Formats the review's texts: clock times, time ranges, evidence-row captions and the block source
 * line. Clock times go through ReviewTimeFormat, which reduces the locale's short time pattern to
 * hours and minutes when it is constructed. That reduction is cached per thread, keyed by the
 * short pattern, so repeated formats with the same locale skip the regular expressions.
 * reviewTimeRange builds one format per call and uses it for both ends.
 */
#include "review/model/ReviewTextFormatting.h"

#include "domain/DurationText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <optional>

namespace marrowby {

namespace {

// A short time pattern reduced to hours and minutes, the hours made two digits.
QString reducedTimePattern(QString pattern) {
    // Seconds (and the separator before them) never show.
    static const QRegularExpression seconds(QStringLiteral("[^hHmAaPp]*s+"));
    // Drops any run of characters other than hour, minute and AM/PM letters that ends in s's.
    // Example: "h:mm:ss AP" loses ":ss" and becomes "h:mm AP".
    pattern.remove(seconds);
    // The lookarounds double only a lone h or H, so "h:mm AP" becomes "hh:mm AP", while an
    // existing "hh" is left as it is rather than turned into "hhhh".
    static const QRegularExpression hours(QStringLiteral("(?<![hH])([hH])(?![hH])"));
    pattern.replace(hours, QStringLiteral("\\1\\1"));
    // Likewise only a lone m becomes "mm".
    static const QRegularExpression minutes(QStringLiteral("(?<!m)m(?!m)"));
    pattern.replace(minutes, QStringLiteral("mm"));
    return pattern;
}

// The same, remembered per thread for the last short time pattern: every row and label of the
// review formats its times with it.
QString hoursAndMinutesPattern(const QLocale& locale) {
    struct Kept {
        QString shortPattern;
        QString pattern;
    };
    // One entry per thread: when two locales with different short patterns alternate, the pattern
    // is recomputed on each switch.
    thread_local std::optional<Kept> kept;
    QString shortPattern = locale.timeFormat(QLocale::ShortFormat);
    if (!kept || kept->shortPattern != shortPattern)
        kept = Kept{shortPattern, reducedTimePattern(shortPattern)};
    return kept->pattern;
}

} // namespace

ReviewTimeFormat::ReviewTimeFormat(QLocale locale, QTimeZone timeZone)
    : m_locale(std::move(locale)), m_timeZone(std::move(timeZone)),
      m_pattern(hoursAndMinutesPattern(m_locale)) {}

QString ReviewTimeFormat::format(Instant instant) const {
    // Converts to the review's time zone before formatting, so the clock shows that zone rather
    // than the instant's own.
    return m_locale.toString(instant.toDateTime().toTimeZone(m_timeZone), m_pattern);
}

ReviewTimeFormat reviewTimeFormat(const QLocale& locale, const QTimeZone& timeZone) {
    return ReviewTimeFormat(locale, timeZone);
}

QString reviewTimeRange(Instant start, Instant end, const QLocale& locale,
                        const QTimeZone& timeZone) {
    const ReviewTimeFormat format = reviewTimeFormat(locale, timeZone);
    return format.format(start) + QStringLiteral("\u2013") + format.format(end);
}

QString segmentKindCaption(const ActivitySegment& segment) {
    switch (segment.kind) {
    case ActivityKind::work:
        return QStringLiteral("Work");
    case ActivityKind::idle:
        return QStringLiteral("Idle");
    case ActivityKind::gap:
        break;
    }
    // A gap with no recorded reason, like a reason value not listed below, falls back to "Capture
    // gap".
    if (!segment.gapReason)
        return QStringLiteral("Capture gap");
    switch (*segment.gapReason) {
    case GapReason::capturePaused:
        return QStringLiteral("Capture paused");
    case GapReason::captureStopped:
        return QStringLiteral("Capture stopped");
    case GapReason::systemSleep:
        return QStringLiteral("Computer asleep");
    case GapReason::sessionInactive:
        return QStringLiteral("Session inactive");
    case GapReason::noObservation:
        return QStringLiteral("No activity observed");
    }
    return QStringLiteral("Capture gap");
}

QString briefActivityCaption(double seconds, const QLocale& locale) {
    return QStringLiteral("Brief activity \u00B7 ") + formattedDurationWithSeconds(seconds, locale);
}

std::optional<QString> blockSourceCaption(const std::optional<QString>& applicationName,
                                          const std::optional<QString>& contextTitle) {
    const bool hasTitle = contextTitle && !contextTitle->isEmpty();
    const bool hasName = applicationName && !applicationName->isEmpty();
    if (hasTitle)
        return hasName ? *applicationName + QStringLiteral(" \u2014 ") + *contextTitle
                       : *contextTitle;
    if (applicationName)
        return QStringLiteral("Work context is limited");
    return std::nullopt;
}

} // namespace marrowby
