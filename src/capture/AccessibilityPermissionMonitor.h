#pragma once

#include "capture/AccessibilityTrustProbing.h"
#include "capture/AsyncStream.h"
#include "capture/CancellationToken.h"
#include "capture/ContinuousClockSleeping.h"
#include "domain/CaptureStatus.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <vector>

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
    // Completes once every poll this monitor started has ended (a cancelled poll ends at its
    // next turn of the event loop), so nothing of a stopped monitor stays suspended.
    QCoro::Task<> pollsEnded();
    // A window read answered `apiDisabled`.
    void reportAccessDisabled();

    CapturePermissionState state() const { return m_state; }
    bool hasPrompted() const { return m_hasPrompted; }
    bool isPolling() const { return m_pollToken.has_value(); }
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
    // The running poll's cancellation; absent when no poll runs.
    std::optional<CancellationToken> m_pollToken;
    // Every poll started and not yet seen to end.
    std::vector<QCoro::Task<>> m_polls;
    std::optional<AsyncStreamContinuation<CapturePermissionState>> m_continuation;
};

} // namespace marrowby
