#pragma once

#include "billing/BillingCurrency.h"
#include "billing/RoundingPolicy.h"

#include <optional>

namespace marrowby {

// The application-wide billing settings.
struct BillingSettings {
    // The currency of every amount; without one, amounts cannot be computed.
    std::optional<BillingCurrency> currency;
    // The rounding used when neither the project nor its client sets one.
    std::optional<RoundingPolicy> defaultRounding;

    bool operator==(const BillingSettings&) const = default;
};

inline size_t qHash(const BillingSettings& settings, size_t seed = 0) {
    return qHashOptional(settings.defaultRounding, qHashOptional(settings.currency, seed));
}

} // namespace marrowby
