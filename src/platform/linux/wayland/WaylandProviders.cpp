#include "platform/linux/wayland/WaylandProviders.h"

#include <ctime>

namespace marrowby {

WlrootsAccessibilityTrustProbe::WlrootsAccessibilityTrustProbe(
    std::shared_ptr<WaylandDesktopConnection> connection)
    : m_connection(std::move(connection)) {}

bool WlrootsAccessibilityTrustProbe::isTrusted() {
    const auto globals = m_connection->globals(QDeadlineTimer(1000));
    return globals && globals->toplevelManager && m_connection->isConnected();
}

bool WlrootsAccessibilityTrustProbe::promptForTrust() {
    return isTrusted();
}

WaylandIdleProvider::WaylandIdleProvider(std::shared_ptr<WaylandDesktopConnection> connection)
    : m_connection(std::move(connection)) {}

double WaylandIdleProvider::secondsSinceLastInput() {
    return m_connection->secondsSinceLastInput();
}

double WaylandIdleProvider::awakeSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace marrowby
