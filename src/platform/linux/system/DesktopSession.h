#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace marrowby {

// Which kind of graphical session Marrowby runs in, as far as choosing capture's sources needs.
enum class DesktopSessionKind {
    x11,
    // A Wayland compositor built on wlroots (sway, Hyprland, labwc, river, Wayfire).
    wlroots,
    // KDE Plasma's KWin on Wayland.
    kde,
    // GNOME Shell (Mutter) on Wayland.
    gnome,
    // Another Wayland compositor, or one that does not name itself: its globals decide.
    otherWayland,
};

struct DesktopSession {
    DesktopSessionKind kind = DesktopSessionKind::x11;
    // The name the desktop gives itself, for the user ("sway", "KDE Plasma"); may be empty.
    QString desktopName;

    bool operator==(const DesktopSession&) const = default;
};

// Reads XDG_SESSION_TYPE, WAYLAND_DISPLAY and XDG_CURRENT_DESKTOP. A session that says it is
// X11, or names neither Wayland nor a Wayland display, is X11, whatever else is set.
DesktopSession detectDesktopSession(const QProcessEnvironment& environment);

} // namespace marrowby
