#pragma once

#include "billing/RoundingPolicy.h"
#include "domain/Decimal.h"
#include "domain/Instant.h"

#include <QString>
#include <optional>

namespace marrowby {

// One summarized row: the lines of one day with the same client, project, billable state,
// currency, rate and rounding.
struct ExportSummaryRow {
    QString dayID;
    Instant dayStart;
    QString clientName;
    QString projectName;
    bool isBillable = false;
    std::optional<QString> currencyCode;
    std::optional<Decimal> hourlyRate;
    RoundingPolicy rounding = RoundingPolicy::exact;
    Decimal actualSeconds;
    Decimal billedSeconds;
    std::optional<Decimal> amount;
    qint64 lineCount = 0;

    bool operator==(const ExportSummaryRow&) const = default;
};

inline size_t qHash(const ExportSummaryRow& r, size_t seed = 0) {
    seed = qHashMulti(seed, r.dayID, r.dayStart, r.clientName, r.projectName, r.isBillable);
    seed = qHashOptional(r.currencyCode, seed);
    seed = qHashOptional(r.hourlyRate, seed);
    seed = qHashMulti(seed, r.rounding, r.actualSeconds, r.billedSeconds);
    seed = qHashOptional(r.amount, seed);
    return qHash(r.lineCount, seed);
}

} // namespace marrowby
