#pragma once

#include "capture/AccessibilityTrustProbing.h"
#include "capture/DesktopExtensionInstalling.h"
#include "capture/FocusedWindowProviding.h"
#include "capture/FrontmostApplicationProviding.h"
#include "capture/IdleStateProviding.h"
#include "capture/WindowTitleSource.h"
#include "domain/LocalDay.h"
#include "platform/linux/system/DesktopEntryResolver.h"
#include "platform/linux/system/DesktopSession.h"

#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

// The sources of one desktop session that decide what capture sees: which application is in
// front, its window title, idleness and whether titles can be read at all. Built once per
// process; one family per kind of session, so a window is only ever seen through one of them
// (an XWayland window on a Wayland desktop comes through the Wayland source, never also
// through X11).
struct SessionCaptureSources {
    std::shared_ptr<FrontmostApplicationProviding> frontmost;
    std::shared_ptr<FocusedWindowProviding> focusedWindow;
    std::shared_ptr<IdleStateProviding> idle;
    std::shared_ptr<AccessibilityTrustProbing> trustProbe;
    WindowTitleSource source;
    // The extension this desktop needs for window titles; null where it needs none.
    std::shared_ptr<DesktopExtensionInstalling> extension;
    // Whether the display is powered down (DPMS through the X server, XWayland's on a Wayland
    // desktop); false where that cannot be told. Not capture's: the hidden-tray-icon notice
    // waits while nobody can see the screen.
    std::function<bool()> isDisplayAsleep;
    // The window in front as the frontmost source last saw it, from memory (no call to the
    // display server): the browser reader reads a page it already found again while this stays
    // the same. Empty where the source does not know it.
    std::function<std::optional<std::uint64_t>()> frontWindow;
};

// An X11 session keeps the xcb sources. Wayland sessions use the compositor's own source where
// Marrowby has one, and otherwise the xcb sources through XWayland. Every session asks the X
// server whether the display sleeps.
SessionCaptureSources
makeSessionCaptureSources(const DesktopSession& session,
                          std::shared_ptr<const DesktopEntryResolver> resolver,
                          std::shared_ptr<const TimeSource> timeSource);

} // namespace marrowby
