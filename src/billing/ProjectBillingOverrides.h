#pragma once

#include "billing/RoundingPolicy.h"
#include "domain/Decimal.h"

#include <optional>

namespace marrowby {

// One project's overrides of its client's billing defaults: each present field is used
// instead of the client's. Equality and hashing follow `ClientBillingDefaults`.
struct ProjectBillingOverrides {
    std::optional<Decimal> hourlyRate;
    std::optional<RoundingPolicy> rounding;

    bool operator==(const ProjectBillingOverrides&) const = default;
};

inline size_t qHash(const ProjectBillingOverrides& overrides, size_t seed = 0) {
    return qHashOptional(overrides.rounding, qHashOptional(overrides.hourlyRate, seed));
}

} // namespace marrowby
