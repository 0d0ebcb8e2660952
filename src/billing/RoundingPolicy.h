#pragma once

#include "domain/RawEnum.h"

#include <QString>

namespace marrowby {

// How tracked time becomes billed time. The raw texts are stored and exported, so they bind
// stored data and never change.
enum class RoundingPolicy {
    exact,
    nearestSixMinutes,
    upToNextSixMinutes,
    nearestFifteenMinutes,
    upToNextFifteenMinutes,
};
MARROWBY_RAW_TEXTS(RoundingPolicy, "exact", "nearest-6m", "up-to-next-6m", "nearest-15m",
                   "up-to-next-15m")

// The label of the rounding pickers and of the copied summary's rounding line.
QString displayName(RoundingPolicy policy);

} // namespace marrowby
