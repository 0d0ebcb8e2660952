#pragma once

#include "capture/FrontmostApplicationSnapshot.h"
#include "platform/linux/x11/X11Connection.h"

#include <QElapsedTimer>

#include <chrono>
#include <mutex>
#include <optional>

namespace marrowby {

// What one read of the server said about the active window: the root window's answer and,
// when a window is active, that window's application and title.
struct X11ActiveWindowReading {
    X11Connection::ActiveWindowState active;
    X11Connection::WindowFacts facts;
};

// The reading behind the latest activation the watcher reported, kept for the title reader:
// the title read for an activation is then the one the watcher read with it, without asking
// the server a second time moments later. A reading serves one read of the
// snapshot it made, and only while it is fresh; any other read goes to the server. Safe to use
// from any thread.
class X11ActiveWindowRecord {
public:
    explicit X11ActiveWindowRecord(std::chrono::milliseconds freshFor = std::chrono::seconds(1))
        : m_freshFor(freshFor) {}

    void keep(const FrontmostApplicationSnapshot& snapshot, X11ActiveWindowReading reading);
    // The reading that made `snapshot`, when it is the latest one kept, still fresh and not
    // taken before.
    std::optional<X11ActiveWindowReading> take(const FrontmostApplicationSnapshot& snapshot);

    // The window the activation watcher found active at its last look, which it takes at every
    // change of the active window (not only those that bring another application); nothing
    // before its first look, after a look that failed and once it stopped following. Another
    // window forgets the application noted for the one before.
    void noteActiveWindow(std::optional<std::uint32_t> window);
    std::optional<std::uint32_t> activeWindow();
    // The frontmost application of that window, as the watcher read it.
    void noteFrontmost(std::optional<FrontmostApplicationSnapshot> snapshot);
    std::optional<FrontmostApplicationSnapshot> frontmost();

private:
    const std::chrono::milliseconds m_freshFor;
    std::mutex m_mutex;
    std::optional<FrontmostApplicationSnapshot> m_snapshot;
    X11ActiveWindowReading m_reading;
    QElapsedTimer m_age;
    std::optional<std::uint32_t> m_activeWindow;
    std::optional<FrontmostApplicationSnapshot> m_frontmost;
};

} // namespace marrowby
