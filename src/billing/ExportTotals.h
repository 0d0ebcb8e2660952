#pragma once

#include "domain/Decimal.h"
#include "domain/RawEnum.h"

#include <QString>
#include <optional>

namespace marrowby {

// The totals of a list of export lines.
struct ExportTotals {
    Decimal actualSeconds;
    Decimal billedSeconds;
    Decimal billableBilledSeconds;
    Decimal nonBillableBilledSeconds;
    // Present only when every billable line has an amount in one known currency.
    std::optional<Decimal> amount;
    std::optional<Decimal> knownAmount; // the sum of the amounts that are known
    std::optional<QString> currencyCode;
    qint64 unpricedLineCount = 0; // billable lines without an amount

    bool operator==(const ExportTotals&) const = default;
};

inline size_t qHash(const ExportTotals& t, size_t seed = 0) {
    seed = qHashMulti(seed, t.actualSeconds, t.billedSeconds, t.billableBilledSeconds,
                      t.nonBillableBilledSeconds);
    seed = qHashOptional(t.amount, seed);
    seed = qHashOptional(t.knownAmount, seed);
    seed = qHashOptional(t.currencyCode, seed);
    return qHash(t.unpricedLineCount, seed);
}

} // namespace marrowby
