#include "platform/linux/SessionCaptureSources.h"

#include "domain/Loggers.h"
#include "platform/linux/gnome/GnomeShellWindowSource.h"
#include "platform/linux/kde/KWinScriptWindowSource.h"
#include "platform/linux/wayland/ActiveWindowTracker.h"
#include "platform/linux/wayland/WaylandProviders.h"
#include "platform/linux/x11/X11AccessibilityTrustProbe.h"
#include "platform/linux/x11/X11FrontmostProvider.h"
#include "platform/linux/x11/X11IdleProvider.h"
#include "platform/linux/x11/X11WindowTitleReader.h"

namespace marrowby {

namespace {

// How long start-up waits for the first answer of the desktop's own window source (GNOME
// Shell's extension, the Wayland compositor's globals), and capture's first look at the front
// window for the first list of windows: a desktop that is slow or silent holds up the launch
// and the first look no longer than this.
constexpr qint64 kFirstAnswerDeadlineMilliseconds = 2000;

SessionCaptureSources x11Sources(std::shared_ptr<const DesktopEntryResolver> resolver,
                                 std::shared_ptr<const TimeSource> timeSource,
                                 WindowTitleSource source) {
    // The title read for an activation comes from the provider's own read of the window.
    auto record = std::make_shared<X11ActiveWindowRecord>();
    auto titles = std::make_shared<X11WindowTitleReader>(resolver, QString(), record);
    auto frontWindow = [record]() -> std::optional<std::uint64_t> {
        return record->activeWindow();
    };
    return {std::make_shared<X11FrontmostProvider>(std::move(resolver), std::move(timeSource),
                                                   QString(), record),
            std::move(titles),
            std::make_shared<X11IdleProvider>(),
            std::make_shared<X11AccessibilityTrustProbe>(),
            std::move(source),
            nullptr,
            {},
            std::move(frontWindow)};
}

SessionCaptureSources windowSources(const DesktopSession& session,
                                    std::shared_ptr<const DesktopEntryResolver> resolver,
                                    std::shared_ptr<const TimeSource> timeSource) {
    if (session.kind == DesktopSessionKind::x11)
        return x11Sources(std::move(resolver), std::move(timeSource), {});

    auto tracker = std::make_shared<ActiveWindowTracker>();
    if (session.kind == DesktopSessionKind::kde) {
        // KWin reports windows through our script; the compositor connection serves idleness.
        auto source =
            std::make_shared<KWinScriptWindowSource>(tracker, QDBusConnection::sessionBus());
        source->ensureLoaded();
        auto titles = std::make_shared<TrackedWindowTitleReader>(tracker, resolver);
        return {std::make_shared<TrackedFrontmostProvider>(tracker, std::move(resolver),
                                                           std::move(timeSource)),
                std::move(titles),
                std::make_shared<WaylandIdleProvider>(std::make_shared<WaylandDesktopConnection>()),
                std::make_shared<KWinAccessibilityTrustProbe>(source),
                {WindowTitleSourceKind::kwin, session.desktopName},
                nullptr,
                {},
                {}};
    }
    if (session.kind == DesktopSessionKind::gnome) {
        // GNOME Shell reports windows through the extension Marrowby ships; Mutter's idle
        // monitor serves idleness.
        auto source =
            std::make_shared<GnomeShellWindowSource>(tracker, QDBusConnection::sessionBus());
        const bool running = source->refresh(QDeadlineTimer(kFirstAnswerDeadlineMilliseconds));
        qCInfo(captureLog(), running ? "GNOME Shell runs the Marrowby extension; windows come "
                                       "from GNOME Shell"
                                     : "GNOME Shell does not run the Marrowby extension; window "
                                       "titles are not read until it does");
        auto waitForFirstAnswer = [weak = std::weak_ptr(source)] {
            if (const auto alive = weak.lock())
                alive->refresh(QDeadlineTimer(kFirstAnswerDeadlineMilliseconds));
        };
        auto titles = std::make_shared<TrackedWindowTitleReader>(tracker, resolver);
        return {std::make_shared<TrackedFrontmostProvider>(tracker, std::move(resolver),
                                                           std::move(timeSource),
                                                           std::move(waitForFirstAnswer)),
                std::move(titles),
                std::make_shared<MutterIdleProvider>(QDBusConnection::sessionBus()),
                std::make_shared<GnomeShellAccessibilityTrustProbe>(source),
                {WindowTitleSourceKind::gnomeShell, session.desktopName},
                std::make_shared<GnomeShellExtensionInstaller>(source),
                {},
                {}};
    }
    auto connection = std::make_shared<WaylandDesktopConnection>(tracker);
    // A compositor that does not name itself is a wlroots one when it offers the window list.
    bool wlroots = session.kind == DesktopSessionKind::wlroots;
    std::optional<WaylandDesktopConnection::Globals> globals;
    if (session.kind == DesktopSessionKind::otherWayland) {
        globals = connection->globals(QDeadlineTimer(kFirstAnswerDeadlineMilliseconds));
        wlroots = globals && globals->toplevelManager;
    }
    if (wlroots) {
        qCInfo(captureLog(),
               "Wayland session (%s): windows come from the compositor's "
               "toplevel list",
               qUtf8Printable(session.desktopName));
        // The first answer describes every open window; capture's first look waits for it.
        auto waitForFirstAnswer = [connection] {
            connection->globals(QDeadlineTimer(kFirstAnswerDeadlineMilliseconds));
        };
        auto titles = std::make_shared<TrackedWindowTitleReader>(tracker, resolver);
        return {std::make_shared<TrackedFrontmostProvider>(tracker, std::move(resolver),
                                                           std::move(timeSource),
                                                           std::move(waitForFirstAnswer)),
                std::move(titles),
                std::make_shared<WaylandIdleProvider>(connection),
                std::make_shared<WlrootsAccessibilityTrustProbe>(connection),
                {WindowTitleSourceKind::wlroots, session.desktopName},
                nullptr,
                {},
                {}};
    }

    qCInfo(captureLog(),
           "Wayland session (%s) without a window source; only XWayland "
           "applications are observed",
           qUtf8Printable(session.desktopName));
    SessionCaptureSources sources =
        x11Sources(std::move(resolver), std::move(timeSource),
                   {WindowTitleSourceKind::xwaylandOnly, session.desktopName});
    // The X server of XWayland sees only input to its own windows; the compositor sees all.
    if (globals && globals->idleNotifier)
        sources.idle = std::make_shared<WaylandIdleProvider>(connection);
    return sources;
}

} // namespace

SessionCaptureSources
makeSessionCaptureSources(const DesktopSession& session,
                          std::shared_ptr<const DesktopEntryResolver> resolver,
                          std::shared_ptr<const TimeSource> timeSource) {
    SessionCaptureSources sources =
        windowSources(session, std::move(resolver), std::move(timeSource));
    // On a connection of its own, apart from capture's idle readings.
    auto displayPower = std::make_shared<X11IdleProvider>();
    sources.isDisplayAsleep = [displayPower] { return displayPower->isDisplayAsleep(); };
    return sources;
}

} // namespace marrowby
