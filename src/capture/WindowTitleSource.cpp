/*
 * Builds the one sentence the accessibility pages show about window titles. The sentence is chosen
 * by the kind of title source and by whether access was granted; for GNOME Shell it also depends
 * on the state of the extension. A separate predicate decides whether to offer installing that
 * extension.
 */
#include "capture/WindowTitleSource.h"

namespace marrowby {

QString windowTitleSourceText(const WindowTitleSource& source, bool accessGranted,
                              std::optional<DesktopExtensionState> extension) {
    // The desktop name fills the %1 placeholders. An empty name becomes "This desktop", which fits
    // because %1 begins each sentence that uses it.
    const QString desktop =
        source.desktopName.isEmpty() ? QStringLiteral("This desktop") : source.desktopName;
    switch (source.kind) {
    case WindowTitleSourceKind::x11:
        return accessGranted
                   ? QStringLiteral("Window titles are read from X11.")
                   : QStringLiteral("Window titles are read from X11, and no X11 display with a "
                                    "window manager that names the active window answers.");
    case WindowTitleSourceKind::wlroots:
        return accessGranted
                   ? QStringLiteral("Window titles come from %1's window list.").arg(desktop)
                   : QStringLiteral("%1 does not share its window list (wlr foreign toplevel "
                                    "management), so window titles cannot be read here.")
                         .arg(desktop);
    case WindowTitleSourceKind::kwin:
        return accessGranted
                   ? QStringLiteral("Window titles come from KWin, through a small script "
                                    "Marrowby loads into it.")
                   : QStringLiteral("KWin did not run Marrowby's window script, so window titles "
                                    "cannot be read here. Check that KWin is running and allows "
                                    "scripts, then check again.");
    case WindowTitleSourceKind::gnomeShell:
        // A running extension counts as access even when accessGranted is false, so the sentence
        // saying titles are available appears as soon as the shell runs the extension.
        if (accessGranted || extension == DesktopExtensionState::running)
            return QStringLiteral("Window titles come from the Marrowby GNOME Shell extension.");
        // Installed but not running asks the user to turn it on. Not installed, or an unknown
        // state (nullopt), falls through to the install instructions.
        if (extension == DesktopExtensionState::installed)
            return QStringLiteral("The Marrowby extension is installed but GNOME Shell does not "
                                  "run it yet. Turn it on in Extensions (GNOME lists it after you "
                                  "log out and back in), then check again.");
        return QStringLiteral("GNOME Shell shares window titles only through the Marrowby "
                              "extension. Install it, turn it on in Extensions, then check "
                              "again.");
    case WindowTitleSourceKind::xwaylandOnly:
        // Even with access granted, this kind states a limit, because only applications running
        // through XWayland are seen.
        return accessGranted
                   ? QStringLiteral("%1 does not tell applications which window is in front, so "
                                    "only applications running through XWayland are seen.")
                         .arg(desktop)
                   : QStringLiteral("%1 does not tell applications which window is in front, so "
                                    "window titles cannot be read here.")
                         .arg(desktop);
    }
    // Reached only for a value outside the named kinds; the caller then gets an empty string.
    return {};
}

bool offersExtensionInstall(const WindowTitleSource& source,
                            std::optional<DesktopExtensionState> extension) {
    // A nullopt state never offers installation; only an explicit notInstalled on GNOME Shell
    // does.
    return source.kind == WindowTitleSourceKind::gnomeShell &&
           extension == DesktopExtensionState::notInstalled;
}

} // namespace marrowby
