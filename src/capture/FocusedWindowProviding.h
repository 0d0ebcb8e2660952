#pragma once

#include "capture/FocusedWindowReading.h"

#include <QCoro/QCoroTask>
#include <cstdint>

namespace marrowby {

// Reads the focused window of one process.
class FocusedWindowProviding {
public:
    virtual ~FocusedWindowProviding() = default;

    // Never fails: every failure is a case of the reading. `messagingTimeout` is in seconds;
    // the caller chooses it. Reads never run on the caller's thread and never two at a time;
    // the task resumes its awaiter on the awaiting thread.
    virtual QCoro::Task<FocusedWindowReading> focusedWindow(std::int32_t processIdentifier,
                                                            float messagingTimeout) = 0;
};

} // namespace marrowby
