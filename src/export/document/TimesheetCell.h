#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// What a timesheet column shows.
enum class TimesheetCell { date, project, account, description, duration, rate, amount };
MARROWBY_RAW_TEXTS(TimesheetCell, "date", "project", "account", "description", "duration", "rate",
                   "amount")

// Which edge of its column a text touches.
enum class TimesheetAlign { left, right };
MARROWBY_RAW_TEXTS(TimesheetAlign, "left", "right")

} // namespace marrowby
