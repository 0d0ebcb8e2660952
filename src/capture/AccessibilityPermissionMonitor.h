#pragma once

#include "capture/AccessibilityTrustProbing.h"
#include "capture/AsyncStream.h"
#include "capture/ContinuousClockSleeping.h"
#include "domain/CaptureStatus.h"

#include <memory>
#include <optional>

namespace marrowby {

// Turns window-access trust into a stream of permission states, prompts the user at most once,
// and polls until access is granted. Lives on one thread (the main thread in production);
// every call and the poll run there, so state changes never interleave.
class AccessibilityPermissionMonitor {
public:
    static constexpr double kDefaultPollInterval = 2.0;

    AccessibilityPermissionMonitor(std::shared_ptr<AccessibilityTrustProbing> probe,
                                   std::shared_ptr<ContinuousClockSleeping> sleeper,
                                   double pollInterval = kDefaultPollInterval);
    ~AccessibilityPermissionMonitor();
    AccessibilityPermissionMonitor(const AccessibilityPermissionMonitor&) = delete;
    AccessibilityPermissionMonitor& operator=(const AccessibilityPermissionMonitor&) = delete;

    // A new unbounded stream that starts with the current state. It replaces any earlier
    // stream, which then receives nothing more (it is not finished).
    AsyncStream<CapturePermissionState> states();
    // Shows the platform's prompt, once per monitor.
    void requestAccess();
    // Re-checks trust now and yields the current state once more, changed or not.
    void refresh();
    // Ends polling and finishes the stream; the state and the prompt flag stay.
    void stop();
    // A window read answered `apiDisabled`.
    void reportAccessDisabled();

    CapturePermissionState state() const { return m_state; }
    bool hasPrompted() const { return m_hasPrompted; }
    bool isPolling() const { return bool(m_pollCancelled); }
    double pollInterval() const { return m_pollInterval; }

private:
    void publish(CapturePermissionState state);
    void startPolling();
    void cancelPolling();

    std::shared_ptr<AccessibilityTrustProbing> m_probe;
    std::shared_ptr<ContinuousClockSleeping> m_sleeper;
    double m_pollInterval;
    CapturePermissionState m_state = CapturePermissionState::notGranted;
    bool m_hasPrompted = false;
    // The running poll task's cancellation flag; absent when no poll task runs.
    std::shared_ptr<bool> m_pollCancelled;
    std::optional<AsyncStreamContinuation<CapturePermissionState>> m_continuation;
};

} // namespace marrowby
