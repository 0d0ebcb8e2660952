#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ProjectBillingOverrides.h"
#include "billing/RoundingPolicy.h"
#include "domain/AttributionAssignment.h"
#include "domain/Decimal.h"

#include <QHash>
#include <QUuid>
#include <optional>

namespace marrowby {

// How tracked time becomes billed time and money. Day readings and export documents both price
// work with these functions, so a day shows the same billed time and amount wherever it is read.

// Tracked seconds of an interval of `seconds`: rounded to whole seconds, halves away from zero;
// 0 for an empty or negative interval. The interval is the only double in the computation; it
// becomes a decimal once it is whole.
Decimal trackedSecondsOf(double seconds);

// Billed seconds of one piece of work: the tracked seconds in whole units of the policy, to the
// nearest unit (halves away from zero) or up to the next one. Applied to each piece on its own,
// never to sums; 0 when nothing was tracked.
Decimal billedSecondsOf(const Decimal& trackedSeconds, RoundingPolicy policy);

// The rate and rounding that price one assignment.
struct ResolvedBilling {
    std::optional<Decimal> hourlyRate;
    RoundingPolicy rounding = RoundingPolicy::exact;

    bool operator==(const ResolvedBilling&) const = default;
};

// The project's rate when it sets one, else its client's; the first rounding set by the
// project, the client or the settings, else exact. Rate and rounding fall back independently,
// and a rate of zero is a rate.
ResolvedBilling resolvedBilling(const AttributionAssignment& assignment,
                                const QHash<QUuid, ClientBillingDefaults>& clientBilling,
                                const QHash<QUuid, ProjectBillingOverrides>& projectBilling,
                                const BillingSettings& settings);

// rate × (billed ÷ 3600), the division first: the order fixes the 38-digit rounding of the
// result. 0 when nothing is billed. Not rounded to currency units.
Decimal billedAmount(const Decimal& hourlyRate, const Decimal& billedSeconds);

} // namespace marrowby
