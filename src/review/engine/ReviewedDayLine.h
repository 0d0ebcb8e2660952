#pragma once

#include "domain/Decimal.h"
#include "domain/RawEnum.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// One piece of a day's work as billing sees it: a reviewed item (billed under its rounding and
// priced) or a derived block not yet reviewed (billed as tracked, never priced).
struct ReviewedDayLine {
    std::optional<QUuid> clientID;      // absent on an unassigned block line
    std::optional<QUuid> projectID;     // absent on an unassigned block line
    std::optional<QString> clientName;  // absent when unassigned or the client is unknown
    std::optional<QString> projectName; // absent when unassigned or the project is unknown
    Decimal billedSeconds;
    Decimal trackedSeconds; // whole seconds
    bool isBillable = false;
    bool isReviewed = false;
    // Money for the billed time in the settings' currency, unrounded; only on reviewed,
    // billable, priced lines.
    std::optional<Decimal> amount;

    bool operator==(const ReviewedDayLine&) const = default;
};

inline size_t qHash(const ReviewedDayLine& line, size_t seed = 0) {
    seed = qHashOptional(line.clientID, seed);
    seed = qHashOptional(line.projectID, seed);
    seed = qHashOptional(line.clientName, seed);
    seed = qHashOptional(line.projectName, seed);
    seed =
        qHashMulti(seed, line.billedSeconds, line.trackedSeconds, line.isBillable, line.isReviewed);
    return qHashOptional(line.amount, seed);
}

} // namespace marrowby
