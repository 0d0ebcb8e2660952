#pragma once

#include "capture/AccessibilityTrustProbing.h"
#include "capture/FocusedWindowProviding.h"
#include "capture/FrontmostApplicationProviding.h"
#include "domain/LocalDay.h"
#include "platform/linux/system/DesktopEntryResolver.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace marrowby {

// The focused window as a desktop's window source reports it.
struct ActiveWindow {
    WindowApplicationHints hints;
    QString title;
    std::int32_t processIdentifier = 0;

    bool operator==(const ActiveWindow&) const = default;
};

// What a Wayland desktop's window source (the wlroots toplevel list, the KWin script, the GNOME
// Shell extension) last reported about the focused window, kept for cheap reads from any
// thread. The source publishes from its own thread; listeners hear of every change of
// application (hints or process), and of the first title of a window that became active before
// it had one (Wayland compositors announce a new window before its client names it), but not
// of other title changes.
class ActiveWindowTracker {
public:
    // The focused window now; nothing when no window has focus.
    void publish(std::optional<ActiveWindow> window);
    // Whether the source can report at all (connected, script or extension running).
    void setLive(bool live);
    // The source is gone for good: listeners end.
    void end();

    std::optional<ActiveWindow> active() const;
    bool isLive() const;

    // `onChange` runs on the publishing thread, with whether the change is only the arrival
    // of the focused window's first title; `onEnd` once, when the source ends. Gives a key for
    // removal.
    using ChangeListener = std::function<void(const std::optional<ActiveWindow>&, bool firstTitle)>;
    int addListener(ChangeListener onChange, std::function<void()> onEnd);
    void removeListener(int key);

private:
    struct Listener {
        ChangeListener onChange;
        std::function<void()> onEnd;
    };
    mutable std::mutex m_mutex;
    std::optional<ActiveWindow> m_active;
    bool m_live = false;
    bool m_ended = false;
    int m_nextKey = 1;
    std::map<int, std::shared_ptr<Listener>> m_listeners;
};

// The frontmost application of a tracked desktop: the application of the focused window,
// identified through the desktop entry resolver. As on X11, activations are reported when the
// frontmost application changes (identity or process), not when the user moves between windows
// of one application; a moment with no focused window keeps the previous application. A window
// that was activated before it had a title is reported once more when its title arrives, so
// the title is observed.
class TrackedFrontmostProvider final : public FrontmostApplicationProviding {
public:
    TrackedFrontmostProvider(std::shared_ptr<ActiveWindowTracker> tracker,
                             std::shared_ptr<const DesktopEntryResolver> resolver,
                             std::shared_ptr<const TimeSource> timeSource,
                             std::function<void()> waitForFirstReport = {});

    std::optional<FrontmostApplicationSnapshot> currentSnapshot() override;
    AsyncStream<FrontmostApplicationSnapshot> activations() override;

private:
    const std::shared_ptr<ActiveWindowTracker> m_tracker;
    const std::shared_ptr<const DesktopEntryResolver> m_resolver;
    const std::shared_ptr<const TimeSource> m_timeSource;
    const std::function<void()> m_waitForFirstReport;
};

// The title of the focused window when it belongs to the asked process, or, for an
// application known by no process id (a source that reports none), when the focused window has
// none either and still resolves to the asked identity. The reading comes from what the source
// last reported, so it never waits; there is no document reference. A source that cannot report
// gives "disabled", so the permission monitor learns access was lost.
class TrackedWindowTitleReader final : public FocusedWindowProviding {
public:
    TrackedWindowTitleReader(std::shared_ptr<ActiveWindowTracker> tracker,
                             std::shared_ptr<const DesktopEntryResolver> resolver);

    QCoro::Task<FocusedWindowReading> focusedWindow(FrontmostApplicationSnapshot application,
                                                    float messagingTimeout) override;

private:
    const std::shared_ptr<ActiveWindowTracker> m_tracker;
    const std::shared_ptr<const DesktopEntryResolver> m_resolver;
};

} // namespace marrowby
