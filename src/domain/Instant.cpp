#include "domain/Instant.h"

#include <chrono>
#include <cmath>

namespace marrowby {

Instant Instant::systemNow() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    return fromUnixSeconds(duration<double>(since).count());
}

QDateTime Instant::toDateTime() const {
    // Truncates to the millisecond (towards the past), so the calendar day of an instant never
    // moves forward, which is all QDateTime can hold.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(unixSeconds() * 1000.0)), Qt::UTC);
}

} // namespace marrowby
