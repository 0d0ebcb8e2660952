#pragma once

#include "capture/AutomationConsent.h"
#include "domain/RawEnum.h"

#include <QList>

namespace marrowby {

// The state of the browser-context setting shown in the settings and the menu bar.
enum class BrowserContextState { off, active, needsPermission, denied, unavailable };
MARROWBY_RAW_TEXTS(BrowserContextState, "off", "active", "needsPermission", "denied", "unavailable")

// The state for the setting `enabled`, whether a browser-domain reader exists, and the consent
// answers of the supported browsers (asked without prompting).
inline BrowserContextState browserContextState(bool enabled, bool hasReader,
                                               const QList<AutomationConsent>& answers) {
    if (!enabled)
        return BrowserContextState::off;
    if (!hasReader)
        return BrowserContextState::unavailable;
    if (answers.contains(AutomationConsent::granted))
        return BrowserContextState::active;
    if (answers.contains(AutomationConsent::denied))
        return BrowserContextState::denied;
    return BrowserContextState::needsPermission;
}

// Whether any supported browser was running when the answers were had. It tells apart what
// `needsPermission` alone does not: a desktop with no supported browser open, where the step
// left is to open one, from one where a running browser still waits for accessibility.
inline bool anyBrowserRunning(const QList<AutomationConsent>& answers) {
    for (AutomationConsent answer : answers) {
        if (answer != AutomationConsent::browserNotRunning)
            return true;
    }
    return false;
}

} // namespace marrowby
