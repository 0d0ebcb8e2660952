#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// One output row per export line, or one per group of alike lines. The preferences keep a
// default mode as its raw text.
enum class ExportMode { detailed, summarized };
MARROWBY_RAW_TEXTS(ExportMode, "detailed", "summarized")

} // namespace marrowby
