#pragma once

#include "capture/AsyncStream.h"

namespace marrowby {

// Tells when the system time zone may have changed; the element carries nothing. A change
// reported when the zone did not really change is harmless.
class TimeZoneChangeProviding {
public:
    virtual ~TimeZoneChangeProviding() = default;
    struct Change {};
    virtual AsyncStream<Change> timeZoneChanges() = 0;
};

} // namespace marrowby
