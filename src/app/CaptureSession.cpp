/*
 * Holds capture for the running application on the UI thread. start() builds the coordinator once
 * and starts a coroutine that copies each status it publishes into observed properties; pause,
 * resume and the quit queries go through that coordinator when there is one. Accessibility trust
 * is read from the probe until capture is built, and afterwards arrives through the permission
 * monitor and the status mirror. Browser context is asked of the reader in coroutines that hold
 * the session only through a QPointer and check it after their awaits. A request to turn browser
 * context on blocks further toggles and rechecks until it ends.
 */
#include "app/CaptureSession.h"

#include "app/AssignIfChanged.h"
#include "app/DetachedTask.h"
#include "capture/AccessibilityPermissionMonitor.h"
#include "capture/CaptureCoordinator.h"
#include "domain/Loggers.h"

#include <QLocale>
#include <QTimeZone>

namespace marrowby {

CaptureSession::CaptureSession(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    // Gives permissionState a real value before any capture exists, without prompting.
    checkTrustDirectly();
}

CaptureSession::~CaptureSession() = default;

void CaptureSession::start(std::shared_ptr<ActivitySegmentRepository> repository) {
    // A second start, or a session without capture's sources, is ignored.
    if (m_coordinator || !m_services.makeCaptureProviders)
        return;
    const CaptureProviders providers = m_services.makeCaptureProviders();
    // The monitor is kept as well as handed to the coordinator, so refreshAccessibilityPermission
    // can ask it again.
    m_permissionMonitor = std::make_shared<AccessibilityPermissionMonitor>(
        m_services.trustProbe, m_services.sleeper, kPermissionPollInterval);
    CaptureCoordinator::Dependencies deps;
    deps.frontmostProvider = providers.frontmost;
    deps.focusedWindowProvider = providers.focusedWindow;
    deps.permissionMonitor = m_permissionMonitor;
    deps.boundaryProvider = providers.boundaries;
    deps.idleProvider = providers.idle;
    deps.repository = std::move(repository);
    deps.timeSource = m_services.timeSource;
    deps.pauseStore = m_services.pauseStore;
    deps.browserContext = m_services.browserContext;
    deps.trustProbe = m_services.trustProbe;
    deps.sleeper = m_services.sleeper;
    deps.timeZoneChanges = providers.timeZoneChanges;
    // The title-context flag is copied once, here; the browser flag follows the settings.
    m_coordinator = CaptureCoordinator::create(deps, CalendarContext::autoUpdating(),
                                               m_services.preferences->retainsTitleContext(),
                                               m_services.preferences->browserContextEnabled());
    m_statusTask = mirrorStatus(this, m_coordinator);
    m_coordinator->start();
    // Asks the browsers once now that capture runs, unless browser context is off or has no
    // reader.
    refreshBrowserContextState();
    qCInfo(appLog(), "Capture started");
}

void CaptureSession::stopMirroringStatus() {
    m_statusTask.abandon();
}

AbandonableTask CaptureSession::mirrorStatus(QPointer<CaptureSession> self,
                                             std::shared_ptr<CaptureCoordinator> coordinator) {
    // The stream is taken before the coordinator reference is dropped. From here the coroutine
    // holds only the stream and a QPointer.
    AsyncStream<CaptureStatus> statuses = coordinator->takeStatusStream();
    coordinator.reset(); // the mirror never keeps capture alive
    for (;;) {
        std::optional<CaptureStatus> status = co_await statuses.next();
        // Ends when the stream closes or when the session has been destroyed.
        if (!status || !self)
            co_return;
        self->setCaptureStatus(*status);
        // Permission follows the coordinator's status, which is how the monitor's answers reach
        // permissionState.
        self->setPermissionState(status->permission);
    }
}

// Permission state.

void CaptureSession::checkTrustDirectly() {
    // A missing probe counts as not granted.
    const bool trusted = m_services.trustProbe && m_services.trustProbe->isTrusted();
    setPermissionState(trusted ? CapturePermissionState::granted
                               : CapturePermissionState::notGranted);
}

void CaptureSession::checkDesktopExtension() {
    if (!m_services.desktopExtension)
        return;
    const DesktopExtensionState state = m_services.desktopExtension->state();
    // The field starts empty, so the first check always emits; later checks emit only on a change.
    if (m_desktopExtensionState == state)
        return;
    m_desktopExtensionState = state;
    emit desktopExtensionChanged();
}

void CaptureSession::installDesktopExtension() {
    if (!m_services.desktopExtension)
        return;
    const QString problem = m_services.desktopExtension->install();
    if (!problem.isEmpty())
        qCWarning(appLog(), "%s", qUtf8Printable(problem));
    // Compared before assigning, so the signal fires for a new problem and also when a problem
    // clears to empty.
    const bool changed = problem != m_desktopExtensionProblem;
    m_desktopExtensionProblem = problem;
    if (changed)
        emit desktopExtensionChanged();
    // Runs detached: nothing awaits it, and a thrown exception is logged.
    startDetached(refreshAccessibilityPermission(), "Checking accessibility access");
}

QCoro::Task<> CaptureSession::refreshAccessibilityPermission() {
    checkDesktopExtension();
    if (m_coordinator && m_permissionMonitor) {
        // The answer reaches permissionState through the status mirror.
        m_permissionMonitor->refresh();
        co_return;
    }
    // Before capture is built there is no monitor, so trust is read from the probe directly.
    checkTrustDirectly();
}

void CaptureSession::refreshBrowserContextState() {
    if (!m_services.preferences->browserContextEnabled()) {
        setBrowserContextStateValue(BrowserContextState::off);
        return;
    }
    if (!m_services.browserContext) {
        setBrowserContextStateValue(BrowserContextState::unavailable);
        return;
    }
    // Marks the previous query cancelled so its late answer is dropped. Each query gets a fresh
    // flag, so only the latest can set the state.
    if (m_browserContextStateCancelled)
        *m_browserContextStateCancelled = true;
    m_browserContextStateCancelled = std::make_shared<bool>(false);
    // Replacing the old task does not stop it; the flag set above is what discards its result.
    m_browserContextStateTask.emplace(
        queryBrowserContext(this, m_services.browserContext, m_browserContextStateCancelled));
}

void CaptureSession::recheckBrowserContext() {
    // While a request to turn browser context on runs, its outcome decides the state, so no query
    // is started to overwrite it.
    if (m_services.preferences->browserContextEnabled() && !m_isResolvingBrowserContext)
        refreshBrowserContextState();
}

QCoro::Task<> CaptureSession::queryBrowserContext(QPointer<CaptureSession> self,
                                                  std::shared_ptr<BrowserDomainProviding> reader,
                                                  std::shared_ptr<bool> cancelled) {
    QList<AutomationConsent> answers;
    // Asks each supported browser in turn, one await at a time, keeping the answers in browser
    // order.
    for (const SupportedBrowser& browser : reader->supportedBrowsers())
        answers.append(co_await reader->automationAccessStatus(browser.bundleIdentifier));
    // Checked only after all the awaits: a newer query or a destroyed session discards this one.
    if (*cancelled || !self)
        co_return;
    self->setBrowserContextStateValue(marrowby::browserContextState(true, true, answers),
                                      anyBrowserRunning(answers));
}

void CaptureSession::setBrowserContextEnabled(bool enabled) {
    // Toggles are ignored while a request to turn browser context on is still running.
    if (m_isResolvingBrowserContext)
        return;
    if (enabled) {
        if (!m_services.browserContext) {
            setBrowserContextStateValue(BrowserContextState::unavailable);
            return;
        }
        // The preference is not set yet; requestBrowserContext sets it from the browsers' answers.
        setResolvingBrowserContext(true);
        m_browserContextTask.emplace(requestBrowserContext(this, m_services.browserContext));
        return;
    }
    // Turning off needs no browser's answer, so the preference, the coordinator and the state
    // change at once.
    m_browserContextTask.reset();
    m_services.preferences->setBrowserContextEnabled(false);
    if (m_coordinator)
        m_coordinator->setBrowserContextEnabled(false);
    setBrowserContextStateValue(BrowserContextState::off);
}

QCoro::Task<>
CaptureSession::requestBrowserContext(QPointer<CaptureSession> self,
                                      std::shared_ptr<BrowserDomainProviding> reader) {
    bool granted = false;
    // The state used when no browser grants access: denied if any browser refused, else
    // needsPermission. E.g. answers needsConsent and denied give denied, while one granted answer
    // turns browser context on regardless of the others.
    BrowserContextState fallback = BrowserContextState::needsPermission;
    QList<AutomationConsent> answers;
    for (const SupportedBrowser& browser : reader->supportedBrowsers()) {
        answers.append(co_await reader->requestAutomationAccess(browser.bundleIdentifier));
        switch (answers.last()) {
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
    // Cleared first, so toggles are accepted again whatever the outcome.
    self->setResolvingBrowserContext(false);
    self->m_services.preferences->setBrowserContextEnabled(granted);
    if (self->m_coordinator)
        self->m_coordinator->setBrowserContextEnabled(granted);
    if (granted)
        self->refreshBrowserContextState();
    else
        self->setBrowserContextStateValue(fallback, anyBrowserRunning(answers));
}

// Capture control.

void CaptureSession::pauseCapture(std::optional<Instant> until) {
    if (m_coordinator)
        m_coordinator->requestPause(until, 0, m_services.timeSource->now());
}

void CaptureSession::pauseCaptureForOption(TimedPauseOption option) {
    const Instant now = m_services.timeSource->now();
    const RequestedPause pause =
        RequestedPause::forOption(option, now, CalendarContext::autoUpdating());
    // An option without a deadline pauses until the user resumes.
    if (!pause.deadline) {
        pauseCapture(std::nullopt);
        return;
    }
    if (m_coordinator)
        m_coordinator->requestPause(pause.deadline, pause.length, m_services.timeSource->now());
}

void CaptureSession::resumeCapture() {
    if (m_coordinator)
        m_coordinator->requestResume(m_services.timeSource->now());
}

QString CaptureSession::menuBarStatusText() const {
    return statusText(m_captureStatus);
}

UnsavedCapture CaptureSession::unsavedCapture() const {
    // Without capture nothing is unsaved, so quitWarning gives none.
    if (!m_coordinator)
        return {};
    const CaptureCoordinator::UnsavedActivity unsaved = m_coordinator->unsavedActivity();
    return {unsaved.segmentCount, unsaved.seconds};
}

std::optional<QuitWarning> CaptureSession::quitWarning() const {
    return marrowby::quitWarning(m_captureStatus, unsavedCapture());
}

// Worded for the menus and the tray, unlike sidebarCaptureText. An open pause reads "Paused until
// you resume", and an end time is shown in the system zone and the default locale.
QString CaptureSession::statusText(const CaptureStatus& status) {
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

void CaptureSession::setCaptureStatus(const CaptureStatus& status) {
    assignIfChanged(this, m_captureStatus, status, &CaptureSession::captureStatusChanged);
}

void CaptureSession::setPermissionState(CapturePermissionState state) {
    assignIfChanged(this, m_permissionState, state, &CaptureSession::permissionStateChanged);
}

void CaptureSession::setBrowserContextStateValue(BrowserContextState state, bool browserRunning) {
    // The state and the running detail are compared together, since a change to either must reach
    // observers through the one signal.
    if (m_browserContextState == state && m_isSupportedBrowserRunning == browserRunning)
        return;
    m_browserContextState = state;
    m_isSupportedBrowserRunning = browserRunning;
    emit browserContextStateChanged();
}

void CaptureSession::setResolvingBrowserContext(bool resolving) {
    assignIfChanged(this, m_isResolvingBrowserContext, resolving,
                    &CaptureSession::isResolvingBrowserContextChanged);
}

} // namespace marrowby
