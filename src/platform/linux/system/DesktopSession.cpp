#include "platform/linux/system/DesktopSession.h"

#include <QStringList>

namespace marrowby {

namespace {

// The compositors known to offer the wlroots window list, by the names they put in
// XDG_CURRENT_DESKTOP (compared case-insensitively).
bool isWlrootsDesktop(const QString& name) {
    static const QStringList names{QStringLiteral("sway"),    QStringLiteral("hyprland"),
                                   QStringLiteral("labwc"),   QStringLiteral("river"),
                                   QStringLiteral("wayfire"), QStringLiteral("wlroots")};
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

DesktopSession detectDesktopSession(const QProcessEnvironment& environment) {
    const QString type = environment.value(QStringLiteral("XDG_SESSION_TYPE")).trimmed();
    const bool hasWaylandDisplay =
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).trimmed().isEmpty();
    if (type.compare(QStringLiteral("x11"), Qt::CaseInsensitive) == 0)
        return {DesktopSessionKind::x11, {}};
    if (!hasWaylandDisplay && type.compare(QStringLiteral("wayland"), Qt::CaseInsensitive) != 0)
        return {DesktopSessionKind::x11, {}};

    // XDG_CURRENT_DESKTOP is a colon-separated list, most specific first ("ubuntu:GNOME").
    const QStringList desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
    const QString firstName = desktops.isEmpty() ? QString() : desktops.first().trimmed();
    for (const QString& entry : desktops) {
        const QString name = entry.trimmed();
        if (name.compare(QStringLiteral("KDE"), Qt::CaseInsensitive) == 0)
            return {DesktopSessionKind::kde, QStringLiteral("KDE Plasma")};
        if (name.compare(QStringLiteral("GNOME"), Qt::CaseInsensitive) == 0)
            return {DesktopSessionKind::gnome, QStringLiteral("GNOME")};
        if (isWlrootsDesktop(name))
            return {DesktopSessionKind::wlroots, name};
    }
    return {DesktopSessionKind::otherWayland, firstName};
}

} // namespace marrowby
