#include "capture/AccessibilityPermissionMonitor.h"

#include <QCoro/QCoroTask>

namespace marrowby {

namespace {

// The poll loop holds the sleeper and the probe by shared ownership and touches the monitor only
// after checking the token, which the monitor cancels before it dies; cancelling also ends a
// sleep in progress.
QCoro::Task<> pollUntilCancelled(CancellationToken token,
                                 std::shared_ptr<ContinuousClockSleeping> sleeper, double interval,
                                 std::function<void()> pollOnce) {
    while (true) {
        if (token.isCancelled())
            co_return;
        co_await sleeper->sleep(interval, token);
        if (token.isCancelled())
            co_return;
        pollOnce();
        if (token.isCancelled())
            co_return;
    }
}

} // namespace

AccessibilityPermissionMonitor::AccessibilityPermissionMonitor(
    std::shared_ptr<AccessibilityTrustProbing> probe,
    std::shared_ptr<ContinuousClockSleeping> sleeper, double pollInterval)
    : m_probe(std::move(probe)), m_sleeper(std::move(sleeper)), m_pollInterval(pollInterval) {}

AccessibilityPermissionMonitor::~AccessibilityPermissionMonitor() {
    cancelPolling();
}

AsyncStream<CapturePermissionState> AccessibilityPermissionMonitor::states() {
    auto [stream, continuation] = AsyncStream<CapturePermissionState>::make();
    // An earlier stream is left open but receives nothing more.
    m_continuation = continuation;
    if (m_probe->isTrusted()) {
        m_state = CapturePermissionState::granted;
        // Set directly rather than published, so end a running poll here: it would otherwise
        // find "granted" unchanged on every round and never stop.
        cancelPolling();
    }
    continuation.yield(m_state);
    if (m_state != CapturePermissionState::granted)
        startPolling();
    return std::move(stream);
}

void AccessibilityPermissionMonitor::requestAccess() {
    if (m_hasPrompted || m_state == CapturePermissionState::granted)
        return;
    m_hasPrompted = true;
    // The answer is not used: the user acts in the system's dialog later, and polling sees it.
    m_probe->promptForTrust();
    publish(CapturePermissionState::awaitingUserAction);
    startPolling();
}

void AccessibilityPermissionMonitor::refresh() {
    if (m_probe->isTrusted())
        publish(CapturePermissionState::granted);
    else if (m_state == CapturePermissionState::granted)
        publish(CapturePermissionState::revoked);
    if (m_state != CapturePermissionState::granted)
        startPolling();
    if (m_continuation)
        m_continuation->yield(m_state);
}

void AccessibilityPermissionMonitor::stop() {
    cancelPolling();
    if (m_continuation)
        m_continuation->finish();
    m_continuation.reset();
}

void AccessibilityPermissionMonitor::reportAccessDisabled() {
    if (m_state == CapturePermissionState::notGranted)
        return;
    publish(CapturePermissionState::revoked);
    startPolling();
}

void AccessibilityPermissionMonitor::publish(CapturePermissionState state) {
    if (state == m_state)
        return;
    m_state = state;
    if (m_continuation)
        m_continuation->yield(state);
    if (state == CapturePermissionState::granted)
        cancelPolling();
}

QCoro::Task<> AccessibilityPermissionMonitor::pollsEnded() {
    while (!m_polls.empty()) {
        QCoro::Task<> poll = std::move(m_polls.back());
        m_polls.pop_back();
        co_await poll;
    }
}

void AccessibilityPermissionMonitor::startPolling() {
    if (m_pollToken)
        return;
    // Polls that have ended are let go of here, so the list stays short.
    std::erase_if(m_polls, [](const QCoro::Task<>& poll) { return poll.isReady(); });
    m_pollToken.emplace();
    m_polls.push_back(pollUntilCancelled(*m_pollToken, m_sleeper, m_pollInterval, [this] {
        // While polling, the state is never "granted" (granting ends the poll), so a missing
        // trust changes nothing here.
        if (m_probe->isTrusted())
            publish(CapturePermissionState::granted);
        else if (m_state == CapturePermissionState::granted)
            publish(CapturePermissionState::revoked);
    }));
}

void AccessibilityPermissionMonitor::cancelPolling() {
    if (m_pollToken)
        m_pollToken->cancel();
    m_pollToken.reset();
}

} // namespace marrowby
