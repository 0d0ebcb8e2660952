// Construction, start, the input consumer and its dispatch, status and shutdown.

#include "capture/CaptureCoordinator.h"

#include "domain/Loggers.h"
#include "domain/RawEnum.h"

#include <algorithm>

namespace marrowby {

namespace {

// Encodes an enum's raw text as UTF-8 bytes for the printf-style debug log.
QByteArray raw(ActivityKind kind) {
    return rawValue(kind).toUtf8();
}
QByteArray raw(ContextEvidence evidence) {
    return rawValue(evidence).toUtf8();
}

// A missing instant loses: later(none, t) is t, and later(none, none) is none.
std::optional<Instant> later(std::optional<Instant> a, std::optional<Instant> b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

} // namespace

// ---- construction ------------------------------------------------------------------------

void CaptureCoordinator::LastResume::record(SystemResumeCause cause, Instant at) {
    // Each resume cause has its own slot, and a slot only moves forward: recording 10 and then 7
    // for systemWake leaves 10.
    std::optional<Instant>& slot =
        cause == SystemResumeCause::systemWake ? systemWake : sessionActive;
    slot = slot ? std::max(*slot, at) : at;
}

// Creation goes through a shared_ptr because start, coordinationPoint and shutdown call
// shared_from_this, which needs an owning shared_ptr to exist.
std::shared_ptr<CaptureCoordinator> CaptureCoordinator::create(Dependencies dependencies,
                                                               CalendarContext calendarContext,
                                                               bool retainsTitleContext,
                                                               bool browserContextEnabled) {
    return std::shared_ptr<CaptureCoordinator>(
        new CaptureCoordinator(std::move(dependencies), std::move(calendarContext),
                               retainsTitleContext, browserContextEnabled));
}

CaptureCoordinator::CaptureCoordinator(Dependencies dependencies, CalendarContext calendarContext,
                                       bool retainsTitleContext, bool browserContextEnabled)
    : m_deps(std::move(dependencies)), m_builder(std::move(calendarContext)),
      m_retainsTitleContext(retainsTitleContext), m_browserContextEnabled(browserContextEnabled) {
    // The input stream is moved into the consumer on start; its continuation stays here so send
    // can feed it from anywhere.
    auto input = AsyncStream<PipelineInput>::make();
    m_inputStream = std::move(input.stream);
    m_inputContinuation = input.continuation;
    auto status = AsyncStream<CaptureStatus>::make();
    m_statusStream = std::move(status.stream);
    m_statusContinuation = status.continuation;
}

CaptureCoordinator::~CaptureCoordinator() {
    // Whatever still runs ends at its next turn of the event loop instead of waiting on.
    for (const RunningTask& producer : m_producerTasks)
        producer.token.cancel();
    // The status stream is finished after the cancellations, so its readers see an end.
    if (m_pauseExpiryTask)
        m_pauseExpiryTask->token.cancel();
    m_statusContinuation.finish();
}

// ---- start, consumer, status -------------------------------------------------------------

void CaptureCoordinator::start() {
    // A start while capture is not stopped returns here, so no second consumer or producer set is
    // made.
    if (!isStopped())
        return;
    // Without a trust probe, permission counts as not granted.
    m_permission = m_deps.trustProbe && m_deps.trustProbe->isTrusted()
                       ? CapturePermissionState::granted
                       : CapturePermissionState::notGranted;
    // The runtime is restored first because the pause check, the status and the active check below
    // all read it.
    m_runtime = restoredRuntime();
    startConsumer();
    startProducers();
    if (isPaused())
        schedulePauseExpiry(m_runtime.until);
    publishStatus();
    // Only an active capture is primed, so the first segment does not wait for the next change of
    // the front application.
    if (isActive())
        primeInputs();
}

void CaptureCoordinator::startConsumer() {
    // An earlier consumer task is replaced, not cancelled.
    m_consumerTask.emplace(consumeInputs(shared_from_this(), std::move(m_inputStream)));
}

QCoro::Task<> CaptureCoordinator::consumeInputs(std::shared_ptr<CaptureCoordinator> self,
                                                AsyncStream<PipelineInput> stream) {
    // Each input is handled fully before the next is taken, so inputs apply in the order they were
    // sent. The loop ends when shutdown finishes the continuation.
    for (;;) {
        std::optional<PipelineInput> input = co_await stream.next();
        if (!input)
            break;
        co_await self->handleInput(std::move(*input));
        // Every change of what the browser poll samples comes with an input.
        self->wakeBrowserPoll();
    }
    // Once the stream ends, open segments are closed and flushed, and the outcome is kept for
    // shutdown to return.
    self->m_shutdownOutcome = co_await self->finishInputs();
}

bool CaptureCoordinator::send(PipelineInput input) {
    // False once the continuation is gone after shutdown, or when yield refuses the input.
    return m_inputContinuation && m_inputContinuation->yield(std::move(input));
}

// Sends exactly one input: the front application's snapshot when one is known, otherwise a
// suspension boundary marking that nothing is observed.
void CaptureCoordinator::primeInputs() {
    if (!m_inputContinuation)
        return;
    if (auto snapshot = m_deps.frontmostProvider->currentSnapshot()) {
        send({PipelineInput::Frontmost{*snapshot}});
        return;
    }
    send({PipelineInput::Boundary{
        SystemBoundary::activitySuspended(GapReason::noObservation, m_deps.timeSource->now())}});
}

void CaptureCoordinator::requestPause(std::optional<Instant> until, double duration, Instant at) {
    send({PipelineInput::Pause{until, duration, at}});
}

void CaptureCoordinator::requestResume(Instant at) {
    send({PipelineInput::Resume{at}});
}

// Completes once the consumer reaches this point, so every input sent before it has been handled.
// If the input cannot be sent, it returns at once instead of waiting for good.
QCoro::Task<> CaptureCoordinator::coordinationPoint() {
    auto self = shared_from_this();
    OneShot<Nothing> continuation;
    if (!send({PipelineInput::CoordinationPoint{continuation}}))
        co_return;
    co_await continuation;
}

QCoro::Task<> CaptureCoordinator::handleInput(PipelineInput input) {
    auto& value = input.value;
    if (auto* frontmost = std::get_if<PipelineInput::Frontmost>(&value)) {
        // Front-application changes are dropped while paused, during an evidence barrier and while
        // a suspension is open.
        if (!isPaused() && !m_isEvidenceBarrierActive && !hasOpenSuspension())
            co_await observeFrontmost(frontmost->snapshot);
    } else if (auto* boundary = std::get_if<PipelineInput::Boundary>(&value)) {
        co_await handleBoundary(boundary->boundary);
    } else if (auto* sample = std::get_if<PipelineInput::IdleSample>(&value)) {
        co_await handleIdleSample(sample->idleSeconds, sample->awakeSeconds, sample->at);
    } else if (auto* pause = std::get_if<PipelineInput::Pause>(&value)) {
        // A pause while already paused, and a resume while not paused, are ignored, so duplicate
        // requests are harmless.
        if (!isPaused())
            co_await handlePause(pause->until, pause->duration, pause->at);
    } else if (auto* resume = std::get_if<PipelineInput::Resume>(&value)) {
        if (isPaused())
            co_await handleResume(resume->at);
    } else if (auto* permission = std::get_if<PipelineInput::PermissionChanged>(&value)) {
        m_permission = permission->state;
        publishStatus();
    } else if (auto* calendar = std::get_if<PipelineInput::CalendarContextChanged>(&value)) {
        m_builder.setCalendarContext(calendar->context);
    } else if (auto* browser = std::get_if<PipelineInput::BrowserDomain>(&value)) {
        co_await handleBrowserDomain(browser->reading, browser->browserBundleIdentifier,
                                     browser->at);
    } else if (auto* resolve = std::get_if<PipelineInput::ResolveForDeletion>(&value)) {
        // The sender of the deletion request awaits this continuation and receives the barrier
        // outcome.
        const CaptureWriterBarrierOutcome outcome = co_await handleResolveForDeletion();
        resolve->continuation.resume(outcome);
    } else if (auto* release = std::get_if<PipelineInput::ReleaseAfterDeletion>(&value)) {
        co_await handleReleaseAfterDeletion();
        release->continuation.resume({});
    } else if (auto* point = std::get_if<PipelineInput::CoordinationPoint>(&value)) {
        point->continuation.resume({});
    }
}

// Callers build the input in a named variable before awaiting: GCC 12 loses a reference count
// when a braced temporary with shared text stands inside a co_await operand.
QCoro::Task<> CaptureCoordinator::apply(SegmentInput input) {
    // These guards also cover gaps and idle changes, since those reach the builder through here.
    if (isPaused() || m_isEvidenceBarrierActive)
        co_return;
    // The builder appends each segment the input closes; persistPending runs even when none
    // closed, so earlier pending segments are still written.
    QList<ActivitySegment> closed;
    m_builder.apply(input, closed);
    m_pendingSegments.append(closed);
    co_await persistPending();
    if (!closed.isEmpty()) {
        const ActivitySegment& last = closed.last();
        qCDebug(captureLog(), "Closed %ld segment(s); kind %s, evidence %s, duration %fs",
                long(closed.size()), raw(last.kind).constData(), raw(last.evidence).constData(),
                last.end - last.start);
    }
}

QCoro::Task<> CaptureCoordinator::applyGap(GapReason reason, Instant at) {
    SegmentInput input = SegmentInput::gapBegan(reason, at);
    co_await apply(std::move(input));
}

QCoro::Task<> CaptureCoordinator::applyIdleChange(bool isIdle, Instant at) {
    SegmentInput input = SegmentInput::idleChanged(isIdle, at);
    co_await apply(std::move(input));
}

// The earliest instant new evidence may take. For example, accounted through 100 with an open
// segment from 120 gives 120.
std::optional<Instant> CaptureCoordinator::evidenceHorizon() const {
    const std::optional<Instant> openStart =
        m_builder.open() ? std::optional<Instant>(m_builder.open()->start) : std::nullopt;
    return later(m_accountedThrough, openStart);
}

// With a horizon of 120, an instant of 90 becomes 120 and 130 stays 130; with no horizon the
// instant is returned unchanged.
Instant CaptureCoordinator::flooredAtHorizon(Instant instant) const {
    const std::optional<Instant> horizon = evidenceHorizon();
    return horizon ? std::max(instant, *horizon) : instant;
}

void CaptureCoordinator::publishStatus() {
    // Kept as well as yielded, so the latest status can be read without waiting on the stream.
    m_currentStatus = CaptureStatus{m_runtime, m_permission, m_saveFailure};
    m_statusContinuation.yield(m_currentStatus);
}

QCoro::Task<> CaptureCoordinator::requestAccessibilityAccess() {
    auto self = shared_from_this();
    if (m_deps.permissionMonitor)
        m_deps.permissionMonitor->requestAccess();
    co_return;
}

QCoro::Task<CaptureShutdownOutcome> CaptureCoordinator::finishInputs() {
    const Instant now = m_deps.timeSource->now();
    QList<ActivitySegment> closed;
    // A captureStopped gap at the current time closes the open segment before the builder
    // finishes, so the last segment ends at shutdown.
    m_builder.gapBegan(GapReason::captureStopped, now, closed);
    m_builder.finish(now, closed);
    m_pendingSegments.append(closed);
    qCDebug(captureLog(), "Capture stopped; %ld segment(s) awaiting the final flush",
            long(m_pendingSegments.size()));
    co_return co_await flushWithRetries();
}

QCoro::Task<CaptureShutdownOutcome> CaptureCoordinator::shutdown() {
    auto self = shared_from_this();
    // Shutting down a stopped coordinator reports notRunning and touches nothing.
    if (isStopped())
        co_return CaptureShutdownOutcome::notRunning();
    // Every producer and the pause expiry end here: cancelling wakes the stream wait or sleep
    // each is suspended in, and each is awaited below, so none stays suspended holding the
    // providers' streams and the tokens.
    std::vector<RunningTask> ending = std::move(m_producerTasks);
    // The moved-from vector is cleared so it is known to be empty.
    m_producerTasks.clear();
    retirePauseExpiry();
    for (RunningTask& producer : ending)
        producer.token.cancel();
    m_runtime = CaptureRuntimeState::stopped();
    if (m_browserPoll)
        m_browserPoll->stop();
    // Finishing the input stream ends the consumer's loop, which closes and flushes segments;
    // awaiting the consumer waits for that flush.
    if (m_inputContinuation)
        m_inputContinuation->finish();
    if (m_consumerTask)
        co_await *m_consumerTask;
    m_consumerTask.reset();
    m_inputContinuation.reset();
    // Producers are awaited only after the consumer has finished, in the order they were started.
    for (RunningTask& producer : ending)
        co_await producer.task;
    // Retired tasks are awaited newest first, one at a time, until none remain.
    while (!m_retiredTasks.empty()) {
        QCoro::Task<> retired = std::move(m_retiredTasks.back());
        m_retiredTasks.pop_back();
        co_await retired;
    }
    if (m_deps.permissionMonitor) {
        m_deps.permissionMonitor->stop();
        co_await m_deps.permissionMonitor->pollsEnded();
    }
    publishStatus();
    // The consumer's outcome is used when it reached its end; otherwise the segments still pending
    // are reported as incomplete.
    if (m_shutdownOutcome)
        co_return *m_shutdownOutcome;
    co_return CaptureShutdownOutcome::incomplete(long(m_pendingSegments.size()));
}

} // namespace marrowby
