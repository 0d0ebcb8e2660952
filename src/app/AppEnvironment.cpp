#include "app/AppEnvironment.h"

#include "app/AssignIfChanged.h"
#include "app/CapturePresentation.h"
#include "app/DetachedTask.h"
#include "app/UserDefaults.h"
#include "capture/AccessibilityPermissionMonitor.h"
#include "capture/CaptureCoordinator.h"
#include "domain/FailureText.h"
#include "domain/Loggers.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "store/StoreWorker.h"

#include <QCoroFuture>
#include <QSemaphore>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

namespace marrowby {

namespace {

// How long closing waits for store jobs already started to answer.
constexpr int kShutdownAnswerTimeoutMs = 5000;

QPointer<AppEnvironment>& currentEnvironment() {
    static QPointer<AppEnvironment> environment;
    return environment;
}

} // namespace

AppEnvironment::AppEnvironment(Configuration configuration, Services services, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_services(std::move(services)) {
    if (!m_services.openStore)
        m_services.openStore = [](bool inMemory) {
            return StoreContainer::makeModelContainer(inMemory);
        };
    if (!m_services.timeSource)
        m_services.timeSource = std::make_shared<SystemTimeSource>();
    m_preferences = m_services.preferences;
    if (!m_preferences)
        m_preferences = std::make_shared<AppPreferences>(std::make_shared<UserDefaults>());
    checkTrustDirectly();
    currentEnvironment() = this;
    m_history =
        new HistoryDeletion({[this] { return activityDataStore(); },
                             [this]() -> CaptureWriterBarrier* { return m_coordinator.get(); }},
                            this);
    connect(m_history, &HistoryDeletion::deleted, this,
            [this] { setActivityDataRevision(m_activityDataRevision + 1); });
    m_retention = new RetentionCleanup({m_preferences, m_history, m_services.timeSource,
                                        m_services.sleeper, [this] { return activityDataStore(); }},
                                       this);
    if (m_services.opensStoreInBackground) {
        StoreOpening opening;
        try {
            lockStoreForOpening();
        } catch (...) {
            opening.error = std::current_exception();
            finishLaunchOpening(opening);
            return;
        }
        // Usually the store answers at once and everything goes on as if it had opened in
        // place; a store another program holds is waited for with the windows already up.
        auto done = std::make_shared<QSemaphore>();
        QFuture<StoreOpening> future = openInBackground(done);
        if (done->tryAcquire(1, kStoreOpenPatienceMilliseconds)) {
            finishLaunchOpening(future.result());
            return;
        }
        m_isOpeningStore = true;
        qCInfo(persistenceLog(), "The local store is slow to open; the windows do not wait for it");
        m_launchOpening.emplace(awaitLaunchOpening(this, std::move(future)));
        return;
    }
    StoreOpening opening;
    try {
        connectStore();
    } catch (...) {
        opening.error = std::current_exception();
    }
    finishLaunchOpening(opening);
}

QCoro::Task<> AppEnvironment::awaitLaunchOpening(QPointer<AppEnvironment> self,
                                                 QFuture<StoreOpening> opening) {
    const StoreOpening outcome = co_await opening;
    if (!self)
        co_return;
    self->m_isOpeningStore = false;
    self->finishLaunchOpening(outcome);
}

void AppEnvironment::finishLaunchOpening(const StoreOpening& opening) {
    try {
        if (opening.error)
            std::rethrow_exception(opening.error);
        if (opening.container)
            attachStore(opening.container);
    } catch (const std::exception& error) {
        setStoreProblem(storeProblemText(std::current_exception()));
        qCCritical(persistenceLog(), "Local store unavailable: %s", error.what());
    } catch (...) {
        setStoreProblem(storeProblemText(std::current_exception()));
    }
    // Whether or not the store opened: a cleanup that fails waits for its next day.
    m_retention->scheduleAutomaticCleanup();
}

QFuture<AppEnvironment::StoreOpening>
AppEnvironment::openInBackground(std::shared_ptr<QSemaphore> done) const {
    return QtConcurrent::run(
        [open = m_services.openStore, inMemory = m_configuration.usesInMemoryStore, done] {
            StoreOpening opening;
            try {
                opening.container = open(inMemory);
                if (!opening.container)
                    throw StoreError(kStoreProblemFallback);
            } catch (...) {
                opening.error = std::current_exception();
            }
            if (done)
                done->release();
            return opening;
        });
}

AppEnvironment::~AppEnvironment() {
    m_statusTask.abandon();
    m_isEnding = true; // nobody is told about a billing seed that ends now
    // Reads and writes still under way were started by screens and models that expect their
    // answer from the event loop, which has stopped by now; they get it here, so each of
    // those coroutines ends (their owners are gone, which they check) instead of staying
    // suspended with the store it holds. An ordered quit has already awaited the billing seed
    // (finishOwnWrites); without one (a hosted run, a test) the seed's answer comes here too, so
    // the process never ends under the store's thread while that write is under way.
    if (!StoreWorker::deliverPendingAnswers(kShutdownAnswerTimeoutMs))
        qCWarning(persistenceLog(), "Store work was still running when the app closed");
}

AppEnvironment* AppEnvironment::current() {
    return currentEnvironment();
}

std::shared_ptr<ActivitySegmentRepository> AppEnvironment::repository() const {
    return m_repository;
}

QString AppEnvironment::storeProblemText(const std::exception_ptr& error) {
    return failureText(error, kStoreProblemFallback);
}

ActivityDataRepository* AppEnvironment::activityDataStore() const {
    return m_reviewStore.get();
}

QCoro::Task<ActivityDeletionSummary> AppEnvironment::deleteActivityData(ActivityDataScope scope) {
    co_return co_await m_history->deleteActivityData(std::move(scope));
}

void AppEnvironment::setActivityDataRevision(qint64 revision) {
    assignIfChanged(this, m_activityDataRevision, revision,
                    &AppEnvironment::activityDataRevisionChanged);
}

void AppEnvironment::lockStoreForOpening() {
    if (m_services.lockStore && !m_configuration.usesInMemoryStore)
        m_services.lockStore();
}

void AppEnvironment::connectStore() {
    lockStoreForOpening();
    std::shared_ptr<StoreContainer> container =
        m_services.openStore(m_configuration.usesInMemoryStore);
    if (!container)
        throw StoreError(kStoreProblemFallback);
    attachStore(std::move(container));
}

void AppEnvironment::attachStore(std::shared_ptr<StoreContainer> container) {
    auto repository = std::make_shared<PersistentActivitySegmentRepository>(container);
    auto reviewStore = std::make_shared<PersistentReviewStore>(container);
    m_repository = std::move(repository);
    emit repositoryChanged();
    m_reviewStore = std::move(reviewStore);
    m_isBillingInitialized = false;
    emit reviewStoreChanged();
    seedBillingCurrency();
    if (m_configuration.captureEnabled && !m_coordinator && m_services.makeCaptureProviders)
        buildCapture();
}

void AppEnvironment::seedBillingCurrency() {
    m_billingInitialization.emplace(
        runBillingSeed(QPointer<AppEnvironment>(this), m_reviewStore, m_configuration.locale));
}

QCoro::Task<> AppEnvironment::finishOwnWrites() {
    if (m_billingInitialization && !m_billingInitialization->isReady())
        co_await *m_billingInitialization;
}

QCoro::Task<> AppEnvironment::runBillingSeed(QPointer<AppEnvironment> self,
                                             std::shared_ptr<PersistentReviewStore> store,
                                             QLocale locale) {
    try {
        co_await store->seedBillingCurrency(locale);
    } catch (const std::exception& error) {
        qCCritical(persistenceLog(), "Billing currency initialisation failed: %s", error.what());
    }
    if (!self || self->m_reviewStore != store)
        co_return;
    self->m_isBillingInitialized = true;
    if (!self->m_isEnding)
        emit self->billingInitialized();
}

void AppEnvironment::buildCapture() {
    const CaptureProviders providers = m_services.makeCaptureProviders();
    m_permissionMonitor = std::make_shared<AccessibilityPermissionMonitor>(
        m_services.trustProbe, m_services.sleeper, kPermissionPollInterval);
    CaptureCoordinator::Dependencies deps;
    deps.frontmostProvider = providers.frontmost;
    deps.focusedWindowProvider = providers.focusedWindow;
    deps.permissionMonitor = m_permissionMonitor;
    deps.boundaryProvider = providers.boundaries;
    deps.idleProvider = providers.idle;
    deps.repository =
        m_services.captureRepository ? m_services.captureRepository(m_repository) : repository();
    deps.timeSource = m_services.timeSource;
    deps.pauseStore = m_services.pauseStore;
    deps.browserContext = m_services.browserContext;
    deps.trustProbe = m_services.trustProbe;
    deps.sleeper = m_services.sleeper;
    deps.timeZoneChanges = providers.timeZoneChanges;
    // The title-context flag is copied once, here; the browser flag follows the settings.
    m_coordinator = CaptureCoordinator::create(deps, CalendarContext::autoUpdating(),
                                               m_preferences->retainsTitleContext(),
                                               m_preferences->browserContextEnabled());
    startStatusMirror();
    m_coordinator->start();
    refreshBrowserContextState();
    qCInfo(appLog(), "Capture started");
}

void AppEnvironment::startStatusMirror() {
    m_statusTask = mirrorStatus(this, m_coordinator);
}

AbandonableTask AppEnvironment::mirrorStatus(QPointer<AppEnvironment> self,
                                             std::shared_ptr<CaptureCoordinator> coordinator) {
    AsyncStream<CaptureStatus> statuses = coordinator->takeStatusStream();
    coordinator.reset(); // the mirror never keeps capture alive
    for (;;) {
        std::optional<CaptureStatus> status = co_await statuses.next();
        if (!status || !self)
            co_return;
        self->setCaptureStatus(*status);
        self->setPermissionState(status->permission);
    }
}

QCoro::Task<> AppEnvironment::retryStore() {
    if (!m_storeProblem || m_isRetryingStore)
        co_return;
    QPointer<AppEnvironment> self(this);
    setRetryingStore(true);
    QString lastProblem;
    QByteArray lastDescription;
    for (int attempt = 1; attempt <= kStoreRetryAttempts; ++attempt) {
        try {
            if (m_services.opensStoreInBackground) {
                lockStoreForOpening();
                const StoreOpening opening = co_await openInBackground(nullptr);
                if (!self)
                    co_return;
                if (opening.error)
                    std::rethrow_exception(opening.error);
                attachStore(opening.container);
            } else {
                connectStore();
            }
            setStoreProblem(std::nullopt);
            setStoreRetryMessage(std::nullopt);
            qCInfo(persistenceLog(), "Local store opened on retry %d", attempt);
            m_retention->scheduleAutomaticCleanup();
            setRetryingStore(false);
            co_return;
        } catch (const std::exception& error) {
            lastProblem = storeProblemText(std::current_exception());
            lastDescription = error.what();
        }
        if (attempt < kStoreRetryAttempts) {
            std::shared_ptr<ContinuousClockSleeping> sleeper = m_services.sleeper;
            co_await sleeper->sleep(kStoreRetryDelay);
            if (!self)
                co_return;
        }
    }
    setStoreProblem(lastProblem);
    setStoreRetryMessage(
        QStringLiteral("Tried %1 times. Nothing was deleted or reset.").arg(kStoreRetryAttempts));
    qCCritical(persistenceLog(), "Local store retry exhausted: %s", lastDescription.constData());
    setRetryingStore(false);
}

// Permission state.

void AppEnvironment::checkTrustDirectly() {
    const bool trusted = m_services.trustProbe && m_services.trustProbe->isTrusted();
    setPermissionState(trusted ? CapturePermissionState::granted
                               : CapturePermissionState::notGranted);
}

void AppEnvironment::checkDesktopExtension() {
    if (!m_services.desktopExtension)
        return;
    const DesktopExtensionState state = m_services.desktopExtension->state();
    if (m_desktopExtensionState == state)
        return;
    m_desktopExtensionState = state;
    emit desktopExtensionChanged();
}

void AppEnvironment::installDesktopExtension() {
    if (!m_services.desktopExtension)
        return;
    const QString problem = m_services.desktopExtension->install();
    if (!problem.isEmpty())
        qCWarning(appLog(), "%s", qUtf8Printable(problem));
    const bool changed = problem != m_desktopExtensionProblem;
    m_desktopExtensionProblem = problem;
    if (changed)
        emit desktopExtensionChanged();
    startDetached(refreshAccessibilityPermission(), "Checking accessibility access");
}

QCoro::Task<> AppEnvironment::refreshAccessibilityPermission() {
    checkDesktopExtension();
    if (m_coordinator && m_permissionMonitor) {
        // The answer reaches permissionState through the status mirror.
        m_permissionMonitor->refresh();
        co_return;
    }
    checkTrustDirectly();
}

void AppEnvironment::refreshBrowserContextState() {
    if (!m_preferences->browserContextEnabled()) {
        setBrowserContextStateValue(BrowserContextState::off);
        return;
    }
    if (!m_services.browserContext) {
        setBrowserContextStateValue(BrowserContextState::unavailable);
        return;
    }
    if (m_browserContextStateCancelled)
        *m_browserContextStateCancelled = true;
    m_browserContextStateCancelled = std::make_shared<bool>(false);
    m_browserContextStateTask.emplace(
        queryBrowserContext(this, m_services.browserContext, m_browserContextStateCancelled));
}

QCoro::Task<> AppEnvironment::queryBrowserContext(QPointer<AppEnvironment> self,
                                                  std::shared_ptr<BrowserDomainProviding> reader,
                                                  std::shared_ptr<bool> cancelled) {
    QList<AutomationConsent> answers;
    for (const SupportedBrowser& browser : reader->supportedBrowsers())
        answers.append(co_await reader->automationAccessStatus(browser.bundleIdentifier));
    if (*cancelled || !self)
        co_return;
    self->setBrowserContextStateValue(marrowby::browserContextState(true, true, answers));
}

void AppEnvironment::setBrowserContextEnabled(bool enabled) {
    if (m_isResolvingBrowserContext)
        return;
    if (enabled) {
        if (!m_services.browserContext) {
            setBrowserContextStateValue(BrowserContextState::unavailable);
            return;
        }
        setResolvingBrowserContext(true);
        m_browserContextTask.emplace(requestBrowserContext(this, m_services.browserContext));
        return;
    }
    m_browserContextTask.reset();
    m_preferences->setBrowserContextEnabled(false);
    if (m_coordinator)
        m_coordinator->setBrowserContextEnabled(false);
    setBrowserContextStateValue(BrowserContextState::off);
}

QCoro::Task<>
AppEnvironment::requestBrowserContext(QPointer<AppEnvironment> self,
                                      std::shared_ptr<BrowserDomainProviding> reader) {
    bool granted = false;
    BrowserContextState fallback = BrowserContextState::needsPermission;
    for (const SupportedBrowser& browser : reader->supportedBrowsers()) {
        switch (co_await reader->requestAutomationAccess(browser.bundleIdentifier)) {
        case AutomationConsent::granted:
            granted = true;
            break;
        case AutomationConsent::denied:
            fallback = BrowserContextState::denied;
            break;
        case AutomationConsent::needsConsent:
        case AutomationConsent::browserNotRunning:
            break;
        }
    }
    if (!self)
        co_return;
    self->setResolvingBrowserContext(false);
    self->m_preferences->setBrowserContextEnabled(granted);
    if (self->m_coordinator)
        self->m_coordinator->setBrowserContextEnabled(granted);
    if (granted)
        self->refreshBrowserContextState();
    else
        self->setBrowserContextStateValue(fallback);
}

// Capture control.

void AppEnvironment::pauseCapture(std::optional<Instant> until) {
    if (m_coordinator)
        m_coordinator->requestPause(until, 0, m_services.timeSource->now());
}

void AppEnvironment::pauseCaptureForOption(TimedPauseOption option) {
    const Instant now = m_services.timeSource->now();
    const RequestedPause pause =
        RequestedPause::forOption(option, now, CalendarContext::autoUpdating());
    if (!pause.deadline) {
        pauseCapture(std::nullopt);
        return;
    }
    if (m_coordinator)
        m_coordinator->requestPause(pause.deadline, pause.length, m_services.timeSource->now());
}

void AppEnvironment::resumeCapture() {
    if (m_coordinator)
        m_coordinator->requestResume(m_services.timeSource->now());
}

QString AppEnvironment::menuBarStatusText() const {
    return statusText(m_captureStatus);
}

UnsavedCapture AppEnvironment::unsavedCapture() const {
    if (!m_coordinator)
        return {};
    const CaptureCoordinator::UnsavedActivity unsaved = m_coordinator->unsavedActivity();
    return {unsaved.segmentCount, unsaved.seconds};
}

std::optional<QuitWarning> AppEnvironment::quitWarning() const {
    return marrowby::quitWarning(m_captureStatus, unsavedCapture());
}

QString AppEnvironment::statusText(const CaptureStatus& status) {
    const CapturePresentation presentation = CapturePresentation::of(status);
    if (presentation.kind == CapturePresentation::Kind::held)
        return heldCaptureText(*presentation.failure);
    switch (status.runtime.kind) {
    case CaptureRuntimeState::Kind::paused:
        if (status.runtime.until) {
            const QTime time =
                status.runtime.until->toDateTime().toTimeZone(QTimeZone::systemTimeZone()).time();
            return QStringLiteral("Paused until ") + QLocale().toString(time, QLocale::ShortFormat);
        }
        return QStringLiteral("Paused until you resume");
    case CaptureRuntimeState::Kind::stopped:
        return QStringLiteral("Not capturing");
    case CaptureRuntimeState::Kind::active:
        break;
    }
    // Without window access capture records applications but no window titles.
    return status.permission == CapturePermissionState::granted
               ? QStringLiteral("Capturing")
               : QStringLiteral("Work context is limited");
}

// Observed values: observers hear only of changes.

void AppEnvironment::setStoreProblem(std::optional<QString> problem) {
    assignIfChanged(this, m_storeProblem, std::move(problem), &AppEnvironment::storeProblemChanged);
}

void AppEnvironment::setStoreRetryMessage(std::optional<QString> message) {
    assignIfChanged(this, m_storeRetryMessage, std::move(message),
                    &AppEnvironment::storeRetryMessageChanged);
}

void AppEnvironment::setRetryingStore(bool retrying) {
    assignIfChanged(this, m_isRetryingStore, retrying, &AppEnvironment::isRetryingStoreChanged);
}

void AppEnvironment::setCaptureStatus(const CaptureStatus& status) {
    assignIfChanged(this, m_captureStatus, status, &AppEnvironment::captureStatusChanged);
}

void AppEnvironment::setPermissionState(CapturePermissionState state) {
    assignIfChanged(this, m_permissionState, state, &AppEnvironment::permissionStateChanged);
}

void AppEnvironment::setBrowserContextStateValue(BrowserContextState state) {
    assignIfChanged(this, m_browserContextState, state,
                    &AppEnvironment::browserContextStateChanged);
}

void AppEnvironment::setResolvingBrowserContext(bool resolving) {
    assignIfChanged(this, m_isResolvingBrowserContext, resolving,
                    &AppEnvironment::isResolvingBrowserContextChanged);
}

} // namespace marrowby
