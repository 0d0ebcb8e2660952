#pragma once

#include "capture/ContinuousClockSleeping.h"

namespace marrowby {

// Sleeps on CLOCK_BOOTTIME, which keeps counting while the computer is suspended: a one-hour
// wait that spans a suspend ends one hour of wall time after it began, not one hour of awake
// time later (QTimer counts awake time only). Each sleep is a timerfd watched by a
// QSocketNotifier on the awaiting thread, which must run an event loop.
class BootClockSleeper final : public ContinuousClockSleeping {
public:
    QCoro::Task<> sleep(double seconds, CancellationToken token = {}) override;
};

// Sets a CLOCK_BOOTTIME timer descriptor to expire once, `seconds` from now (at least a
// nanosecond ahead); zero or less disarms it. False when the kernel refused.
bool setBootTimer(int fd, double seconds);

} // namespace marrowby
