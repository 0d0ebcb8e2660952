#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// The state of the browser-context setting shown in the settings and the menu bar.
enum class BrowserContextState { off, active, needsPermission, denied, unavailable };
MARROWBY_RAW_TEXTS(BrowserContextState, "off", "active", "needsPermission", "denied", "unavailable")

} // namespace marrowby
