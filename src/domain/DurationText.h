#pragma once

#include "domain/Instant.h"
#include "domain/LocalDay.h"

#include <QLocale>
#include <QString>

namespace marrowby {

// Durations shown to the user, in the caller's locale with narrow units (in English "1h 5m",
// "45s"). Units whose value is zero are hidden; the last unit shown is rounded to a whole number.

// Seconds only under a minute, otherwise hours and minutes. Negative and not-a-number durations
// count as zero.
QString formattedDuration(double seconds, const QLocale& locale);

// Minutes only, never hours ("90m"). Counts beyond what 64-bit seconds can hold are clamped to
// the largest that fits, so the text never overflows.
QString formattedMinutes(qint64 minutes, const QLocale& locale);

// A total that reads in whole minutes: "0m" for none (negative and not-a-number durations count
// as none), "<1m" under a minute, otherwise hours and minutes as formattedDuration writes them.
QString formattedTotalDuration(double seconds, const QLocale& locale);

// Hours, minutes and seconds, at most two adjacent units starting at the largest non-zero one
// ("2m 5s", "1h 2m"). Negative and not-a-number durations count as zero.
QString formattedDurationWithSeconds(double seconds, const QLocale& locale);

// The short times of `start` and `end` joined by " – ", in the calendar's zone and locale.
QString timeRangeText(Instant start, Instant end, const CalendarContext& calendar);

// The same in the current locale and the system's current time zone.
QString timeRangeText(Instant start, Instant end);

} // namespace marrowby
