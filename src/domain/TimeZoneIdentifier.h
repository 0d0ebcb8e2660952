#pragma once

#include <QByteArray>
#include <QTimeZone>

namespace marrowby {

// Whether this system can place times in the zone named `identifier`. Asks for the zone
// itself rather than the list of available identifiers: that list comes from the zone table,
// which leaves out names such as "Etc/UTC" that the system may nonetheless use as its own
// zone, so a list lookup would refuse work recorded on such a machine.
inline bool isKnownTimeZoneIdentifier(const QByteArray& identifier) {
    return !identifier.isEmpty() && QTimeZone(identifier).isValid();
}

} // namespace marrowby
