#pragma once

#include "domain/LocalDay.h"

namespace marrowby::test {

// A fixed calendar in `zone` with the en_US locale.
CalendarContext calendarIn(const char* zone);

// The instant of a local ISO date-time ("2026-03-08T09:30:00") in `zone`.
Instant instantAt(const char* isoDateTime, const char* zone);

} // namespace marrowby::test
