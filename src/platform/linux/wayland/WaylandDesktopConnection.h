#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include "platform/linux/wayland/ActiveWindowTracker.h"

#include <memory>
#include <optional>

namespace marrowby {

// Marrowby's own client connection to the Wayland compositor. It asks the compositor for its
// list of toplevel windows (zwlr_foreign_toplevel_manager_v1: app id, title and which one is
// activated) and for idle notifications (ext_idle_notifier_v1, else KWin's org_kde_kwin_idle,
// which sway 1.7 and KWin offer), and keeps what it learns for cheap reads from any thread.
//
// The connection lives on its own thread, whose event loop wakes on the Wayland socket; nothing
// there waits with a deadline, and no reader ever waits for the compositor except `globals`,
// which waits for the first answer at most until its deadline. Without a compositor, or when
// it goes away, the reads say so and nothing fails.
class WaylandDesktopConnection {
public:
    // What the compositor offers that Marrowby uses.
    struct Globals {
        bool toplevelManager = false;
        bool idleNotifier = false;
    };

    // `socketName` empty: $WAYLAND_DISPLAY (or the default socket). `idleTimeout` is how long
    // without input the compositor waits before it tells us the user is idle; idleness shorter
    // than it reads as none.
    // The activated toplevel goes to `tracker` (when given) as an ActiveWindow whose hints carry
    // the app id. The protocol names no process, so windows stand in for theirs by application:
    // every window with one app id carries the same negative number, and no two app ids share
    // one.
    explicit WaylandDesktopConnection(std::shared_ptr<ActiveWindowTracker> tracker = {},
                                      QString socketName = {}, double idleTimeout = 5.0);
    ~WaylandDesktopConnection();
    WaylandDesktopConnection(const WaylandDesktopConnection&) = delete;
    WaylandDesktopConnection& operator=(const WaylandDesktopConnection&) = delete;

    // What the compositor offers, once it has answered; nothing when there is no compositor,
    // it went away, or it did not answer before `deadline`.
    std::optional<Globals> globals(QDeadlineTimer deadline) const;
    bool isConnected() const;

    // Seconds since the user's last input as far as the compositor tells: 0 until it reports
    // idleness (and always without an idle protocol).
    double secondsSinceLastInput() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    QThread m_thread;
};

} // namespace marrowby
