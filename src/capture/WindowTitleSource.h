#pragma once

#include "capture/DesktopExtensionInstalling.h"

#include <QString>

#include <optional>

namespace marrowby {

// Where this desktop's frontmost window and its title come from. Only the accessibility pages
// look at it, to tell the user what Marrowby can see here; capture itself never does.
enum class WindowTitleSourceKind {
    // The X server's active window (EWMH).
    x11,
    // A wlroots compositor's toplevel list (sway, Hyprland, labwc, river, Wayfire).
    wlroots,
    // KWin, through the small script Marrowby loads into it.
    kwin,
    // GNOME Shell, through the extension Marrowby ships.
    gnomeShell,
    // A Wayland desktop that shares no window list: only applications running through
    // XWayland can be seen.
    xwaylandOnly,
};

struct WindowTitleSource {
    WindowTitleSourceKind kind = WindowTitleSourceKind::x11;
    // The desktop's own name ("sway", "KDE Plasma"); empty when it does not say.
    QString desktopName;

    bool operator==(const WindowTitleSource&) const = default;
};

// One sentence for the accessibility pages: where window titles come from on this desktop, or,
// without access, why they cannot be read here and what the user can do. `extension` is where
// the desktop's extension stands, on a desktop that needs one.
QString windowTitleSourceText(const WindowTitleSource& source, bool accessGranted,
                              std::optional<DesktopExtensionState> extension = std::nullopt);

// Whether the accessibility pages offer to install the desktop's extension: only on a desktop
// that needs one, and only while it is not installed.
bool offersExtensionInstall(const WindowTitleSource& source,
                            std::optional<DesktopExtensionState> extension);
inline const QString kInstallExtension = QStringLiteral("Install Extension");

} // namespace marrowby
