// The user's pause: restored at start, taken and ended through the queue, expiring on its own.

#include "capture/CaptureCoordinator.h"

#include <algorithm>

namespace marrowby {

CaptureRuntimeState CaptureCoordinator::restoredRuntime() {
    const std::optional<CapturePause> stored = m_deps.pauseStore->load();
    if (!stored)
        return CaptureRuntimeState::active();
    if (stored->kind == CapturePause::Kind::indefinite)
        return CaptureRuntimeState::paused(std::nullopt);
    if (stored->deadline > m_deps.timeSource->now())
        return CaptureRuntimeState::paused(stored->deadline);
    m_deps.pauseStore->save(std::nullopt);
    return CaptureRuntimeState::active();
}

QCoro::Task<> CaptureCoordinator::handlePause(std::optional<Instant> until, double duration,
                                              Instant at) {
    co_await applyGap(GapReason::capturePaused, at);
    m_runtime = CaptureRuntimeState::paused(until);
    m_lastAwakeSample.reset();
    m_deps.pauseStore->save(until ? CapturePause::until(*until, duration)
                                  : CapturePause::indefinite());
    schedulePauseExpiry(until);
    publishStatus();
}

QCoro::Task<> CaptureCoordinator::handleResume(Instant at) {
    retirePauseExpiry();
    m_runtime = CaptureRuntimeState::active();
    m_isIdle = false;
    m_lastAwakeSample.reset();
    m_deps.pauseStore->save(std::nullopt);
    if (!hasOpenSuspension()) {
        co_await observeCurrentFrontmost(at);
    } else {
        const GapReason reason =
            m_machineSuspensions.sleep ? GapReason::systemSleep : GapReason::sessionInactive;
        co_await applyGap(reason, flooredAtHorizon(at));
    }
    publishStatus();
}

void CaptureCoordinator::retirePauseExpiry() {
    if (!m_pauseExpiryTask)
        return;
    m_pauseExpiryTask->token.cancel();
    // Tasks that have ended are let go of here, so the list stays short.
    std::erase_if(m_retiredTasks, [](const QCoro::Task<>& retired) { return retired.isReady(); });
    m_retiredTasks.push_back(std::move(m_pauseExpiryTask->task));
    m_pauseExpiryTask.reset();
}

void CaptureCoordinator::schedulePauseExpiry(std::optional<Instant> deadline) {
    retirePauseExpiry();
    if (!deadline)
        return;
    const double delay = std::max(0.0, *deadline - m_deps.timeSource->now());
    CancellationToken token;
    m_pauseExpiryTask.emplace(
        RunningTask{pauseExpiryTask(weak_from_this(), m_deps.sleeper, delay, token), token});
}

QCoro::Task<> CaptureCoordinator::pauseExpiryTask(std::weak_ptr<CaptureCoordinator> weak,
                                                  std::shared_ptr<ContinuousClockSleeping> sleeper,
                                                  double delay, CancellationToken token) {
    co_await sleeper->sleep(delay, token);
    if (token.isCancelled())
        co_return;
    auto self = weak.lock();
    if (!self)
        co_return;
    self->send({PipelineInput::Resume{self->m_deps.timeSource->now()}});
}

} // namespace marrowby
