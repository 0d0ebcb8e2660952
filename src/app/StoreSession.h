#pragma once

#include "app/AppPreferences.h"
#include "app/HistoryDeletion.h"
#include "app/RetentionCleanup.h"
#include "capture/CaptureWriterBarrier.h"
#include "capture/ContinuousClockSleeping.h"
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
class PersistentActivitySegmentRepository;
class PersistentReviewStore;
class StoreContainer;

// The local store as the running application holds it: opening it (at launch, in the
// background or in place, and again from the recovery view's Retry), the lock that makes this
// process its owner, the store-problem and retry state, the two store objects it publishes, the
// billing currency's seed, and history deletion with the retention cleanup. Part of the
// composition root (`AppEnvironment`); lives on the UI thread.
class StoreSession final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY storeProblemChanged)
    Q_PROPERTY(QString storeRetryMessage READ storeRetryMessage NOTIFY storeRetryMessageChanged)
    Q_PROPERTY(bool isRetryingStore READ isRetryingStore NOTIFY isRetryingStoreChanged)
    Q_PROPERTY(
        qint64 activityDataRevision READ activityDataRevision NOTIFY activityDataRevisionChanged)
public:
    struct Services {
        // Opens the store container; throws on failure. Default: the application's store.
        std::function<std::shared_ptr<StoreContainer>(bool inMemory)> openStore;
        // Makes this process the store's owner before each opening of a store on disk, or
        // throws (another copy owns it); absent, nothing is locked (hosted runs, tests).
        std::function<void()> lockStore;
        // Opens the store on a thread of its own, so the windows never wait for a store that is
        // slow to answer (another program holding it): the launch waits at most
        // kStoreOpenPatienceMilliseconds for it, and a retry never blocks. Off: the store opens
        // in place.
        bool opensStoreInBackground = false;
        bool usesInMemoryStore = false;
        QLocale locale; // its currency seeds the billing settings
        // The retention window and the cleanup's last run.
        std::shared_ptr<AppPreferences> preferences;
        std::shared_ptr<TimeSource> timeSource;
        // The retry's and the cleanup's waits; may be null in tests.
        std::shared_ptr<ContinuousClockSleeping> sleeper;
        // Capture's writer barrier, which a deletion holds; null while there is no capture.
        std::function<CaptureWriterBarrier*()> captureWriter;
    };

    static constexpr double kStoreRetryDelay = 0.25;
    static constexpr int kStoreRetryAttempts = 3;
    static constexpr int kStoreOpenPatienceMilliseconds = 300;
    static inline const QString kStoreProblemFallback =
        QStringLiteral("The local activity store could not be opened.");

    explicit StoreSession(Services services, QObject* parent = nullptr);
    // Store work still under way gets its answer here (see the definition).
    ~StoreSession() override;

    // Opens the store as the launch does: in the background or in place, as configured; a
    // store that does not open leaves its problem. Then, whether or not it opened, the
    // retention cleanup is armed.
    void openAtLaunch();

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

    qint64 activityDataRevision() const { return m_activityDataRevision; }
    void setActivityDataRevision(qint64 revision);

    // History deletion: the store that deletes (null until the store opens), the one path
    // every deletion takes (the revision moves on by one after each success), and the
    // retention window with its daily cleanup.
    ActivityDataRepository* activityDataStore() const;
    QCoro::Task<ActivityDeletionSummary> deleteActivityData(ActivityDataScope scope);
    RetentionCleanup& retention() const { return *m_retention; }

    // The store writes the session started itself and nothing else awaits: the billing
    // currency's seed, the store's first write. The ordered quit awaits them within its
    // deadline, so a quit right after launch does not end the process under that write.
    QCoro::Task<> finishOwnWrites();

    // Opens the store; throws the store's error, and nothing changes then.
    void connectStore();
    // Whether the store is still being opened in the background after launch.
    bool isOpeningStore() const { return m_isOpeningStore; }
    // Up to three attempts 0.25 s apart; ignored while retrying or when the store is open.
    QCoro::Task<> retryStore();

    // The store-problem text of a failure: the store's own sentence, else the fixed one.
    static QString storeProblemText(const std::exception_ptr& error);

signals:
    void repositoryChanged();
    void reviewStoreChanged();
    // The store has just opened (at launch or on a retry): both handles are published and the
    // billing seed has started. The composition root builds capture here.
    void opened();
    void storeProblemChanged();
    void storeRetryMessageChanged();
    void isRetryingStoreChanged();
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
    void seedBillingCurrency();
    void setStoreProblem(std::optional<QString> problem);
    void setStoreRetryMessage(std::optional<QString> message);
    void setRetryingStore(bool retrying);

    static QCoro::Task<> awaitLaunchOpening(QPointer<StoreSession> self,
                                            QFuture<StoreOpening> opening);
    static QCoro::Task<> runBillingSeed(QPointer<StoreSession> self,
                                        std::shared_ptr<PersistentReviewStore> store,
                                        QLocale locale);

    Services m_services;
    std::shared_ptr<PersistentActivitySegmentRepository> m_repository;
    std::shared_ptr<PersistentReviewStore> m_reviewStore;
    std::optional<QString> m_storeProblem;
    std::optional<QString> m_storeRetryMessage;
    bool m_isRetryingStore = false;
    bool m_isOpeningStore = false;
    qint64 m_activityDataRevision = 0;
    HistoryDeletion* m_history = nullptr;
    RetentionCleanup* m_retention = nullptr;
    // Tasks are replaced, never cancelled: a dropped task runs on to its end.
    std::optional<QCoro::Task<>> m_launchOpening;
    // Shared with whoever awaits it, so that a reopened store or the session's end does not
    // destroy the task under its waiter.
    std::shared_ptr<QCoro::Task<>> m_billingInitialization;
    bool m_isBillingInitialized = false;
    bool m_isEnding = false;
};

} // namespace marrowby
