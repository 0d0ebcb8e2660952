/*
 * Names the pause choices and turns a choice made at `now` into a deadline with its length in
 * seconds.
 */
#include "app/TimedPauseOption.h"

#include <cmath>

namespace marrowby {

QString timedPauseOptionTitle(TimedPauseOption option) {
    switch (option) {
    case TimedPauseOption::fifteenMinutes:
        return QStringLiteral("15 Minutes");
    case TimedPauseOption::oneHour:
        return QStringLiteral("1 Hour");
    case TimedPauseOption::untilTomorrow:
        return QStringLiteral("Until Tomorrow");
    case TimedPauseOption::untilIResume:
        return QStringLiteral("Until I Resume");
    }
    return {};
}

// "Until I Resume" is left out here; it has no deadline to offer.
QList<TimedPauseOption> timedPauseOptions() {
    return {TimedPauseOption::fifteenMinutes, TimedPauseOption::oneHour,
            TimedPauseOption::untilTomorrow};
}

RequestedPause RequestedPause::forOption(TimedPauseOption option, Instant now,
                                         const CalendarContext& calendar) {
    // Length is measured from `now`: fifteen minutes asked at 1000 gives deadline 1900 and length
    // 900.
    auto lasting = [now](Instant deadline) { return RequestedPause{deadline, deadline - now}; };
    switch (option) {
    case TimedPauseOption::fifteenMinutes:
        return lasting(now + 900.0);
    case TimedPauseOption::oneHour:
        return lasting(now + 3600.0);
    case TimedPauseOption::untilTomorrow: {
        // A start that is not finite or not after `now` falls back to 86400 seconds, e.g. deadline
        // 1000 + 86400 = 87400 for a request at 1000.
        const Instant tomorrow = calendar.nextDay(calendar.day(now)).start;
        // A calendar that cannot name the next day's start falls back to one day from now.
        if (!std::isfinite(tomorrow.secondsSinceReferenceDate) || !(tomorrow > now))
            return lasting(now + 86400.0);
        return lasting(tomorrow);
    }
    case TimedPauseOption::untilIResume:
        break;
    }
    // "Until I Resume" gets no deadline and length 0.
    return RequestedPause{};
}

} // namespace marrowby
