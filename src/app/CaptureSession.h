#pragma once

#include "app/AbandonableTask.h"
#include "app/AppPreferences.h"
#include "app/CapturePresentation.h"
#include "app/TimedPauseOption.h"
#include "capture/AccessibilityTrustProbing.h"
#include "capture/BrowserContextState.h"
#include "capture/BrowserDomainProviding.h"
#include "capture/CapturePauseStoring.h"
#include "capture/ContinuousClockSleeping.h"
#include "capture/DesktopExtensionInstalling.h"
#include "capture/FocusedWindowProviding.h"
#include "capture/FrontmostApplicationProviding.h"
#include "capture/IdleStateProviding.h"
#include "capture/SystemBoundaryProviding.h"
#include "capture/TimeZoneChangeProviding.h"
#include "capture/WindowTitleSource.h"
#include "domain/CaptureStatus.h"
#include "domain/LocalDay.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

class AccessibilityPermissionMonitor;
class ActivitySegmentRepository;
class CaptureCoordinator;

// The desktop's capture sources, built when capture is built (never in a hosted run).
struct CaptureProviders {
    std::shared_ptr<FrontmostApplicationProviding> frontmost;
    std::shared_ptr<FocusedWindowProviding> focusedWindow;
    std::shared_ptr<SystemBoundaryProviding> boundaries;
    std::shared_ptr<IdleStateProviding> idle;
    std::shared_ptr<TimeZoneChangeProviding> timeZoneChanges; // optional
};

// Capture as the running application holds it: the coordinator (built once the store is open),
// the mirror of its status, the pause and resume controls, the accessibility and
// browser-context permission state, the desktop's extension, and what the menus, the tray and
// a Quit say about it. Part of the composition root (`AppEnvironment`); lives on the UI
// thread. Without a coordinator every control does nothing.
class CaptureSession final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString menuBarStatusText READ menuBarStatusText NOTIFY captureStatusChanged)
public:
    struct Services {
        // Builds capture's sources; without it capture is never built.
        std::function<CaptureProviders()> makeCaptureProviders;
        std::shared_ptr<AccessibilityTrustProbing> trustProbe;
        // Where the trust probe's window titles come from, for the accessibility pages.
        WindowTitleSource windowTitleSource;
        // The extension this desktop needs for window titles; optional: none needed.
        std::shared_ptr<DesktopExtensionInstalling> desktopExtension;
        std::shared_ptr<TimeSource> timeSource;
        std::shared_ptr<ContinuousClockSleeping> sleeper;
        std::shared_ptr<CapturePauseStoring> pauseStore;
        std::shared_ptr<BrowserDomainProviding> browserContext; // optional: no reader
        // The title-context and browser-context switches.
        std::shared_ptr<AppPreferences> preferences;
    };

    static constexpr double kPermissionPollInterval = 2.0;

    // Checks accessibility trust once, without prompting.
    explicit CaptureSession(Services services, QObject* parent = nullptr);
    ~CaptureSession() override;

    // Builds capture saving into `repository`, starts it and mirrors its status; once per
    // session, and never without capture's sources.
    void start(std::shared_ptr<ActivitySegmentRepository> repository);
    bool isBuilt() const { return bool(m_coordinator); }
    // No status reaches the session any more: the application is closing, and no status
    // comes once the event loop has stopped.
    void stopMirroringStatus();

    const CaptureStatus& captureStatus() const { return m_captureStatus; }
    CapturePermissionState permissionState() const { return m_permissionState; }
    BrowserContextState browserContextState() const { return m_browserContextState; }
    // Whether a supported browser was running when the state was last found; the state's
    // detail, changed with it (and told by the same signal). True while nothing was asked.
    bool isSupportedBrowserRunning() const { return m_isSupportedBrowserRunning; }
    bool isResolvingBrowserContext() const { return m_isResolvingBrowserContext; }
    const WindowTitleSource& windowTitleSource() const { return m_services.windowTitleSource; }
    // Where the desktop's extension stands, as last checked; nothing where none is needed.
    std::optional<DesktopExtensionState> desktopExtensionState() const {
        return m_desktopExtensionState;
    }
    // Why the last installation of the desktop's extension failed; empty after a success.
    QString desktopExtensionProblem() const { return m_desktopExtensionProblem; }
    // Copies the desktop's extension into the user's extensions folder, then checks access.
    void installDesktopExtension();
    std::shared_ptr<CaptureCoordinator> coordinator() const { return m_coordinator; }

    // Permission state.
    QCoro::Task<> refreshAccessibilityPermission();
    void setBrowserContextEnabled(bool enabled);
    void refreshBrowserContextState();
    // Asks the browsers again while browser context is on and no request to turn it on runs;
    // otherwise the state stays as the last attempt to turn it on left it, with its advice.
    void recheckBrowserContext();

    // Capture control; without a running coordinator these do nothing.
    void pauseCapture(std::optional<Instant> until);
    void pauseCaptureForOption(TimedPauseOption option);
    void resumeCapture();
    // The one-line capture status of the menus and the tray icon.
    QString menuBarStatusText() const;
    // What capture has recorded and the store has not accepted yet (nothing without capture).
    UnsavedCapture unsavedCapture() const;
    // What a Quit chosen by the user must ask first, if anything (see quitWarning()).
    std::optional<QuitWarning> quitWarning() const;
    static QString statusText(const CaptureStatus& status);

signals:
    void captureStatusChanged();
    void permissionStateChanged();
    void desktopExtensionChanged();
    void browserContextStateChanged();
    void isResolvingBrowserContextChanged();

private:
    void setCaptureStatus(const CaptureStatus& status);
    void setPermissionState(CapturePermissionState state);
    void setBrowserContextStateValue(BrowserContextState state, bool browserRunning = true);
    void setResolvingBrowserContext(bool resolving);
    void checkTrustDirectly();
    void checkDesktopExtension();

    static AbandonableTask mirrorStatus(QPointer<CaptureSession> self,
                                        std::shared_ptr<CaptureCoordinator> coordinator);
    static QCoro::Task<> queryBrowserContext(QPointer<CaptureSession> self,
                                             std::shared_ptr<BrowserDomainProviding> reader,
                                             std::shared_ptr<bool> cancelled);
    static QCoro::Task<> requestBrowserContext(QPointer<CaptureSession> self,
                                               std::shared_ptr<BrowserDomainProviding> reader);

    Services m_services;
    std::optional<DesktopExtensionState> m_desktopExtensionState;
    QString m_desktopExtensionProblem;
    CaptureStatus m_captureStatus = CaptureStatus::initial();
    CapturePermissionState m_permissionState = CapturePermissionState::notGranted;
    BrowserContextState m_browserContextState = BrowserContextState::off;
    bool m_isSupportedBrowserRunning = true;
    bool m_isResolvingBrowserContext = false;
    std::shared_ptr<CaptureCoordinator> m_coordinator;
    std::shared_ptr<AccessibilityPermissionMonitor> m_permissionMonitor;
    // Waits for capture's next status for as long as capture runs; abandoned when the
    // application closes, since no status comes once the event loop has stopped.
    AbandonableTask m_statusTask;
    // Tasks are replaced, never cancelled: a dropped task runs on to its end.
    std::optional<QCoro::Task<>> m_browserContextTask;
    std::optional<QCoro::Task<>> m_browserContextStateTask;
    std::shared_ptr<bool> m_browserContextStateCancelled;
};

} // namespace marrowby
