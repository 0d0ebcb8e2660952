#include "platform/linux/system/DesktopSession.h"

#include <gtest/gtest.h>

using namespace marrowby;

namespace {

struct SessionCase {
    const char* sessionType;
    const char* waylandDisplay;
    const char* currentDesktop;
    DesktopSessionKind kind;
    const char* desktopName;
};

class DesktopSessionDetection : public ::testing::TestWithParam<SessionCase> {};

} // namespace

TEST_P(DesktopSessionDetection, TheEnvironmentChoosesTheSourceFamily) {
    const SessionCase& c = GetParam();
    QProcessEnvironment environment;
    if (c.sessionType)
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QString::fromUtf8(c.sessionType));
    if (c.waylandDisplay)
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromUtf8(c.waylandDisplay));
    if (c.currentDesktop)
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"),
                           QString::fromUtf8(c.currentDesktop));
    const DesktopSession session = detectDesktopSession(environment);
    EXPECT_EQ(session.kind, c.kind);
    EXPECT_EQ(session.desktopName, QString::fromUtf8(c.desktopName));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DesktopSessionDetection,
    ::testing::Values(
        // X11 keeps X11, even with a nested Wayland display or a Wayland desktop's name.
        SessionCase{"x11", nullptr, "GNOME", DesktopSessionKind::x11, ""},
        SessionCase{"x11", "wayland-1", "sway", DesktopSessionKind::x11, ""},
        SessionCase{nullptr, nullptr, "KDE", DesktopSessionKind::x11, ""},
        SessionCase{"tty", nullptr, nullptr, DesktopSessionKind::x11, ""},
        // Wayland, by session type or display, then by the desktop's names.
        SessionCase{"wayland", "wayland-0", "ubuntu:GNOME", DesktopSessionKind::gnome, "GNOME"},
        SessionCase{"wayland", nullptr, "KDE", DesktopSessionKind::kde, "KDE Plasma"},
        SessionCase{nullptr, "wayland-1", "sway", DesktopSessionKind::wlroots, "sway"},
        SessionCase{"Wayland", "wayland-1", "Hyprland", DesktopSessionKind::wlroots, "Hyprland"},
        SessionCase{"wayland", "wayland-0", "labwc:wlroots", DesktopSessionKind::wlroots, "labwc"},
        SessionCase{"wayland", "wayland-0", "Weston", DesktopSessionKind::otherWayland, "Weston"},
        SessionCase{"wayland", "wayland-0", nullptr, DesktopSessionKind::otherWayland, ""}));
