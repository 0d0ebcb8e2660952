#pragma once

#include "domain/LocalDay.h"
#include "domain/RawEnum.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// The pause lengths offered to the user.
enum class TimedPauseOption { fifteenMinutes, oneHour, untilTomorrow, untilIResume };
MARROWBY_RAW_TEXTS(TimedPauseOption, "fifteenMinutes", "oneHour", "untilTomorrow", "untilIResume")

// "15 Minutes", "1 Hour", "Until Tomorrow", "Until I Resume".
QString timedPauseOptionTitle(TimedPauseOption option);

// The options under the menus' "Pause for…": the timed ones, without "Until I Resume".
QList<TimedPauseOption> timedPauseOptions();

// When a chosen pause ends by itself and how long it lasts from the moment it was asked for.
struct RequestedPause {
    std::optional<Instant> deadline; // absent: until the user resumes
    double length = 0;               // seconds from the request to the deadline; 0 without one

    // The pause `option` gives at `now`; "Until Tomorrow" ends at the start of the next day in
    // `calendar`.
    static RequestedPause forOption(TimedPauseOption option, Instant now,
                                    const CalendarContext& calendar);

    bool operator==(const RequestedPause&) const = default;
};

} // namespace marrowby
