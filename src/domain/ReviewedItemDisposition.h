#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// Whether a reviewed item counts as work. An ignored item keeps its assignment and
// description, so restoring it brings them back.
enum class ReviewedItemDisposition { included, ignored };
MARROWBY_RAW_TEXTS(ReviewedItemDisposition, "included", "ignored")

} // namespace marrowby
