#pragma once

#include "capture/AccessibilityPermissionMonitor.h"
#include "capture/AccessibilityTrustProbing.h"
#include "capture/AsyncStream.h"
#include "capture/BrowserDomainProviding.h"
#include "capture/CancellationToken.h"
#include "capture/CapturePauseStoring.h"
#include "capture/CaptureWriterBarrier.h"
#include "capture/ContinuousClockSleeping.h"
#include "capture/FocusedWindowProviding.h"
#include "capture/FrontmostApplicationProviding.h"
#include "capture/IdleStateProviding.h"
#include "capture/OneShot.h"
#include "capture/PipelineInput.h"
#include "capture/SegmentBuilder.h"
#include "capture/ShutdownRetryPolicy.h"
#include "capture/SystemBoundaryProviding.h"
#include "capture/TimeZoneChangeProviding.h"
#include "domain/CaptureStatus.h"
#include "domain/LocalDay.h"
#include "store/ActivitySegmentRepository.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>
#include <vector>

namespace marrowby {

// Owns recording. Platform events arrive as `PipelineInput` values on one unbounded queue that
// a single consumer drains in order on the main thread; each input becomes at most one input of
// the segment builder, whose closed segments wait in `pendingSegments` until the store has
// saved them. The coordinator publishes its status on a second stream, keeps or restores the
// user's pause and serves history deletion as its writer barrier.
//
// Everything runs on the main thread, except a browser poll the reader runs on its own thread
// (`BrowserDomainPoll`), which hands over only readings that differ from what the coordinator
// holds. The coordinator is shared-owned: the consumer holds it until the input queue ends, the
// producer and expiry tasks hold it weakly and end when it is gone. One coordinator serves one
// start-to-shutdown cycle.
class CaptureCoordinator final : public CaptureWriterBarrier,
                                 public std::enable_shared_from_this<CaptureCoordinator> {
public:
    struct Dependencies {
        std::shared_ptr<FrontmostApplicationProviding> frontmostProvider;
        std::shared_ptr<FocusedWindowProviding> focusedWindowProvider;
        std::shared_ptr<AccessibilityPermissionMonitor> permissionMonitor;
        std::shared_ptr<SystemBoundaryProviding> boundaryProvider;
        std::shared_ptr<IdleStateProviding> idleProvider;
        std::shared_ptr<ActivitySegmentRepository> repository;
        std::shared_ptr<TimeSource> timeSource;
        std::shared_ptr<CapturePauseStoring> pauseStore;
        // Absent: no browser polling at all.
        std::shared_ptr<BrowserDomainProviding> browserContext;
        // The trust check made once when capture starts, without a prompt.
        std::shared_ptr<AccessibilityTrustProbing> trustProbe;
        // Waits on the continuous clock (pause expiry, polls, the final flush).
        std::shared_ptr<ContinuousClockSleeping> sleeper;
        // Absent: time-zone changes are not listened for.
        std::shared_ptr<TimeZoneChangeProviding> timeZoneChanges;
    };

    struct MachineSuspension {
        Instant startedAt;
        double awakeAtStart = 0;
    };
    struct MachineSuspensions {
        std::optional<MachineSuspension> sleep;
        std::optional<MachineSuspension> session;
    };
    struct LastResume {
        std::optional<Instant> systemWake;
        std::optional<Instant> sessionActive;
        // Keeps the later of the stored and the given instant; a slot never moves backwards.
        void record(SystemResumeCause cause, Instant at);
    };
    struct AwakeSample {
        Instant at;
        double awakeSeconds = 0;
    };

    static constexpr double kIdleThreshold = 300.0;
    static constexpr double kIdlePollInterval = 15.0;
    static constexpr double kSleepDetectionThreshold = 60.0;
    static constexpr double kBrowserObservationInterval = 3.0;

    static std::shared_ptr<CaptureCoordinator> create(Dependencies dependencies,
                                                      CalendarContext calendarContext,
                                                      bool retainsTitleContext,
                                                      bool browserContextEnabled);
    ~CaptureCoordinator() override;
    CaptureCoordinator(const CaptureCoordinator&) = delete;
    CaptureCoordinator& operator=(const CaptureCoordinator&) = delete;

    // Starts capture; does nothing unless stopped.
    void start();
    // Stops capture, runs the final flush and reports it.
    QCoro::Task<CaptureShutdownOutcome> shutdown();
    // Asks the permission monitor to show the system prompt. The new state arrives later
    // through the permission producer.
    QCoro::Task<> requestAccessibilityAccess();

    // Every published status, in order. There is one stream per coordinator; the first call
    // takes it, later calls get an invalid stream.
    AsyncStream<CaptureStatus> takeStatusStream() { return std::move(m_statusStream); }
    const CaptureStatus& currentStatus() const { return m_currentStatus; }

    // The environment's pause and resume requests; silently not sent once capture stopped.
    void requestPause(std::optional<Instant> until, double duration, Instant at);
    void requestResume(Instant at);
    // Answered once every input queued before it has been handled.
    QCoro::Task<> coordinationPoint();

    bool browserContextEnabled() const { return m_browserContextEnabled; }
    void setBrowserContextEnabled(bool enabled);
    // Whether the browser poll is waiting on its interval (true) or resting until a supported
    // browser is observed with browser context on (false).
    bool isBrowserPollTicking() const {
        return m_browserPoll ? m_browserPoll->isRunning() : m_browserPollTicking;
    }
    bool retainsTitleContext() const { return m_retainsTitleContext; }

    // CaptureWriterBarrier
    bool holdsUnsavedEvidence(const std::optional<DateInterval>& interval) const override;
    QCoro::Task<CaptureWriterBarrierOutcome> resolveEvidenceForDeletion() override;
    QCoro::Task<> releaseAfterDeletion() override;

    // Read-only views of the state, for the environment's diagnostics and for tests.
    const CaptureRuntimeState& runtime() const { return m_runtime; }
    const QList<ActivitySegment>& pendingSegments() const { return m_pendingSegments; }
    const SegmentBuilder& builder() const { return m_builder; }
    bool isIdle() const { return m_isIdle; }
    bool isEvidenceBarrierActive() const { return m_isEvidenceBarrierActive; }
    const MachineSuspensions& machineSuspensions() const { return m_machineSuspensions; }
    const LastResume& lastResume() const { return m_lastResume; }
    std::optional<Instant> accountedThrough() const { return m_accountedThrough; }
    std::optional<Instant> evidenceHorizon() const;
    const ShutdownRetryPolicy& shutdownRetryPolicy() const { return m_shutdownRetryPolicy; }

    // What a stop now would have to save: the pending segments and the open one.
    struct UnsavedActivity {
        long segmentCount = 0;
        double seconds = 0;
        bool operator==(const UnsavedActivity&) const = default;
    };
    UnsavedActivity unsavedActivity() const;

private:
    CaptureCoordinator(Dependencies dependencies, CalendarContext calendarContext,
                       bool retainsTitleContext, bool browserContextEnabled);

    struct RunningTask {
        QCoro::Task<> task;
        CancellationToken token;
    };

    // Consumer and dispatch.
    void startConsumer();
    void startProducers();
    void primeInputs();
    bool send(PipelineInput input);
    QCoro::Task<> handleInput(PipelineInput input);
    QCoro::Task<> apply(SegmentInput input);
    QCoro::Task<> applyGap(GapReason reason, Instant at);
    QCoro::Task<> applyIdleChange(bool isIdle, Instant at);
    void publishStatus();
    QCoro::Task<CaptureShutdownOutcome> finishInputs();
    bool isPaused() const { return m_runtime.kind == CaptureRuntimeState::Kind::paused; }
    bool isActive() const { return m_runtime.kind == CaptureRuntimeState::Kind::active; }
    bool isStopped() const { return m_runtime.kind == CaptureRuntimeState::Kind::stopped; }
    bool hasOpenSuspension() const {
        return m_machineSuspensions.sleep || m_machineSuspensions.session;
    }
    Instant flooredAtHorizon(Instant instant) const;

    // Pause and resume.
    CaptureRuntimeState restoredRuntime();
    QCoro::Task<> handlePause(std::optional<Instant> until, double duration, Instant at);
    QCoro::Task<> handleResume(Instant at);
    void schedulePauseExpiry(std::optional<Instant> deadline);
    // Cancels the pause expiry, if one waits; shutdown awaits its end.
    void retirePauseExpiry();

    // Persistence, the barrier and the final flush.
    QCoro::Task<> persistPending();
    // Publishes a change of the save failure; the next accepted save clears it.
    void setSaveFailure(std::optional<CaptureSaveFailure> failure);
    QCoro::Task<CaptureWriterBarrierOutcome> handleResolveForDeletion();
    QCoro::Task<> handleReleaseAfterDeletion();
    QCoro::Task<CaptureShutdownOutcome> flushWithRetries();

    // Boundaries, sleep and idle.
    QCoro::Task<> handleBoundary(SystemBoundary boundary);
    QCoro::Task<> handleIdleSample(double idleSeconds, double awakeSeconds, Instant at);
    void beginMachineSuspension(GapReason reason, Instant at);
    void endMachineSuspension(SystemResumeCause cause);
    QCoro::Task<> recoverMissedWake(MachineSuspension suspension, Instant at, double awakeSeconds);
    QCoro::Task<> detectUnreportedSleep(Instant at, double awakeSeconds);

    // Frontmost application and context.
    QCoro::Task<> observeFrontmost(FrontmostApplicationSnapshot snapshot);
    QCoro::Task<FocusedContext> readFocusedWindow(FrontmostApplicationSnapshot snapshot);
    QCoro::Task<std::optional<BrowserDomain>>
    browserDomainForObservation(FrontmostApplicationSnapshot snapshot);
    QCoro::Task<> observeCurrentFrontmost(Instant at);
    bool frontmostStillMatches(const FrontmostApplicationSnapshot& snapshot) const;
    std::optional<FrontmostApplicationSnapshot> browserSamplingTarget() const;
    std::optional<SupportedBrowser> supportedBrowserFor(const QString& bundleIdentifier) const;
    QCoro::Task<> sampleBrowserDomain(CancellationToken token);
    QCoro::Task<> handleBrowserDomain(BrowserDomainReading reading, QString browserBundleIdentifier,
                                      Instant at);
    // Wakes a resting browser poll when there is now something to sample; the poll on the
    // reader's thread instead follows the target: started, moved or stopped.
    void wakeBrowserPoll();
    void followBrowserSamplingTarget();
    // The domain the current observation carries, also told to the poll on the reader's thread.
    void setCurrentBrowserDomain(std::optional<BrowserDomain> domain);
    void advanceAccountedThrough(Instant instant);

    // Producer bodies.
    template <typename Element, typename MakeInput>
    static QCoro::Task<> forwardStream(std::weak_ptr<CaptureCoordinator> weak,
                                       AsyncStream<Element> stream, CancellationToken token,
                                       MakeInput makeInput);
    // Sleeps one `interval`; then the coordinator when it still runs, null when the producer
    // was cancelled (before or during the sleep) or the coordinator is gone.
    static QCoro::Task<std::shared_ptr<CaptureCoordinator>>
    nextPoll(std::weak_ptr<CaptureCoordinator> weak,
             std::shared_ptr<ContinuousClockSleeping> sleeper, double interval,
             CancellationToken token);
    static QCoro::Task<> idlePollProducer(std::weak_ptr<CaptureCoordinator> weak,
                                          std::shared_ptr<ContinuousClockSleeping> sleeper,
                                          double interval, CancellationToken token);
    // Ticks every `interval` while there is a browser to sample; otherwise rests, without any
    // timer, until `wakeBrowserPoll` finds one.
    static QCoro::Task<> browserPollProducer(std::weak_ptr<CaptureCoordinator> weak,
                                             std::shared_ptr<ContinuousClockSleeping> sleeper,
                                             double interval, CancellationToken token);
    static QCoro::Task<> pauseExpiryTask(std::weak_ptr<CaptureCoordinator> weak,
                                         std::shared_ptr<ContinuousClockSleeping> sleeper,
                                         double delay, CancellationToken token);
    static QCoro::Task<> consumeInputs(std::shared_ptr<CaptureCoordinator> self,
                                       AsyncStream<PipelineInput> stream);

    Dependencies m_deps;
    double m_idleThreshold = kIdleThreshold;
    double m_idlePollInterval = kIdlePollInterval;
    double m_sleepDetectionThreshold = kSleepDetectionThreshold;
    ShutdownRetryPolicy m_shutdownRetryPolicy;
    double m_browserObservationInterval = kBrowserObservationInterval;
    SegmentBuilder m_builder;
    CaptureRuntimeState m_runtime = CaptureRuntimeState::stopped();
    bool m_retainsTitleContext = true;
    bool m_browserContextEnabled = false;
    bool m_browserPollTicking = false;
    // Resumed to end the browser poll's rest; present only while it rests.
    std::optional<OneShot<Nothing>> m_browserPollWake;
    // The poll that runs on the reader's own thread, when the reader offers one and the
    // frontmost application can be asked there; it replaces the poll producer. It samples
    // `m_browserPollTarget` (application and process).
    std::unique_ptr<BrowserDomainPoll> m_browserPoll;
    std::optional<std::pair<QString, std::int32_t>> m_browserPollTarget;
    std::optional<FrontmostApplicationSnapshot> m_currentSnapshot;
    FocusedContext m_currentFocusedContext;
    std::optional<FrontmostApplicationSnapshot> m_pendingSnapshot;
    std::optional<BrowserDomain> m_currentBrowserDomain;
    CapturePermissionState m_permission = CapturePermissionState::notGranted;
    bool m_isIdle = false;
    std::optional<AwakeSample> m_lastAwakeSample;
    bool m_isEvidenceBarrierActive = false;
    MachineSuspensions m_machineSuspensions;
    LastResume m_lastResume;
    std::optional<Instant> m_accountedThrough;
    QList<ActivitySegment> m_pendingSegments;
    std::optional<CaptureSaveFailure> m_saveFailure;
    AsyncStream<PipelineInput> m_inputStream;
    std::optional<AsyncStreamContinuation<PipelineInput>> m_inputContinuation;
    AsyncStream<CaptureStatus> m_statusStream;
    AsyncStreamContinuation<CaptureStatus> m_statusContinuation;
    std::optional<QCoro::Task<>> m_consumerTask;
    std::optional<CaptureShutdownOutcome> m_shutdownOutcome;
    std::vector<RunningTask> m_producerTasks;
    std::optional<RunningTask> m_pauseExpiryTask;
    // Cancelled pause expiries that may not have ended yet.
    std::vector<QCoro::Task<>> m_retiredTasks;
    CaptureStatus m_currentStatus;
};

} // namespace marrowby
