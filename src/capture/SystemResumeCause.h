#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// Why activity may start again.
enum class SystemResumeCause { systemWake, sessionActive };
MARROWBY_RAW_TEXTS(SystemResumeCause, "systemWake", "sessionActive")

} // namespace marrowby
