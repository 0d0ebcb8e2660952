#pragma once

#include <QCoro/QCoroTask>

namespace marrowby {

// Sleeps measured on a clock that keeps counting while the computer is suspended, so a wait
// that spans a sleep ends at the right wall-clock moment.
class ContinuousClockSleeping {
public:
    virtual ~ContinuousClockSleeping() = default;

    // Completes on the awaiting thread once `seconds` have passed on the continuous clock.
    virtual QCoro::Task<> sleep(double seconds) = 0;
};

} // namespace marrowby
