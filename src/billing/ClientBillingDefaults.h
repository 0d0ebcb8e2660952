#pragma once

#include "billing/RoundingPolicy.h"
#include "domain/Decimal.h"

#include <optional>

namespace marrowby {

// One client's billing defaults. Rates compare as numbers, so 87.5 equals 87.50; a rate of 0
// is a rate and differs from no rate.
struct ClientBillingDefaults {
    // The hourly rate in the billing currency.
    std::optional<Decimal> hourlyRate;
    std::optional<RoundingPolicy> rounding;

    bool operator==(const ClientBillingDefaults&) const = default;
};

// A presence flag and the rate, then a presence flag and the rounding's raw text.
inline size_t qHash(const ClientBillingDefaults& defaults, size_t seed = 0) {
    return qHashOptional(defaults.rounding, qHashOptional(defaults.hourlyRate, seed));
}

} // namespace marrowby
