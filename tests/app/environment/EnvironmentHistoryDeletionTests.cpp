/*
 * Checks how deleting activity history through the environment's store session moves the data
 * revision. A successful delete bumps it and notifies once, and a delete the database refuses
 * throws StoreError and leaves it. An environment whose store failed to open refuses with
 * ActivityDeletionUnavailable. The fixture hands out an in-memory container, or throws from
 * openStore while `opens` is false.
 */
#include "app/AppEnvironment.h"
#include "data/engine/ActivityDeletionUnavailable.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/RawRows.h"
#include "support/ReviewStoreTesting.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace test;

class EnvironmentHistoryDeletion : public ::testing::Test {
protected:
    FakeEnvironmentServices fakes{std::make_shared<FakeCaptureClock>(Instant(800'000'000.0))};
    std::shared_ptr<StoreContainer> container = StoreContainer::openInMemory();
    bool opens = true;
    std::unique_ptr<AppEnvironment> environment;

    void make() {
        AppEnvironment::Services services = fakes.services();
        // Ignores its argument and returns the same container each time, so the test reaches the
        // environment's database through RawRows.
        services.openStore = [this](bool) -> std::shared_ptr<StoreContainer> {
            if (!opens)
                throw StoreError(QStringLiteral("The disk is full."));
            return container;
        };
        environment = test::testEnvironment(services);
    }
};

TEST_F(EnvironmentHistoryDeletion, OnlyASuccessfulDeletionMovesTheRevisionOnByOne) {
    make();
    int notified = 0;
    QObject::connect(&environment->store(), &StoreSession::activityDataRevisionChanged,
                     [&] { ++notified; });
    ASSERT_EQ(environment->store().activityDataStore(), environment->store().reviewStore().get());

    // Deleting all history from an empty store still counts as success: revision 0 becomes 1.
    awaitTask(environment->store().deleteActivityData(ActivityDataScope::allHistory()));
    EXPECT_EQ(environment->store().activityDataRevision(), 1);
    EXPECT_EQ(notified, 1);

    RawRows raw(*container);
    raw.insert(QStringLiteral("ActivitySegmentEntity"), RawRows::segmentRow([] {
                   ActivitySegment s;
                   s.id = QUuid::createUuid();
                   s.start = Instant(0);
                   s.end = Instant(60);
                   s.timeZone = SegmentTimeZone{QStringLiteral("UTC"), 0};
                   return s;
               }()));
    // A row was inserted first because a row-level BEFORE DELETE trigger fires only for rows being
    // deleted; on an empty table the delete would succeed.
    raw.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON \"ActivitySegmentEntity\" "
                               "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    EXPECT_TRUE(errorOf<StoreError>([&] {
        awaitTask(environment->store().deleteActivityData(ActivityDataScope::allHistory()));
    }));
    // The refused delete leaves the revision at 1.
    EXPECT_EQ(environment->store().activityDataRevision(), 1);
}

TEST_F(EnvironmentHistoryDeletion, WithoutAStoreNothingIsDeleted) {
    opens = false;
    make();

    // A store that failed to open leaves no data store to delete from.
    EXPECT_EQ(environment->store().activityDataStore(), nullptr);
    EXPECT_TRUE(errorOf<ActivityDeletionUnavailable>([&] {
        awaitTask(environment->store().deleteActivityData(ActivityDataScope::allHistory()));
    }));
    EXPECT_EQ(environment->store().activityDataRevision(), 0);
}

} // namespace
} // namespace marrowby
