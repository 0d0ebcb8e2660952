// System boundaries, machine sleep and session suspensions, and idle samples.

#include "capture/CaptureCoordinator.h"

#include "domain/Loggers.h"

#include <algorithm>
#include <cmath>

namespace marrowby {

void CaptureCoordinator::beginMachineSuspension(GapReason reason, Instant at) {
    if (reason != GapReason::systemSleep && reason != GapReason::sessionInactive)
        return;
    std::optional<MachineSuspension>& slot = reason == GapReason::systemSleep
                                                 ? m_machineSuspensions.sleep
                                                 : m_machineSuspensions.session;
    if (!slot)
        slot = MachineSuspension{at, m_deps.idleProvider->awakeSeconds()};
    m_lastAwakeSample.reset();
}

void CaptureCoordinator::endMachineSuspension(SystemResumeCause cause) {
    std::optional<MachineSuspension>& slot = cause == SystemResumeCause::systemWake
                                                 ? m_machineSuspensions.sleep
                                                 : m_machineSuspensions.session;
    if (slot) {
        slot.reset();
        m_lastAwakeSample.reset();
    }
}

QCoro::Task<> CaptureCoordinator::handleBoundary(SystemBoundary boundary) {
    if (boundary.kind == SystemBoundary::Kind::activitySuspended) {
        const Instant gapStart = flooredAtHorizon(boundary.at);
        GapReason reason = boundary.reason;
        if (reason == GapReason::systemSleep || reason == GapReason::sessionInactive) {
            const std::optional<Instant>& lastResume = reason == GapReason::systemSleep
                                                           ? m_lastResume.systemWake
                                                           : m_lastResume.sessionActive;
            if (lastResume && !(boundary.at > *lastResume))
                co_return; // delivered out of order: stale
            beginMachineSuspension(reason, gapStart);
            reason = m_machineSuspensions.sleep     ? GapReason::systemSleep
                     : m_machineSuspensions.session ? GapReason::sessionInactive
                                                    : boundary.reason;
        }
        if (isPaused() || m_isEvidenceBarrierActive)
            co_return;
        m_isIdle = false;
        advanceAccountedThrough(gapStart);
        co_await applyGap(reason, gapStart);
        co_return;
    }

    m_lastResume.record(boundary.cause, boundary.at);
    const std::optional<GapReason> before =
        m_machineSuspensions.sleep     ? std::optional(GapReason::systemSleep)
        : m_machineSuspensions.session ? std::optional(GapReason::sessionInactive)
                                       : std::nullopt;
    endMachineSuspension(boundary.cause);
    if (isPaused() || m_isEvidenceBarrierActive)
        co_return;
    const Instant resumeAt = flooredAtHorizon(boundary.at);
    if (!hasOpenSuspension()) {
        co_await observeCurrentFrontmost(resumeAt);
        co_return;
    }
    const GapReason remaining =
        m_machineSuspensions.sleep ? GapReason::systemSleep : GapReason::sessionInactive;
    if (before != remaining)
        co_await applyGap(remaining, resumeAt);
}

QCoro::Task<> CaptureCoordinator::handleIdleSample(double idleSeconds, double awakeSeconds,
                                                   Instant at) {
    if (isPaused() || m_isEvidenceBarrierActive)
        co_return;
    if (m_machineSuspensions.sleep) {
        co_await recoverMissedWake(*m_machineSuspensions.sleep, at, awakeSeconds);
        co_return;
    }
    if (m_machineSuspensions.session)
        co_return;
    co_await detectUnreportedSleep(at, awakeSeconds);
    if (!isActive())
        co_return;
    const bool idle = idleSeconds >= m_idleThreshold;
    if (idle && !m_isIdle) {
        m_isIdle = true;
        const Instant onset = at - idleSeconds;
        const Instant floor = evidenceHorizon().value_or(at);
        Instant idleAt = onset;
        if (onset < floor) {
            qCInfo(captureLog(),
                   "Idle onset clamped to recorded evidence: last input was %lds behind it",
                   long(std::trunc(floor - onset)));
            idleAt = floor;
        }
        advanceAccountedThrough(idleAt);
        co_await applyIdleChange(true, idleAt);
    } else if (!idle && m_isIdle) {
        m_isIdle = false;
        const Instant resumeAt = flooredAtHorizon(at - idleSeconds);
        advanceAccountedThrough(resumeAt);
        co_await applyIdleChange(false, resumeAt);
        co_await observeCurrentFrontmost(resumeAt);
    } else if (!idle && !m_isIdle) {
        const auto& open = m_builder.open();
        if (open && open->kind == ActivityKind::gap && open->gapReason == GapReason::noObservation)
            co_await observeCurrentFrontmost(flooredAtHorizon(m_deps.timeSource->now()));
    }
}

QCoro::Task<> CaptureCoordinator::recoverMissedWake(MachineSuspension suspension, Instant at,
                                                    double awakeSeconds) {
    if (!isActive())
        co_return;
    const double elapsedWall = at - suspension.startedAt;
    if (!(elapsedWall > 0))
        co_return;
    const double elapsedAwake = awakeSeconds - suspension.awakeAtStart;
    const double asleep = elapsedWall - elapsedAwake;
    if (!(asleep > m_sleepDetectionThreshold))
        co_return;
    const Instant wakeAt = at - elapsedAwake;
    const std::optional<Instant> horizon = evidenceHorizon();
    const Instant resumeAt = horizon ? std::max(wakeAt, *horizon) : at;
    qCInfo(captureLog(),
           "Recovered a system sleep whose wake notification never arrived; the machine was "
           "asleep for %lds",
           long(std::trunc(asleep)));
    m_lastResume.record(SystemResumeCause::systemWake, wakeAt);
    m_machineSuspensions.sleep.reset();
    m_lastAwakeSample.reset();
    if (m_machineSuspensions.session)
        co_return;
    m_isIdle = false;
    co_await observeCurrentFrontmost(resumeAt);
}

QCoro::Task<> CaptureCoordinator::detectUnreportedSleep(Instant at, double awakeSeconds) {
    const AwakeSample sample{at, awakeSeconds};
    if (!m_lastAwakeSample) {
        m_lastAwakeSample = sample;
        co_return;
    }
    const AwakeSample previous = *m_lastAwakeSample;
    const double elapsedWall = at - previous.at;
    if (!(elapsedWall > 0)) {
        m_lastAwakeSample = sample;
        co_return;
    }
    const double asleep = elapsedWall - (awakeSeconds - previous.awakeSeconds);
    if (!(asleep > m_sleepDetectionThreshold)) {
        m_lastAwakeSample = sample;
        co_return;
    }
    const Instant sleepStart = flooredAtHorizon(previous.at);
    if (!(sleepStart < at)) {
        m_lastAwakeSample = sample;
        co_return;
    }
    qCInfo(captureLog(), "Detected unreported sleep of %lds", long(std::trunc(asleep)));
    m_isIdle = false;
    co_await applyGap(GapReason::systemSleep, sleepStart);
    co_await observeCurrentFrontmost(at);
    m_lastAwakeSample = sample;
}

} // namespace marrowby
