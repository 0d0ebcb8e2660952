#pragma once

#include "domain/Decimal.h"

#include <QString>

namespace marrowby {

// The short hours-and-minutes text of a duration in seconds: "45m" under an hour, otherwise
// "1h 05m", "12h 30m", "25h 00m" (hours are never capped at 24). Negative values count as 0;
// a fractional second and leftover seconds are dropped. The same in every locale.
QString hoursMinutesText(const Decimal& seconds);

} // namespace marrowby
