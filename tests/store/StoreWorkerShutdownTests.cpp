#include "support/ReviewStoreTesting.h"

#include "store/StoreWorker.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Reads the clients, writes one and reads them again: three awaits, each started only once
// the one before has been answered.
QCoro::Task<> readWriteRead(std::shared_ptr<PersistentReviewStore> store,
                            std::shared_ptr<QList<int>> counts) {
    counts->append(int((co_await store->fetchClients()).size()));
    co_await store->saveClient(Client{QUuid::createUuid(), QStringLiteral("Harbor Lane"), false,
                                      ClientColor::parse(std::nullopt)});
    counts->append(int((co_await store->fetchClients()).size()));
}

} // namespace

// With the event loop stopped, as at shutdown, the queued answers of store jobs would never
// reach the coroutines awaiting them: each would stay suspended for good, holding the store.
TEST(StoreWorkerShutdown, PendingAnswersAreDeliveredWithoutTheEventLoopUntilNoneIsLeft) {
    auto store = std::make_shared<PersistentReviewStore>(StoreContainer::openInMemory());
    auto counts = std::make_shared<QList<int>>();
    std::weak_ptr<PersistentReviewStore> watched = store;
    std::optional<QCoro::Task<>> running(readWriteRead(std::move(store), counts));
    EXPECT_FALSE(running->isReady());

    EXPECT_TRUE(StoreWorker::deliverPendingAnswers(5000));
    EXPECT_TRUE(running->isReady()) << "a coroutine was left awaiting the store";
    EXPECT_EQ(*counts, (QList<int>{0, 1}));
    running.reset();
    EXPECT_TRUE(watched.expired()) << "the finished coroutine still holds the store";
    // Nothing is left to deliver.
    EXPECT_TRUE(StoreWorker::deliverPendingAnswers(0));
}
