#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// The answer of a check whether this application may automate a browser.
enum class AutomationConsent { granted, denied, needsConsent, browserNotRunning };
MARROWBY_RAW_TEXTS(AutomationConsent, "granted", "denied", "needsConsent", "browserNotRunning")

} // namespace marrowby
