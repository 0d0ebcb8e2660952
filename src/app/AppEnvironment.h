#pragma once

#include "app/AbandonableTask.h"
#include "app/AppPreferences.h"
#include "app/CapturePresentation.h"
#include "app/HistoryDeletion.h"
#include "app/RetentionCleanup.h"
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
#include <QFuture>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

class ActivitySegmentRepository;
class CaptureCoordinator;
class PersistentActivitySegmentRepository;
class PersistentReviewStore;
class StoreContainer;

// The composition root: one per process. It opens the local store and publishes its two store
// objects, builds and starts capture once the store is open, mirrors capture's status, and
// holds the permission state, the store-problem and retry state and the user's preferences.
// Every platform service comes in through `Services`, so the whole of it runs headless in
// tests. Lives on the UI thread.
class AppEnvironment final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY storeProblemChanged)
    Q_PROPERTY(QString storeRetryMessage READ storeRetryMessage NOTIFY storeRetryMessageChanged)
    Q_PROPERTY(bool isRetryingStore READ isRetryingStore NOTIFY isRetryingStoreChanged)
    Q_PROPERTY(QString menuBarStatusText READ menuBarStatusText NOTIFY captureStatusChanged)
    Q_PROPERTY(
        qint64 activityDataRevision READ activityDataRevision NOTIFY activityDataRevisionChanged)
public:
    struct Configuration {
        bool captureEnabled = true;
        bool usesInMemoryStore = false;
        QLocale locale; // its currency seeds the billing settings
    };

    // The desktop's capture sources, built when capture is built (never in a hosted run).
    struct CaptureProviders {
        std::shared_ptr<FrontmostApplicationProviding> frontmost;
        std::shared_ptr<FocusedWindowProviding> focusedWindow;
        std::shared_ptr<SystemBoundaryProviding> boundaries;
        std::shared_ptr<IdleStateProviding> idle;
        std::shared_ptr<TimeZoneChangeProviding> timeZoneChanges; // optional
    };

    struct Services {
        // Opens the store container; throws on failure. Default: the application's store.
        std::function<std::shared_ptr<StoreContainer>(bool inMemory)> openStore;
        // Makes this process the store's owner before each opening of a store on disk, or
        // throws (another copy owns it); absent, nothing is locked (hosted runs, tests).
        std::function<void()> lockStore;
        // Opens the store on a thread of its own, so the windows never wait for a store that is
        // slow to answer (another program holding it): the initializer waits at most
        // kStoreOpenPatience for it, and a retry never blocks. Off: the store opens in place.
        bool opensStoreInBackground = false;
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
        std::shared_ptr<AppPreferences> preferences;            // default: the user defaults
        // Puts something in front of the store capture saves into (a test's failing store);
        // default: capture saves into the store itself.
        std::function<std::shared_ptr<ActivitySegmentRepository>(
            std::shared_ptr<ActivitySegmentRepository>)>
            captureRepository;
    };

    static constexpr double kStoreRetryDelay = 0.25;
    static constexpr int kStoreRetryAttempts = 3;
    static constexpr double kPermissionPollInterval = 2.0;
    static constexpr int kStoreOpenPatienceMilliseconds = 300;
    static inline const QString kStoreProblemFallback =
        QStringLiteral("The local activity store could not be opened.");

    AppEnvironment(Configuration configuration, Services services, QObject* parent = nullptr);
    ~AppEnvironment() override;

    // The live environment, if any; never keeps it alive.
    static AppEnvironment* current();

    // Store handles: null until the store opens. The review store serves clients, rules,
    // segment reviews, the reviewed layer, billing, the first work context and history.
    std::shared_ptr<ActivitySegmentRepository> repository() const;
    std::shared_ptr<PersistentReviewStore> reviewStore() const { return m_reviewStore; }
    bool isStoreOpen() const { return bool(m_reviewStore); }
    // The store is open and its billing currency is still being seeded; `billingInitialized`
    // follows when that is over, whether or not the seed succeeded.
    bool isBillingInitializing() const { return m_reviewStore && !m_isBillingInitialized; }

    QString storeProblem() const { return m_storeProblem.value_or(QString()); }
    bool hasStoreProblem() const { return m_storeProblem.has_value(); }
    QString storeRetryMessage() const { return m_storeRetryMessage.value_or(QString()); }
    bool isRetryingStore() const { return m_isRetryingStore; }

    const CaptureStatus& captureStatus() const { return m_captureStatus; }
    CapturePermissionState permissionState() const { return m_permissionState; }
    BrowserContextState browserContextState() const { return m_browserContextState; }
    bool isResolvingBrowserContext() const { return m_isResolvingBrowserContext; }
    AppPreferences& preferences() const { return *m_preferences; }
    const WindowTitleSource& windowTitleSource() const { return m_services.windowTitleSource; }
    // Where the desktop's extension stands, as last checked; nothing where none is needed.
    std::optional<DesktopExtensionState> desktopExtensionState() const {
        return m_desktopExtensionState;
    }
    // Why the last installation of the desktop's extension failed; empty after a success.
    QString desktopExtensionProblem() const { return m_desktopExtensionProblem; }
    // Copies the desktop's extension into the user's extensions folder, then checks access.
    void installDesktopExtension();
    const Configuration& configuration() const { return m_configuration; }
    std::shared_ptr<CaptureCoordinator> coordinator() const { return m_coordinator; }
    std::shared_ptr<TimeSource> timeSource() const { return m_services.timeSource; }
    // Sleeps on the clock that keeps counting through a suspend; may be null in tests.
    std::shared_ptr<ContinuousClockSleeping> sleeper() const { return m_services.sleeper; }

    bool hasPresentedOnboarding() const { return m_hasPresentedOnboarding; }
    void setHasPresentedOnboarding(bool presented) { m_hasPresentedOnboarding = presented; }
    qint64 activityDataRevision() const { return m_activityDataRevision; }
    void setActivityDataRevision(qint64 revision);

    // History deletion: the store that deletes (null until the store opens), the one path
    // every deletion takes (the revision moves on by one after each success), and the
    // retention window with its daily cleanup.
    ActivityDataRepository* activityDataStore() const;
    QCoro::Task<ActivityDeletionSummary> deleteActivityData(ActivityDataScope scope);
    RetentionCleanup& retention() const { return *m_retention; }

    // The store writes the environment started itself and nothing else awaits: the billing
    // currency's seed, the store's first write. The ordered quit awaits them within its
    // deadline, so a quit right after launch does not end the process under that write.
    QCoro::Task<> finishOwnWrites();

    // Opens the store and, when capture is enabled and not yet built, builds and starts it.
    // Throws the store's error; nothing changes then.
    void connectStore();
    // Whether the store is still being opened in the background after launch.
    bool isOpeningStore() const { return m_isOpeningStore; }
    // Up to three attempts 0.25 s apart; ignored while retrying or when the store is open.
    QCoro::Task<> retryStore();

    // Permission state.
    QCoro::Task<> refreshAccessibilityPermission();
    void setBrowserContextEnabled(bool enabled);
    void refreshBrowserContextState();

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

    // The store-problem text of a failure: the store's own sentence, else the fixed one.
    static QString storeProblemText(const std::exception_ptr& error);

signals:
    void repositoryChanged();
    void reviewStoreChanged();
    void storeProblemChanged();
    void storeRetryMessageChanged();
    void isRetryingStoreChanged();
    void captureStatusChanged();
    void permissionStateChanged();
    void desktopExtensionChanged();
    void browserContextStateChanged();
    void isResolvingBrowserContextChanged();
    void activityDataRevisionChanged();
    void billingInitialized();

private:
    struct StoreOpening {
        std::shared_ptr<StoreContainer> container;
        std::exception_ptr error;
    };

    void lockStoreForOpening();
    // The store's container opened on the thread pool; `done` (optional) is released as soon
    // as the outcome is known.
    QFuture<StoreOpening> openInBackground(std::shared_ptr<QSemaphore> done) const;
    void attachStore(std::shared_ptr<StoreContainer> container);
    void finishLaunchOpening(const StoreOpening& opening);
    void buildCapture();
    void startStatusMirror();
    void seedBillingCurrency();
    void setStoreProblem(std::optional<QString> problem);
    void setStoreRetryMessage(std::optional<QString> message);
    void setRetryingStore(bool retrying);
    void setCaptureStatus(const CaptureStatus& status);
    void setPermissionState(CapturePermissionState state);
    void setBrowserContextStateValue(BrowserContextState state);
    void setResolvingBrowserContext(bool resolving);
    void checkTrustDirectly();
    void checkDesktopExtension();

    static AbandonableTask mirrorStatus(QPointer<AppEnvironment> self,
                                        std::shared_ptr<CaptureCoordinator> coordinator);
    static QCoro::Task<> awaitLaunchOpening(QPointer<AppEnvironment> self,
                                            QFuture<StoreOpening> opening);
    static QCoro::Task<> runBillingSeed(QPointer<AppEnvironment> self,
                                        std::shared_ptr<PersistentReviewStore> store,
                                        QLocale locale);
    static QCoro::Task<> queryBrowserContext(QPointer<AppEnvironment> self,
                                             std::shared_ptr<BrowserDomainProviding> reader,
                                             std::shared_ptr<bool> cancelled);
    static QCoro::Task<> requestBrowserContext(QPointer<AppEnvironment> self,
                                               std::shared_ptr<BrowserDomainProviding> reader);

    Configuration m_configuration;
    Services m_services;
    std::optional<DesktopExtensionState> m_desktopExtensionState;
    QString m_desktopExtensionProblem;
    std::shared_ptr<AppPreferences> m_preferences;
    std::shared_ptr<PersistentActivitySegmentRepository> m_repository;
    std::shared_ptr<PersistentReviewStore> m_reviewStore;
    std::optional<QString> m_storeProblem;
    std::optional<QString> m_storeRetryMessage;
    bool m_isRetryingStore = false;
    bool m_isOpeningStore = false;
    CaptureStatus m_captureStatus = CaptureStatus::initial();
    CapturePermissionState m_permissionState = CapturePermissionState::notGranted;
    BrowserContextState m_browserContextState = BrowserContextState::off;
    bool m_isResolvingBrowserContext = false;
    bool m_hasPresentedOnboarding = false;
    qint64 m_activityDataRevision = 0;
    HistoryDeletion* m_history = nullptr;
    RetentionCleanup* m_retention = nullptr;
    std::shared_ptr<CaptureCoordinator> m_coordinator;
    std::shared_ptr<class AccessibilityPermissionMonitor> m_permissionMonitor;
    // Waits for capture's next status for as long as capture runs; abandoned with the
    // environment, since no status comes once the event loop has stopped.
    AbandonableTask m_statusTask;
    // Tasks are replaced, never cancelled: a dropped task runs on to its end.
    std::optional<QCoro::Task<>> m_launchOpening;
    std::optional<QCoro::Task<>> m_billingInitialization;
    bool m_isBillingInitialized = false;
    bool m_isEnding = false;
    std::optional<QCoro::Task<>> m_browserContextTask;
    std::optional<QCoro::Task<>> m_browserContextStateTask;
    std::shared_ptr<bool> m_browserContextStateCancelled;
};

} // namespace marrowby
