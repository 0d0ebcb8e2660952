#pragma once

#include "domain/ActivitySegment.h"
#include "domain/Instant.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace marrowby {

// The clock time the review shows everywhere: hours and minutes, the hours always two digits,
// no seconds and no date; the locale decides the separator, the 12- or 24-hour clock and where
// AM/PM goes ("09:05 AM", "09:05").
class ReviewTimeFormat {
public:
    ReviewTimeFormat(QLocale locale, QTimeZone timeZone);

    QString format(Instant instant) const;
    // The Qt time pattern in use (e.g. "hh:mm AP").
    const QString& pattern() const { return m_pattern; }

private:
    QLocale m_locale;
    QTimeZone m_timeZone;
    QString m_pattern;
};

ReviewTimeFormat reviewTimeFormat(const QLocale& locale, const QTimeZone& timeZone);

// Start and end in the review's clock time, joined by an en dash ("09:00–10:30").
QString reviewTimeRange(Instant start, Instant end, const QLocale& locale,
                        const QTimeZone& timeZone);

// The caption of an evidence row: "Work", "Idle", or the reason of a capture gap.
QString segmentKindCaption(const ActivitySegment& segment);

// The caption of a brief-activity row, as the row shows it and search finds it:
// "Brief activity · 45s".
QString briefActivityCaption(double seconds, const QLocale& locale);

// The source line of a block row: "Name — Title", the title alone, "Work context is limited"
// when an application was seen without a title, nothing when neither is known. Empty texts
// count as absent, except that an application with an empty name still limits the context.
std::optional<QString> blockSourceCaption(const std::optional<QString>& applicationName,
                                          const std::optional<QString>& contextTitle);

} // namespace marrowby
