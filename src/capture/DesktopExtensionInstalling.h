#pragma once

#include <QString>

namespace marrowby {

// Where the desktop extension that shares window titles stands, on a desktop that needs one.
enum class DesktopExtensionState {
    // Not in the user's extensions folder.
    notInstalled,
    // Installed, but the desktop does not run it (not turned on yet, or the desktop has not
    // loaded it since it was installed).
    installed,
    // Running: window titles come through it.
    running,
};

// The extension Marrowby ships for a desktop that shares window titles only through one
// (GNOME Shell). Installing copies it into the user's own extensions folder; turning it on is
// the desktop's question to the user, never Marrowby's.
class DesktopExtensionInstalling {
public:
    virtual ~DesktopExtensionInstalling() = default;

    // May ask the desktop over the session bus, waiting at most about a second.
    virtual DesktopExtensionState state() = 0;
    // Empty when the extension was installed; otherwise the sentence that says why not.
    virtual QString install() = 0;
};

} // namespace marrowby
