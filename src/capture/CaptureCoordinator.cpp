#include "capture/CaptureCoordinator.h"

#include "domain/CaptureText.h"
#include "domain/Loggers.h"
#include "domain/RawEnum.h"
#include "store/SaveFailureKind.h"

#include <algorithm>
#include <cmath>

namespace marrowby {

namespace {

QByteArray raw(ActivityKind kind) {
    return rawValue(kind).toUtf8();
}
QByteArray raw(ContextEvidence evidence) {
    return rawValue(evidence).toUtf8();
}

ContextEvidence evidenceFor(const FocusedContext& context) {
    return context.isNone() ? ContextEvidence::applicationOnly
                            : ContextEvidence::applicationAndWindow;
}

// The context a window read gives: a document reference wins over the title, and a document
// that cleans to nothing falls back to the title.
FocusedContext contextOf(const FocusedWindowReading& reading) {
    if (reading.kind != FocusedWindowReading::Kind::window)
        return FocusedContext::none();
    if (reading.document) {
        if (const std::optional<QString> title = documentTitle(reading.document))
            return FocusedContext::documentTitle(*title);
    }
    if (const std::optional<QString> title = normalizedContextText(reading.title))
        return FocusedContext::windowTitle(*title);
    return FocusedContext::none();
}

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
    std::optional<Instant>& slot =
        cause == SystemResumeCause::systemWake ? systemWake : sessionActive;
    slot = slot ? std::max(*slot, at) : at;
}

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
    if (m_pauseExpiryTask)
        m_pauseExpiryTask->token.cancel();
    m_statusContinuation.finish();
}

// ---- start, consumer, status -------------------------------------------------------------

void CaptureCoordinator::start() {
    if (!isStopped())
        return;
    m_permission = m_deps.trustProbe && m_deps.trustProbe->isTrusted()
                       ? CapturePermissionState::granted
                       : CapturePermissionState::notGranted;
    m_runtime = restoredRuntime();
    startConsumer();
    startProducers();
    if (isPaused())
        schedulePauseExpiry(m_runtime.until);
    publishStatus();
    if (isActive())
        primeInputs();
}

void CaptureCoordinator::startConsumer() {
    // An earlier consumer task is replaced, not cancelled.
    m_consumerTask.emplace(consumeInputs(shared_from_this(), std::move(m_inputStream)));
}

QCoro::Task<> CaptureCoordinator::consumeInputs(std::shared_ptr<CaptureCoordinator> self,
                                                AsyncStream<PipelineInput> stream) {
    for (;;) {
        std::optional<PipelineInput> input = co_await stream.next();
        if (!input)
            break;
        co_await self->handleInput(std::move(*input));
        // Every change of what the browser poll samples comes with an input.
        self->wakeBrowserPoll();
    }
    self->m_shutdownOutcome = co_await self->finishInputs();
}

bool CaptureCoordinator::send(PipelineInput input) {
    return m_inputContinuation && m_inputContinuation->yield(std::move(input));
}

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
        if (!isPaused() && !m_isEvidenceBarrierActive && !hasOpenSuspension())
            co_await observeFrontmost(frontmost->snapshot);
    } else if (auto* boundary = std::get_if<PipelineInput::Boundary>(&value)) {
        co_await handleBoundary(boundary->boundary);
    } else if (auto* sample = std::get_if<PipelineInput::IdleSample>(&value)) {
        co_await handleIdleSample(sample->idleSeconds, sample->awakeSeconds, sample->at);
    } else if (auto* pause = std::get_if<PipelineInput::Pause>(&value)) {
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
    if (isPaused() || m_isEvidenceBarrierActive)
        co_return;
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

std::optional<Instant> CaptureCoordinator::evidenceHorizon() const {
    const std::optional<Instant> openStart =
        m_builder.open() ? std::optional<Instant>(m_builder.open()->start) : std::nullopt;
    return later(m_accountedThrough, openStart);
}

Instant CaptureCoordinator::flooredAtHorizon(Instant instant) const {
    const std::optional<Instant> horizon = evidenceHorizon();
    return horizon ? std::max(instant, *horizon) : instant;
}

void CaptureCoordinator::publishStatus() {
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
    m_builder.gapBegan(GapReason::captureStopped, now, closed);
    m_builder.finish(now, closed);
    m_pendingSegments.append(closed);
    qCDebug(captureLog(), "Capture stopped; %ld segment(s) awaiting the final flush",
            long(m_pendingSegments.size()));
    co_return co_await flushWithRetries();
}

QCoro::Task<CaptureShutdownOutcome> CaptureCoordinator::shutdown() {
    auto self = shared_from_this();
    if (isStopped())
        co_return CaptureShutdownOutcome::notRunning();
    // Every producer and the pause expiry end here: cancelling wakes the stream wait or sleep
    // each is suspended in, and each is awaited below, so none stays suspended holding the
    // providers' streams and the tokens.
    std::vector<RunningTask> ending = std::move(m_producerTasks);
    m_producerTasks.clear();
    retirePauseExpiry();
    for (RunningTask& producer : ending)
        producer.token.cancel();
    m_runtime = CaptureRuntimeState::stopped();
    if (m_inputContinuation)
        m_inputContinuation->finish();
    if (m_consumerTask)
        co_await *m_consumerTask;
    m_consumerTask.reset();
    m_inputContinuation.reset();
    for (RunningTask& producer : ending)
        co_await producer.task;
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
    if (m_shutdownOutcome)
        co_return *m_shutdownOutcome;
    co_return CaptureShutdownOutcome::incomplete(long(m_pendingSegments.size()));
}

// ---- producers ---------------------------------------------------------------------------

template <typename Element, typename MakeInput>
QCoro::Task<> CaptureCoordinator::forwardStream(std::weak_ptr<CaptureCoordinator> weak,
                                                AsyncStream<Element> stream,
                                                CancellationToken token, MakeInput makeInput) {
    // Cancelling ends the wait for the next element, which may never come.
    const auto cancellation = token.onCancel(stream.waitEnder());
    for (;;) {
        if (token.isCancelled())
            co_return;
        std::optional<Element> element = co_await stream.next();
        if (!element || token.isCancelled())
            co_return;
        auto self = weak.lock();
        if (!self)
            co_return;
        if (self->m_inputContinuation)
            self->m_inputContinuation->yield(makeInput(*element));
    }
}

QCoro::Task<std::shared_ptr<CaptureCoordinator>>
CaptureCoordinator::nextPoll(std::weak_ptr<CaptureCoordinator> weak,
                             std::shared_ptr<ContinuousClockSleeping> sleeper, double interval,
                             CancellationToken token) {
    if (token.isCancelled())
        co_return std::shared_ptr<CaptureCoordinator>();
    co_await sleeper->sleep(interval, token);
    if (token.isCancelled())
        co_return std::shared_ptr<CaptureCoordinator>();
    co_return weak.lock();
}

QCoro::Task<> CaptureCoordinator::idlePollProducer(std::weak_ptr<CaptureCoordinator> weak,
                                                   std::shared_ptr<ContinuousClockSleeping> sleeper,
                                                   double interval, CancellationToken token) {
    for (;;) {
        auto self = co_await nextPoll(weak, sleeper, interval, token);
        if (!self)
            co_return;
        if (!self->m_inputContinuation)
            continue;
        const double idleSeconds = self->m_deps.idleProvider->secondsSinceLastInput();
        const double awakeSeconds = self->m_deps.idleProvider->awakeSeconds();
        const Instant at = self->m_deps.timeSource->now();
        self->m_inputContinuation->yield(
            {PipelineInput::IdleSample{idleSeconds, awakeSeconds, at}});
    }
}

QCoro::Task<>
CaptureCoordinator::browserPollProducer(std::weak_ptr<CaptureCoordinator> weak,
                                        std::shared_ptr<ContinuousClockSleeping> sleeper,
                                        double interval, CancellationToken token) {
    for (;;) {
        if (token.isCancelled())
            co_return;
        std::optional<OneShot<Nothing>> rest;
        {
            auto self = weak.lock();
            if (!self)
                co_return;
            self->m_browserPollTicking = self->browserSamplingTarget().has_value();
            if (!self->m_browserPollTicking) {
                rest.emplace();
                self->m_browserPollWake = *rest;
            }
        }
        if (rest) {
            // No timer runs while there is nothing to sample; cancelling ends the rest too.
            const auto cancellation = token.onCancel([wake = *rest] { wake.resume({}); });
            co_await *rest;
            continue;
        }
        auto self = co_await nextPoll(weak, sleeper, interval, token);
        if (!self)
            co_return;
        co_await self->sampleBrowserDomain(token);
    }
}

void CaptureCoordinator::wakeBrowserPoll() {
    if (m_browserPollWake && browserSamplingTarget())
        std::exchange(m_browserPollWake, std::nullopt)->resume({});
}

void CaptureCoordinator::setBrowserContextEnabled(bool enabled) {
    m_browserContextEnabled = enabled;
    wakeBrowserPoll();
}

void CaptureCoordinator::startProducers() {
    std::weak_ptr<CaptureCoordinator> weak = weak_from_this();
    auto add = [this](auto makeTask) {
        CancellationToken token;
        m_producerTasks.push_back(RunningTask{makeTask(token), token});
    };
    add([&](CancellationToken token) {
        return forwardStream(weak, m_deps.frontmostProvider->activations(), token,
                             [](const FrontmostApplicationSnapshot& snapshot) {
                                 return PipelineInput{PipelineInput::Frontmost{snapshot}};
                             });
    });
    add([&](CancellationToken token) {
        return forwardStream(weak, m_deps.boundaryProvider->boundaries(), token,
                             [](const SystemBoundary& boundary) {
                                 return PipelineInput{PipelineInput::Boundary{boundary}};
                             });
    });
    add([&](CancellationToken token) {
        return idlePollProducer(weak, m_deps.sleeper, m_idlePollInterval, token);
    });
    if (m_deps.permissionMonitor) {
        add([&](CancellationToken token) {
            return forwardStream(weak, m_deps.permissionMonitor->states(), token,
                                 [](CapturePermissionState state) {
                                     return PipelineInput{PipelineInput::PermissionChanged{state}};
                                 });
        });
    }
    if (m_deps.timeZoneChanges) {
        add([&](CancellationToken token) {
            return forwardStream(weak, m_deps.timeZoneChanges->timeZoneChanges(), token,
                                 [](const TimeZoneChangeProviding::Change&) {
                                     return PipelineInput{PipelineInput::CalendarContextChanged{
                                         CalendarContext::autoUpdating()}};
                                 });
        });
    }
    if (m_deps.browserContext) {
        add([&](CancellationToken token) {
            return browserPollProducer(weak, m_deps.sleeper, m_browserObservationInterval, token);
        });
    }
}

// ---- pause and resume --------------------------------------------------------------------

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

// ---- persistence, barrier, final flush ---------------------------------------------------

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

// ---- boundaries, sleep and idle ----------------------------------------------------------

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

// ---- frontmost application and context ---------------------------------------------------

void CaptureCoordinator::advanceAccountedThrough(Instant instant) {
    if (!m_accountedThrough || !(*m_accountedThrough > instant))
        m_accountedThrough = instant;
}

QCoro::Task<> CaptureCoordinator::observeFrontmost(FrontmostApplicationSnapshot snapshot) {
    advanceAccountedThrough(snapshot.observedAt);
    m_pendingSnapshot = snapshot;
    wakeBrowserPoll();
    const FocusedContext context = co_await readFocusedWindow(snapshot);
    const std::optional<BrowserDomain> domain = co_await browserDomainForObservation(snapshot);
    m_currentSnapshot = snapshot;
    m_pendingSnapshot.reset();
    m_currentFocusedContext = context;
    m_currentBrowserDomain = domain;
    SegmentInput input = SegmentInput::observation(ContextObservation{
        snapshot.identity, context, domain, evidenceFor(context), snapshot.observedAt});
    co_await apply(std::move(input));
}

QCoro::Task<FocusedContext>
CaptureCoordinator::readFocusedWindow(FrontmostApplicationSnapshot snapshot) {
    if (m_permission != CapturePermissionState::granted || !m_retainsTitleContext ||
        !m_deps.focusedWindowProvider)
        co_return FocusedContext::none();
    FocusedWindowReading reading =
        co_await m_deps.focusedWindowProvider->focusedWindow(snapshot, 2.0f);
    if (reading.kind == FocusedWindowReading::Kind::cannotComplete)
        reading = co_await m_deps.focusedWindowProvider->focusedWindow(snapshot, 4.0f);
    if (reading.kind == FocusedWindowReading::Kind::apiDisabled && m_deps.permissionMonitor)
        m_deps.permissionMonitor->reportAccessDisabled();
    co_return contextOf(reading);
}

std::optional<SupportedBrowser>
CaptureCoordinator::supportedBrowserFor(const QString& bundleIdentifier) const {
    if (!m_deps.browserContext)
        return std::nullopt;
    const QList<SupportedBrowser>& all = SupportedBrowser::all();
    const auto entry = std::find_if(all.begin(), all.end(), [&](const SupportedBrowser& browser) {
        return browser.bundleIdentifier == bundleIdentifier;
    });
    if (entry == all.end() || !m_deps.browserContext->supportedBrowsers().contains(*entry))
        return std::nullopt;
    return *entry;
}

QCoro::Task<std::optional<BrowserDomain>>
CaptureCoordinator::browserDomainForObservation(FrontmostApplicationSnapshot snapshot) {
    if (!m_browserContextEnabled || !m_deps.browserContext)
        co_return std::nullopt;
    const std::optional<SupportedBrowser> browser =
        supportedBrowserFor(snapshot.identity.bundleIdentifier);
    if (!browser || !frontmostStillMatches(snapshot))
        co_return std::nullopt;
    auto reader = m_deps.browserContext;
    const BrowserDomainReading reading = co_await reader->readDomain(browser->bundleIdentifier);
    if (reading.kind == BrowserDomainReading::Kind::domain)
        co_return reading.domainValue;
    co_return std::nullopt;
}

bool CaptureCoordinator::frontmostStillMatches(const FrontmostApplicationSnapshot& snapshot) const {
    const std::optional<FrontmostApplicationSnapshot> now =
        m_deps.frontmostProvider->currentSnapshot();
    return now && now->identity.bundleIdentifier == snapshot.identity.bundleIdentifier &&
           now->processIdentifier == snapshot.processIdentifier;
}

QCoro::Task<> CaptureCoordinator::observeCurrentFrontmost(Instant at) {
    if (isPaused() || m_isEvidenceBarrierActive || hasOpenSuspension())
        co_return;
    std::optional<FrontmostApplicationSnapshot> snapshot =
        m_deps.frontmostProvider->currentSnapshot();
    if (!snapshot) {
        co_await applyGap(GapReason::noObservation, at);
        co_return;
    }
    snapshot->observedAt = at;
    co_await observeFrontmost(*snapshot);
}

std::optional<FrontmostApplicationSnapshot> CaptureCoordinator::browserSamplingTarget() const {
    if (!m_browserContextEnabled || !isActive() || m_isEvidenceBarrierActive ||
        hasOpenSuspension() || !m_deps.browserContext)
        return std::nullopt;
    const std::optional<FrontmostApplicationSnapshot>& candidate =
        m_pendingSnapshot ? m_pendingSnapshot : m_currentSnapshot;
    if (!candidate || !supportedBrowserFor(candidate->identity.bundleIdentifier))
        return std::nullopt;
    return candidate;
}

QCoro::Task<> CaptureCoordinator::sampleBrowserDomain(CancellationToken token) {
    if (!m_deps.browserContext)
        co_return;
    const std::optional<FrontmostApplicationSnapshot> target = browserSamplingTarget();
    if (!target || !frontmostStillMatches(*target))
        co_return;
    auto reader = m_deps.browserContext;
    const QString bundleIdentifier = target->identity.bundleIdentifier;
    const BrowserDomainReading reading = co_await reader->readDomain(bundleIdentifier);
    if (token.isCancelled() || !m_inputContinuation)
        co_return;
    send({PipelineInput::BrowserDomain{reading, bundleIdentifier, m_deps.timeSource->now()}});
}

QCoro::Task<> CaptureCoordinator::handleBrowserDomain(BrowserDomainReading reading,
                                                      QString browserBundleIdentifier, Instant at) {
    if (isPaused() || m_isEvidenceBarrierActive || hasOpenSuspension() || !m_browserContextEnabled)
        co_return;
    if (!m_currentSnapshot ||
        m_currentSnapshot->identity.bundleIdentifier != browserBundleIdentifier)
        co_return;
    const std::optional<BrowserDomain> domain =
        reading.kind == BrowserDomainReading::Kind::domain ? reading.domainValue : std::nullopt;
    if (domain == m_currentBrowserDomain)
        co_return;
    advanceAccountedThrough(at);
    m_currentBrowserDomain = domain;
    SegmentInput input = SegmentInput::observation(
        ContextObservation{m_currentSnapshot->identity, m_currentFocusedContext, domain,
                           evidenceFor(m_currentFocusedContext), at});
    co_await apply(std::move(input));
}

} // namespace marrowby
