#include "app/StoreSession.h"

#include "app/AssignIfChanged.h"
#include "domain/FailureText.h"
#include "domain/Loggers.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "store/StoreWorker.h"

#include <QCoroFuture>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>

namespace marrowby {

namespace {

// How long closing waits for store jobs already started to answer.
constexpr int kShutdownAnswerTimeoutMs = 5000;

} // namespace

StoreSession::StoreSession(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    if (!m_services.openStore)
        m_services.openStore = [](bool inMemory) {
            return StoreContainer::makeModelContainer(inMemory);
        };
    m_history = new HistoryDeletion({[this] { return activityDataStore(); },
                                     [this]() -> CaptureWriterBarrier* {
                                         return m_services.captureWriter
                                                    ? m_services.captureWriter()
                                                    : nullptr;
                                     }},
                                    this);
    connect(m_history, &HistoryDeletion::deleted, this,
            [this] { setActivityDataRevision(m_activityDataRevision + 1); });
    m_retention = new RetentionCleanup({m_services.preferences, m_history, m_services.timeSource,
                                        m_services.sleeper, [this] { return activityDataStore(); }},
                                       this);
}

void StoreSession::openAtLaunch() {
    StoreOpening opening;
    try {
        if (!m_services.opensStoreInBackground) {
            connectStore();
        } else {
            lockStoreForOpening();
            // Usually the store answers at once and everything goes on as if it had opened in
            // place; a store another program holds is waited for with the windows already up.
            auto done = std::make_shared<QSemaphore>();
            QFuture<StoreOpening> future = openInBackground(done);
            if (!done->tryAcquire(1, kStoreOpenPatienceMilliseconds)) {
                m_isOpeningStore = true;
                qCInfo(persistenceLog(),
                       "The local store is slow to open; the windows do not wait for it");
                m_launchOpening.emplace(awaitLaunchOpening(this, std::move(future)));
                return;
            }
            opening = future.result();
        }
    } catch (...) {
        opening.error = std::current_exception();
    }
    finishLaunchOpening(opening);
}

QCoro::Task<> StoreSession::awaitLaunchOpening(QPointer<StoreSession> self,
                                               QFuture<StoreOpening> opening) {
    const StoreOpening outcome = co_await opening;
    if (!self)
        co_return;
    self->m_isOpeningStore = false;
    self->finishLaunchOpening(outcome);
}

void StoreSession::finishLaunchOpening(const StoreOpening& opening) {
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

QFuture<StoreSession::StoreOpening>
StoreSession::openInBackground(std::shared_ptr<QSemaphore> done) const {
    return QtConcurrent::run(
        [open = m_services.openStore, inMemory = m_services.usesInMemoryStore, done] {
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

StoreSession::~StoreSession() {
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

std::shared_ptr<ActivitySegmentRepository> StoreSession::repository() const {
    return m_repository;
}

QString StoreSession::storeProblemText(const std::exception_ptr& error) {
    return failureText(error, kStoreProblemFallback);
}

ActivityDataRepository* StoreSession::activityDataStore() const {
    return m_reviewStore.get();
}

QCoro::Task<ActivityDeletionSummary> StoreSession::deleteActivityData(ActivityDataScope scope) {
    co_return co_await m_history->deleteActivityData(std::move(scope));
}

void StoreSession::setActivityDataRevision(qint64 revision) {
    assignIfChanged(this, m_activityDataRevision, revision,
                    &StoreSession::activityDataRevisionChanged);
}

void StoreSession::lockStoreForOpening() {
    if (m_services.lockStore && !m_services.usesInMemoryStore)
        m_services.lockStore();
}

void StoreSession::connectStore() {
    lockStoreForOpening();
    std::shared_ptr<StoreContainer> container = m_services.openStore(m_services.usesInMemoryStore);
    if (!container)
        throw StoreError(kStoreProblemFallback);
    attachStore(std::move(container));
}

void StoreSession::attachStore(std::shared_ptr<StoreContainer> container) {
    auto repository = std::make_shared<PersistentActivitySegmentRepository>(container);
    auto reviewStore = std::make_shared<PersistentReviewStore>(container);
    m_repository = std::move(repository);
    emit repositoryChanged();
    m_reviewStore = std::move(reviewStore);
    m_isBillingInitialized = false;
    emit reviewStoreChanged();
    seedBillingCurrency();
    emit opened();
}

void StoreSession::seedBillingCurrency() {
    m_billingInitialization = std::make_shared<QCoro::Task<>>(
        runBillingSeed(QPointer<StoreSession>(this), m_reviewStore, m_services.locale));
}

QCoro::Task<> StoreSession::finishOwnWrites() {
    // Nothing of this session is touched after the await: it may be gone by then.
    const std::shared_ptr<QCoro::Task<>> seed = m_billingInitialization;
    if (seed && !seed->isReady())
        co_await *seed;
}

QCoro::Task<> StoreSession::runBillingSeed(QPointer<StoreSession> self,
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

QCoro::Task<> StoreSession::retryStore() {
    if (!m_storeProblem || m_isRetryingStore)
        co_return;
    QPointer<StoreSession> self(this);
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

// Observed values: observers hear only of changes.

void StoreSession::setStoreProblem(std::optional<QString> problem) {
    assignIfChanged(this, m_storeProblem, std::move(problem), &StoreSession::storeProblemChanged);
}

void StoreSession::setStoreRetryMessage(std::optional<QString> message) {
    assignIfChanged(this, m_storeRetryMessage, std::move(message),
                    &StoreSession::storeRetryMessageChanged);
}

void StoreSession::setRetryingStore(bool retrying) {
    assignIfChanged(this, m_isRetryingStore, retrying, &StoreSession::isRetryingStoreChanged);
}

} // namespace marrowby
