#pragma once

#include "capture/AccessibilityTrustProbing.h"
#include "capture/IdleStateProviding.h"
#include "platform/linux/wayland/WaylandDesktopConnection.h"

#include <memory>

namespace marrowby {

// Window access on a wlroots compositor: granted while it shares its toplevel list with us.
// There is nothing to prompt for.
class WlrootsAccessibilityTrustProbe final : public AccessibilityTrustProbing {
public:
    explicit WlrootsAccessibilityTrustProbe(std::shared_ptr<WaylandDesktopConnection> connection);

    bool isTrusted() override;
    bool promptForTrust() override;

private:
    const std::shared_ptr<WaylandDesktopConnection> m_connection;
};

// Idleness as the Wayland compositor reports it, and awake time from CLOCK_MONOTONIC. Without
// an idle protocol the user counts as active, so no idle time is ever invented.
class WaylandIdleProvider final : public IdleStateProviding {
public:
    explicit WaylandIdleProvider(std::shared_ptr<WaylandDesktopConnection> connection);

    double secondsSinceLastInput() override;
    double awakeSeconds() override;

private:
    const std::shared_ptr<WaylandDesktopConnection> m_connection;
};

} // namespace marrowby
