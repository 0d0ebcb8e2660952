// Saving closed segments, the writer barrier for history deletion and the final flush.

#include "capture/CaptureCoordinator.h"

#include "domain/Loggers.h"
#include "store/SaveFailureKind.h"

#include <algorithm>

namespace marrowby {

QCoro::Task<> CaptureCoordinator::persistPending() {
    if (m_pendingSegments.isEmpty())
        co_return;
    const QList<ActivitySegment> batch = m_pendingSegments;
    QString failure;
    CaptureSaveFailure failureKind = CaptureSaveFailure::other;
    bool saved = false;
    try {
        co_await m_deps.repository->saveSegments(batch);
        saved = true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        failureKind = saveFailureKind(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (saved) {
        // Segments appended while the save was awaited stay pending.
        m_pendingSegments.remove(0, std::min(batch.size(), m_pendingSegments.size()));
        setSaveFailure(std::nullopt);
        co_return;
    }
    qCCritical(persistenceLog(), "Deferred %ld segment(s) after a store error: %s",
               long(batch.size()), failure.toUtf8().constData());
    setSaveFailure(failureKind);
}

void CaptureCoordinator::setSaveFailure(std::optional<CaptureSaveFailure> failure) {
    if (m_saveFailure == failure)
        return;
    m_saveFailure = failure;
    if (failure)
        qCWarning(captureLog(), "Recording held in memory: the store cannot be written");
    else
        qCInfo(captureLog(), "The store accepts segments again; recording is no longer held");
    publishStatus();
}

CaptureCoordinator::UnsavedActivity CaptureCoordinator::unsavedActivity() const {
    UnsavedActivity unsaved;
    for (const ActivitySegment& segment : m_pendingSegments) {
        ++unsaved.segmentCount;
        unsaved.seconds += std::max(0.0, segment.end - segment.start);
    }
    // The open segment closes at the stop and joins the same save.
    if (m_builder.open()) {
        ++unsaved.segmentCount;
        unsaved.seconds += std::max(0.0, m_deps.timeSource->now() - m_builder.open()->start);
    }
    return unsaved;
}

bool CaptureCoordinator::holdsUnsavedEvidence(const std::optional<DateInterval>& interval) const {
    if (isStopped())
        return false;
    if (!interval)
        return true;
    if (!m_pendingSegments.isEmpty() && m_pendingSegments.first().start < interval->end)
        return true;
    if (m_builder.open() && m_builder.open()->start < interval->end)
        return m_deps.timeSource->now() > interval->start;
    return false;
}

QCoro::Task<CaptureWriterBarrierOutcome> CaptureCoordinator::resolveEvidenceForDeletion() {
    auto self = shared_from_this();
    if (isStopped() || !m_inputContinuation)
        co_return CaptureWriterBarrierOutcome::resolved();
    OneShot<CaptureWriterBarrierOutcome> continuation;
    // A queue that ended meanwhile has no consumer left to write anything.
    if (!send({PipelineInput::ResolveForDeletion{continuation}}))
        co_return CaptureWriterBarrierOutcome::resolved();
    co_return co_await continuation;
}

QCoro::Task<> CaptureCoordinator::releaseAfterDeletion() {
    auto self = shared_from_this();
    if (!isStopped() && m_inputContinuation) {
        OneShot<Nothing> continuation;
        if (send({PipelineInput::ReleaseAfterDeletion{continuation}})) {
            co_await continuation;
            co_return;
        }
    }
    m_isEvidenceBarrierActive = false;
}

QCoro::Task<CaptureWriterBarrierOutcome> CaptureCoordinator::handleResolveForDeletion() {
    const Instant cut = m_deps.timeSource->now();
    const bool wasActive = isActive();
    QList<ActivitySegment> closed;
    if (m_builder.open())
        m_builder.finish(cut, closed);
    m_pendingSegments.append(closed);
    closed.clear();
    m_builder.gapBegan(GapReason::capturePaused, cut, closed);
    m_pendingSegments.append(closed);
    co_await persistPending();
    if (m_pendingSegments.isEmpty()) {
        m_isEvidenceBarrierActive = true;
        m_lastAwakeSample.reset();
        co_return CaptureWriterBarrierOutcome::resolved();
    }
    if (wasActive)
        co_await observeCurrentFrontmost(cut);
    co_return CaptureWriterBarrierOutcome::unresolved(long(m_pendingSegments.size()));
}

QCoro::Task<> CaptureCoordinator::handleReleaseAfterDeletion() {
    if (!m_isEvidenceBarrierActive)
        co_return;
    m_isEvidenceBarrierActive = false;
    m_isIdle = false;
    m_lastAwakeSample.reset();
    if (!isActive())
        co_return;
    const Instant now = m_deps.timeSource->now();
    if (!hasOpenSuspension()) {
        co_await observeCurrentFrontmost(now);
    } else {
        const GapReason reason =
            m_machineSuspensions.sleep ? GapReason::systemSleep : GapReason::sessionInactive;
        co_await applyGap(reason, flooredAtHorizon(now));
    }
}

QCoro::Task<CaptureShutdownOutcome> CaptureCoordinator::flushWithRetries() {
    if (m_pendingSegments.isEmpty())
        co_return CaptureShutdownOutcome::persisted();
    const int attempts = std::max(1, m_shutdownRetryPolicy.attempts);
    for (int attempt = 1;; ++attempt) {
        co_await persistPending();
        if (m_pendingSegments.isEmpty())
            co_return CaptureShutdownOutcome::persisted();
        if (attempt >= attempts)
            break;
        co_await m_deps.sleeper->sleep(m_shutdownRetryPolicy.delay);
    }
    qCCritical(persistenceLog(),
               "Shutdown flush gave up after %ld attempt(s) with %ld segment(s) unsaved",
               long(attempts), long(m_pendingSegments.size()));
    co_return CaptureShutdownOutcome::incomplete(long(m_pendingSegments.size()));
}

} // namespace marrowby
