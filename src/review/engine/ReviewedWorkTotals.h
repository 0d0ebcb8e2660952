#pragma once

#include "domain/Decimal.h"
#include "domain/RawEnum.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace marrowby {

// The totals of a set of day lines.
struct ReviewedWorkTotals {
    Decimal billedSeconds;  // every line's, reviewed or not
    Decimal trackedSeconds; // every line's, reviewed or not
    // Present only with a currency, at least one billable reviewed line and every such line
    // priced.
    std::optional<Decimal> amount;
    // The sum of the amounts that are known; absent when no line has one.
    std::optional<Decimal> knownAmount;
    int unpricedBillableCount = 0; // billable reviewed lines without an amount
    QStringList accountNames;      // client and project names, distinct, in first-seen order
    int lineCount = 0;

    bool operator==(const ReviewedWorkTotals&) const = default;
};

inline size_t qHash(const ReviewedWorkTotals& totals, size_t seed = 0) {
    seed = qHashMulti(seed, totals.billedSeconds, totals.trackedSeconds);
    seed = qHashOptional(totals.amount, seed);
    seed = qHashOptional(totals.knownAmount, seed);
    return qHashMulti(seed, totals.unpricedBillableCount, totals.accountNames, totals.lineCount);
}

} // namespace marrowby
