#pragma once

#include "capture/FocusedWindowReading.h"
#include "capture/FrontmostApplicationSnapshot.h"

#include <QCoro/QCoroTask>
#include <cstdint>

namespace marrowby {

// Reads the focused window of one frontmost application.
class FocusedWindowProviding {
public:
    virtual ~FocusedWindowProviding() = default;

    // The focused window of `application`: the active window when it belongs to the snapshot's
    // process, or, for an application without a process id (process 0), when it still belongs
    // to the snapshot's identity; never another application's window. Never fails: every
    // failure is a case of the reading. `messagingTimeout` is in seconds; the caller chooses
    // it. Reads never run on the caller's thread and never two at a time; the task resumes its
    // awaiter on the awaiting thread.
    virtual QCoro::Task<FocusedWindowReading>
    focusedWindow(FrontmostApplicationSnapshot application, float messagingTimeout) = 0;
};

} // namespace marrowby
