#pragma once

#include "capture/IdleStateProviding.h"
#include "platform/linux/x11/X11Connection.h"

#include <memory>
#include <mutex>

namespace marrowby {

// Idle time from the X screensaver extension (milliseconds since the last user input in the
// session) and awake time from CLOCK_MONOTONIC, which stands still while the computer is
// suspended. Without a display or the extension the user counts as active (0 s idle), so no
// idle time is ever invented.
class X11IdleProvider final : public IdleStateProviding {
public:
    explicit X11IdleProvider(QString displayName = {});
    ~X11IdleProvider() override;

    double secondsSinceLastInput() override;
    double awakeSeconds() override;

    // Whether the display is powered down by DPMS (standby, suspend or off). False when DPMS
    // is unavailable or disabled.
    bool isDisplayAsleep();

private:
    X11Connection* connection();

    const QString m_displayName;
    std::mutex m_mutex;
    std::unique_ptr<X11Connection> m_connection;
};

} // namespace marrowby
