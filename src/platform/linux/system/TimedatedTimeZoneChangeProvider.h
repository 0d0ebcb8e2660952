#pragma once

#include "capture/TimeZoneChangeProviding.h"

#include <QDBusConnection>
#include <QStringList>

namespace marrowby {

// Time-zone changes on Linux: timedated's Timezone property on the system bus (changes made
// through the desktop's settings) and the zone files themselves (/etc/localtime, /etc/timezone;
// changes made by hand or by the package manager). A change may be reported more than once.
// Without a system bus only the files are watched.
class TimedatedTimeZoneChangeProvider final : public TimeZoneChangeProviding {
public:
    TimedatedTimeZoneChangeProvider();
    // Uses `bus` in place of the system bus and watches `zoneFiles`.
    TimedatedTimeZoneChangeProvider(QDBusConnection bus, QStringList zoneFiles);

    // The stream's watcher lives on the calling thread, which must run an event loop.
    AsyncStream<Change> timeZoneChanges() override;

private:
    QDBusConnection m_bus;
    QStringList m_zoneFiles;
};

} // namespace marrowby
