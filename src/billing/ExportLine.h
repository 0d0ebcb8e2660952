#pragma once

#include "billing/RoundingPolicy.h"
#include "domain/Decimal.h"
#include "domain/Instant.h"

#include <QString>
#include <optional>

namespace marrowby {

// One exported line of reviewed work, priced and rounded. Names are those at export time.
struct ExportLine {
    QString dayID; // the day's stored key
    Instant dayStart;
    QString timeZoneIdentifier; // every date and time of the line is shown in it
    Instant start;
    Instant end;
    QString clientName;
    QString projectName;
    std::optional<QString> description;
    Decimal actualSeconds; // whole seconds
    Decimal billedSeconds; // after the rounding policy
    bool isBillable = false;
    std::optional<Decimal> hourlyRate;
    std::optional<Decimal> amount;
    std::optional<QString> currencyCode; // present when the line has a rate
    RoundingPolicy rounding = RoundingPolicy::exact;

    bool operator==(const ExportLine&) const = default;
};

inline size_t qHash(const ExportLine& l, size_t seed = 0) {
    seed = qHashMulti(seed, l.dayID, l.dayStart, l.timeZoneIdentifier, l.start, l.end, l.clientName,
                      l.projectName);
    seed = qHashOptional(l.description, seed);
    seed = qHashMulti(seed, l.actualSeconds, l.billedSeconds, l.isBillable);
    seed = qHashOptional(l.hourlyRate, seed);
    seed = qHashOptional(l.amount, seed);
    seed = qHashOptional(l.currencyCode, seed);
    return qHash(l.rounding, seed);
}

} // namespace marrowby
