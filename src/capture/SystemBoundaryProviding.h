#pragma once

#include "capture/AsyncStream.h"
#include "capture/SystemBoundary.h"

namespace marrowby {

// Sleep, wake and session boundaries, each stamped when it was received.
class SystemBoundaryProviding {
public:
    virtual ~SystemBoundaryProviding() = default;

    // Unbounded; the consumer is resumed on the calling thread. Dropping the stream stops the
    // work behind it; a new call starts afresh.
    virtual AsyncStream<SystemBoundary> boundaries() = 0;
};

} // namespace marrowby
