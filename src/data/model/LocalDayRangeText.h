#pragma once

#include "domain/LocalDay.h"

#include <QString>

namespace marrowby {

// The text of a range of days in the calendar's zone and locale: "3–5 March 2025" within one
// month, "28 February – 3 March 2025" within one year, "30 December 2024 – 2 January 2025"
// across years. Numbers are plain, without grouping.
QString localDayRangeText(const LocalDay& first, const LocalDay& last,
                          const CalendarContext& calendar);

} // namespace marrowby
