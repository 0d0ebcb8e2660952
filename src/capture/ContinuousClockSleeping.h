#pragma once

#include "capture/CancellationToken.h"

#include <QCoro/QCoroTask>

namespace marrowby {

// Sleeps measured on a clock that keeps counting while the computer is suspended, so a wait
// that spans a sleep ends at the right wall-clock moment.
class ContinuousClockSleeping {
public:
    virtual ~ContinuousClockSleeping() = default;

    // Completes on the awaiting thread once `seconds` have passed on the continuous clock, or
    // soon after `token` is cancelled (never from inside the `cancel` call).
    virtual QCoro::Task<> sleep(double seconds, CancellationToken token = {}) = 0;
};

} // namespace marrowby
