#include "platform/linux/x11/X11ActiveWindowRecord.h"

namespace marrowby {

void X11ActiveWindowRecord::keep(const FrontmostApplicationSnapshot& snapshot,
                                 X11ActiveWindowReading reading) {
    std::lock_guard lock(m_mutex);
    m_snapshot = snapshot;
    m_reading = std::move(reading);
    m_age.start();
}

std::optional<X11ActiveWindowReading>
X11ActiveWindowRecord::take(const FrontmostApplicationSnapshot& snapshot) {
    std::lock_guard lock(m_mutex);
    if (!m_snapshot || *m_snapshot != snapshot)
        return std::nullopt;
    m_snapshot.reset();
    if (m_age.elapsed() > m_freshFor.count())
        return std::nullopt;
    return std::move(m_reading);
}

void X11ActiveWindowRecord::noteActiveWindow(std::optional<std::uint32_t> window) {
    std::lock_guard lock(m_mutex);
    if (window != m_activeWindow || !window)
        m_frontmost.reset();
    m_activeWindow = window;
}

void X11ActiveWindowRecord::noteFrontmost(std::optional<FrontmostApplicationSnapshot> snapshot) {
    std::lock_guard lock(m_mutex);
    m_frontmost = m_activeWindow ? std::move(snapshot) : std::nullopt;
}

std::optional<FrontmostApplicationSnapshot> X11ActiveWindowRecord::frontmost() {
    std::lock_guard lock(m_mutex);
    return m_frontmost;
}

std::optional<std::uint32_t> X11ActiveWindowRecord::activeWindow() {
    std::lock_guard lock(m_mutex);
    return m_activeWindow;
}

} // namespace marrowby
