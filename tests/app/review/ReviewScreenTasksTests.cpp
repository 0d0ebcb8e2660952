#include "engines/ReviewTestData.h"

#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewScreenTasks.h"
#include "review/model/ReviewWorkspace.h"
#include "store/ActivitySegmentRepository.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FixedTimeSource.h"
#include "support/ManualContinuousClock.h"
#include "support/Settle.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;
using marrowby::test::awaitTask;

namespace {

// The review screen's tasks over a hosted environment (in-memory store, capture off) whose
// continuous clock only moves when the test wakes it.
class ReviewScreenTasksTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeCaptureClock> fakeClock =
        std::make_shared<test::FakeCaptureClock>(at(0));
    test::FakeEnvironmentServices fakes{fakeClock};
    std::shared_ptr<test::ManualContinuousClock> sleeper =
        std::make_shared<test::ManualContinuousClock>();
    std::unique_ptr<AppEnvironment> environment = [this] {
        AppEnvironment::Services services = fakes.services();
        services.sleeper = sleeper;
        return test::testEnvironment(services, QLocale());
    }();
    AppNavigation navigation;
    ReviewModel model{calendar(), std::make_shared<test::FixedTimeSource>(at(3600))};
    ReviewWorkspace workspace{&model};
    ReviewScreenTasks tasks{environment->store(), environment->sleeper(), navigation, workspace};
    LocalDay day = calendar().day(at(0));

    // Runs the event loop until `done` holds (loads finish on the store's thread).
    template <typename Predicate> bool waitFor(Predicate done) {
        return QTest::qWaitFor(done, 5000);
    }
    void record(double from, double to) {
        awaitTask(environment->store().repository()->saveSegments(
            {work(QUuid::createUuid(), QStringLiteral("org.example.Editor"), from, to)}));
    }
    // Lets pending work run to its end (so that a load it should not have started is seen).
    void pump() { ASSERT_TRUE(test::settle(std::chrono::milliseconds(100))) << "the work ends"; }
};

TEST_F(ReviewScreenTasksTest, ShowingTakesTheRequestLoadsAndMarksTheScreen) {
    ASSERT_TRUE(environment->store().isStoreOpen());
    record(0, 600);
    const LocalDay nextDay = calendar().nextDay(day);
    navigation.showReviewDay(day); // left while another screen was shown
    model.selectDay(nextDay);

    tasks.setShown(true);
    EXPECT_TRUE(workspace.isReviewOnScreen());
    EXPECT_EQ(navigation.requestedReviewDay(), std::nullopt);
    EXPECT_EQ(model.selectedDay(), day);
    ASSERT_TRUE(waitFor([&] { return model.loadedDay() == day; }));
    EXPECT_EQ(model.items().size(), 1);

    // A request while shown is applied at once and the new day loads.
    navigation.setRequestedReviewDay(nextDay);
    EXPECT_EQ(navigation.requestedReviewDay(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return model.loadedDay() == nextDay; }));
    EXPECT_TRUE(model.items().isEmpty());

    tasks.setShown(false);
    EXPECT_FALSE(workspace.isReviewOnScreen());
    navigation.setRequestedReviewDay(day);
    EXPECT_EQ(navigation.requestedReviewDay(), day) << "kept for the next showing";
}

TEST_F(ReviewScreenTasksTest, ARequestForTheSelectedDayChangesAndReloadsNothing) {
    tasks.setShown(true);
    ASSERT_TRUE(waitFor([&] { return model.loadedDay() == day; }));
    model.setSelectedSubjectIDs({});
    model.setEditNotice(QStringLiteral("Nothing was merged."));
    record(0, 600);
    navigation.setRequestedReviewDay(day);
    pump();
    EXPECT_EQ(navigation.requestedReviewDay(), std::nullopt);
    EXPECT_EQ(model.editNotice(), QStringLiteral("Nothing was merged."));
    EXPECT_TRUE(model.items().isEmpty()) << "the day was not loaded again";
}

TEST_F(ReviewScreenTasksTest, ReloadsEveryTwentySecondsOnlyWhileShown) {
    tasks.setShown(true);
    ASSERT_TRUE(waitFor([&] { return model.loadedDay() == day; }));
    ASSERT_EQ(sleeper->sleepingCount(), 1u);
    EXPECT_EQ(sleeper->requestedDurations(), std::vector<double>{20.0});

    record(0, 600);
    sleeper->wakeAll();
    ASSERT_TRUE(waitFor([&] { return model.items().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return sleeper->sleepingCount() == 1; })) << "and sleeps again";

    tasks.setShown(false);
    record(1000, 1600);
    // Hiding ends the wait itself: nothing is left sleeping for the rest of the 20 s.
    ASSERT_TRUE(waitFor([&] { return sleeper->sleepingCount() == 0; })) << "the loop ended";
    pump();
    EXPECT_EQ(model.items().size(), 1) << "no reload once the screen is gone";

    // Showing again loads at once and starts a new loop.
    tasks.setShown(true);
    ASSERT_TRUE(waitFor([&] { return model.items().size() == 2; }));
    EXPECT_EQ(sleeper->sleepingCount(), 1u);
}

TEST_F(ReviewScreenTasksTest, UnseenSavedWorkWaitsAndOneLoadShowsItWhenSeenAgain) {
    tasks.setShown(true);
    ASSERT_TRUE(waitFor([&] { return model.loadedDay() == day; }));
    QSignalSpy loads(&model, &ReviewModel::itemsChanged);
    tasks.setShown(false);

    // Capture saves work while the screen is unseen, through several of its refresh times.
    record(0, 600);
    record(1000, 1600);
    sleeper->wakeAll();
    pump();
    EXPECT_EQ(loads.count(), 0) << "nothing is read while unseen";
    EXPECT_TRUE(model.items().isEmpty());

    tasks.setShown(true);
    ASSERT_TRUE(waitFor([&] { return model.items().size() == 2; })) << "seen, it catches up";
    pump();
    EXPECT_EQ(loads.count(), 1) << "in one load";
}

} // namespace
