#pragma once

#include "capture/AsyncStream.h"
#include "capture/FrontmostApplicationSnapshot.h"

#include <optional>

namespace marrowby {

// Which application is in front now, and every later activation of an application.
class FrontmostApplicationProviding {
public:
    virtual ~FrontmostApplicationProviding() = default;

    // The frontmost application now, stamped with the current instant; nothing when there is
    // none or it is a background-only application.
    virtual std::optional<FrontmostApplicationSnapshot> currentSnapshot() = 0;
    // Whether `currentSnapshot` may be asked on any thread, without waiting on this one.
    virtual bool answersOnAnyThread() const { return false; }

    // One snapshot per application activation from now on. Unbounded; the consumer is resumed
    // on the calling thread. Dropping the stream stops the work behind it.
    virtual AsyncStream<FrontmostApplicationSnapshot> activations() = 0;
};

} // namespace marrowby
