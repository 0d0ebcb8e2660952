#include "app/AppEnvironment.h"
#include "app/StoreInstanceLock.h"
#include "capture/CaptureCoordinator.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/ManualContinuousClock.h"
#include "support/TestCalendars.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace marrowby {
namespace {

using namespace test;

// An environment over a store file on disk, with the store's lock taken the way the
// application takes it, into a holder of the test's own.
class StoreOpeningFixture : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("Marrowby.store"));
    QString lockFile = file + QStringLiteral(".lock");
    std::shared_ptr<FakeCaptureClock> clock =
        std::make_shared<FakeCaptureClock>(instantAt("2026-05-04T09:00:00", "Europe/Berlin"));
    std::shared_ptr<ManualContinuousClock> retryClock = std::make_shared<ManualContinuousClock>();
    FakeEnvironmentServices fakes{clock};
    std::unique_ptr<StoreInstanceLock> heldLock;
    int opens = 0;
    int failingOpens = 0;
    // While set, an opening waits until the test releases it.
    std::shared_ptr<QSemaphore> gate;
    std::unique_ptr<AppEnvironment> environment;

    void make(bool inBackground = false) {
        AppEnvironment::Services services = fakes.services();
        services.openStore = [this, gate = gate](bool) -> std::shared_ptr<StoreContainer> {
            ++opens;
            if (gate)
                gate->acquire();
            if (failingOpens > 0) {
                --failingOpens;
                throw StoreError(QStringLiteral("The disk is full."));
            }
            return StoreContainer::openFile(file);
        };
        services.lockStore = [this] { takeStoreInstanceLock(file, heldLock); };
        services.opensStoreInBackground = inBackground;
        services.sleeper = retryClock;
        environment = std::make_unique<AppEnvironment>(
            AppEnvironment::Configuration{true, false,
                                          QLocale(QLocale::English, QLocale::UnitedStates)},
            std::move(services));
    }

    void TearDown() override {
        if (environment && environment->capture().coordinator())
            awaitTask(environment->capture().coordinator()->shutdown());
    }

    void retry() {
        auto retrying = environment->store().retryStore();
        // Capture does not run before the store opens, so every sleep is the retry's wait.
        while (!retrying.isReady()) {
            retryClock->wakeAll();
            pumpEvents();
        }
    }

    QByteArray lockFileText() const {
        QFile lock(lockFile);
        return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray("<unreadable>");
    }
};

// A launch that could not open the lock file ran unguarded; when its Retry opens the store it
// takes the lock, so a later copy finds the store owned.
TEST_F(StoreOpeningFixture, ARetryThatOpensTheStoreTakesTheLockTheLaunchCouldNotOpen) {
    ASSERT_TRUE(QDir().mkdir(lockFile)); // a folder where the lock file belongs: unopenable
    failingOpens = 1;
    make();
    ASSERT_TRUE(environment->store().hasStoreProblem());
    ASSERT_TRUE(heldLock);
    EXPECT_LT(heldLock->descriptor(), 0);

    ASSERT_TRUE(QDir().rmdir(lockFile));
    retry();
    ASSERT_FALSE(environment->store().hasStoreProblem());
    ASSERT_TRUE(environment->capture().coordinator());
    ASSERT_GE(heldLock->descriptor(), 0);
    EXPECT_EQ(lockFileText(), QByteArray::number(qint64(::getpid())) + '\n');
    // Another copy now finds the store held.
    EXPECT_TRUE(
        std::holds_alternative<StoreInstanceLock::HeldBy>(StoreInstanceLock::acquire(lockFile)));
}

// A copy that ran unguarded and retries while another copy owns the store does not open it,
// and says so.
TEST_F(StoreOpeningFixture, ARetryWhileAnotherCopyOwnsTheStoreOpensNothing) {
    ASSERT_TRUE(QDir().mkdir(lockFile));
    failingOpens = 1;
    make();
    ASSERT_TRUE(QDir().rmdir(lockFile));
    auto otherCopy = StoreInstanceLock::acquire(lockFile);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<StoreInstanceLock>>(otherCopy));

    retry();
    EXPECT_EQ(opens, 1); // the launch's only
    EXPECT_FALSE(environment->store().isStoreOpen());
    EXPECT_EQ(environment->store().storeProblem(),
              StoreOpenError(StoreOpenError::Problem::heldByAnotherCopy, file).message());
    EXPECT_TRUE(environment->store().storeProblem().startsWith(
        QStringLiteral("Another copy of Marrowby is using the activity store “Marrowby.store”")));
}

// The windows never wait for a store that is slow to open: the environment is built at once,
// and the store and capture follow when the opening ends.
TEST_F(StoreOpeningFixture, ASlowStoreOpensAfterTheEnvironmentIsBuilt) {
    gate = std::make_shared<QSemaphore>();
    QElapsedTimer elapsed;
    elapsed.start();
    make(true);
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_TRUE(environment->store().isOpeningStore());
    EXPECT_FALSE(environment->store().isStoreOpen());
    EXPECT_FALSE(environment->store().hasStoreProblem());

    gate->release();
    while (environment->store().isOpeningStore())
        pumpEvents();
    EXPECT_TRUE(environment->store().isStoreOpen());
    EXPECT_FALSE(environment->store().hasStoreProblem());
    EXPECT_TRUE(environment->capture().coordinator());
    ASSERT_TRUE(heldLock);
    EXPECT_GE(heldLock->descriptor(), 0);
}

// A store that answers at once opens before the environment's initializer returns, also when
// it is opened in the background; a failure there leaves its problem.
TEST_F(StoreOpeningFixture, AQuickOpeningInTheBackgroundEndsBeforeTheEnvironmentIsBuilt) {
    for (const int failing : {0, 1}) {
        SCOPED_TRACE(failing);
        environment.reset();
        heldLock.reset();
        failingOpens = failing;
        make(true);
        EXPECT_FALSE(environment->store().isOpeningStore());
        EXPECT_EQ(environment->store().isStoreOpen(), failing == 0);
        EXPECT_EQ(environment->store().storeProblem(),
                  failing ? QStringLiteral("The disk is full.") : QString());
        if (environment->capture().coordinator())
            awaitTask(environment->capture().coordinator()->shutdown());
    }
    // A retry in the background opens the store without blocking the caller.
    failingOpens = 0;
    retry();
    EXPECT_TRUE(environment->store().isStoreOpen());
}

} // namespace
} // namespace marrowby
