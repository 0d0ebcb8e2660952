#pragma once

#include "capture/AccessibilityTrustProbing.h"

#include <QString>

namespace marrowby {

// Window access on the X11 desktop: granted when an X server is reachable whose window manager
// publishes the active window (EWMH _NET_ACTIVE_WINDOW); not granted otherwise, as in a pure
// Wayland session. There is no system prompt, so asking shows nothing and checks the same way.
class X11AccessibilityTrustProbe final : public AccessibilityTrustProbing {
public:
    explicit X11AccessibilityTrustProbe(QString displayName = {});

    bool isTrusted() override;
    bool promptForTrust() override;

private:
    const QString m_displayName;
};

} // namespace marrowby
