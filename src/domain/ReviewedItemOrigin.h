#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// Where a reviewed item came from: observed segments (with source slices) or the user's hand.
enum class ReviewedItemOrigin { observedReviewed, manual };
MARROWBY_RAW_TEXTS(ReviewedItemOrigin, "observed-reviewed", "manual")

} // namespace marrowby
