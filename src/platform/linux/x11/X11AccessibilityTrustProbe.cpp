#include "platform/linux/x11/X11AccessibilityTrustProbe.h"

#include "platform/linux/x11/X11Connection.h"

namespace marrowby {

X11AccessibilityTrustProbe::X11AccessibilityTrustProbe(QString displayName)
    : m_displayName(std::move(displayName)) {}

bool X11AccessibilityTrustProbe::isTrusted() {
    // A fresh connection each time: the display may appear or go away between checks.
    const QDeadlineTimer deadline(1000);
    const auto connection = X11Connection::open(m_displayName, deadline);
    if (!connection)
        return false;
    const auto supported = connection->supportsActiveWindow(deadline);
    return supported.ok() && supported.value;
}

bool X11AccessibilityTrustProbe::promptForTrust() {
    return isTrusted();
}

} // namespace marrowby
