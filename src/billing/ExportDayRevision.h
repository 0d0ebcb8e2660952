#pragma once

#include "domain/Instant.h"

#include <QString>

namespace marrowby {

// The revision of one exported day at export time.
struct ExportDayRevision {
    QString dayID;
    Instant dayStart;
    QString timeZoneIdentifier;
    QString revision; // the day's revision fingerprint text

    bool operator==(const ExportDayRevision&) const = default;
};

inline size_t qHash(const ExportDayRevision& d, size_t seed = 0) {
    return qHashMulti(seed, d.dayID, d.dayStart, d.timeZoneIdentifier, d.revision);
}

} // namespace marrowby
