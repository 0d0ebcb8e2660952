/*
 * Drives RetentionCleanup against a real persistent store with a fixed clock, a manual sleeper and
 * in-memory preferences, all in the Europe/Berlin calendar. Each test records segments, changes
 * the retention window or schedules the automatic cleanup, then wakes the sleeper and reads the
 * persistence log line the cleanup writes. The store provider returns null while storeOpen is
 * false, which is how failures are produced. The fixed now, 2026-05-04 10:00, is the reference for
 * every day count below.
 */
#include "support/FixedTimeSource.h"
#include "support/InMemoryPreferences.h"
#include "support/ManualContinuousClock.h"
#include "support/ReviewStoreTesting.h"
#include "support/TestCalendars.h"

#include "app/RetentionCleanup.h"
#include "domain/Loggers.h"
#include "store/PersistentActivitySegmentRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

const char* const kZone = "Europe/Berlin";

Instant at(const char* localTime) {
    return instantAt(localTime, kZone);
}

class RetentionCleanupTest : public ReviewStoreTest {
protected:
    PersistentActivitySegmentRepository segments{container};
    // The time source never moves, so every scheduled delay is computed from this same instant.
    std::shared_ptr<FixedTimeSource> clock =
        std::make_shared<FixedTimeSource>(at("2026-05-04T10:00:00"));
    std::shared_ptr<ManualContinuousClock> sleeper = std::make_shared<ManualContinuousClock>();
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<InMemoryPreferences>());
    bool storeOpen = true;
    // Deletion and cleanup share the storeOpen switch, so closing the store makes both of them see
    // no repository.
    HistoryDeletion deletion{
        {[this]() -> ActivityDataRepository* { return storeOpen ? store.get() : nullptr; },
         [] { return nullptr; }, [] { return calendarIn(kZone); }}};
    RetentionCleanup cleanup{
        {preferences, &deletion, clock, sleeper,
         [this]() -> ActivityDataRepository* { return storeOpen ? store.get() : nullptr; },
         [] { return calendarIn(kZone); }}};
    LogCapture logs;

    // One segment at 09:00 on each of the given dates.
    void recordOn(std::initializer_list<const char*> dates) {
        QList<ActivitySegment> recorded;
        for (const char* date : dates) {
            ActivitySegment s;
            s.id = QUuid::createUuid();
            s.start = at((QByteArray(date) + "T09:00:00").constData());
            // Each segment lasts 600 seconds, well inside its own local day.
            s.end = s.start + 600;
            s.timeZone = SegmentTimeZone{QString::fromLatin1(kZone), 7200};
            recorded.append(s);
        }
        awaitTask(segments.saveSegments(recorded));
    }
    qint64 storedSegments() { return raw.count(QStringLiteral("ActivitySegmentEntity")); }
    // Ends the armed sleep and waits until the cleanup it starts has logged its outcome.
    void wakeAndAwaitCleanup() {
        sleeper->wakeAll();
        QElapsedTimer waited;
        waited.start();
        // Waits until a persistence line exists and the deletion has finished. It gives up after
        // 5000 ms, so a cleanup that never runs fails the assertions instead of hanging, and the
        // extra event passes let queued follow-ups such as rearming finish.
        while ((persistenceLines().isEmpty() || deletion.isDeleting()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    QStringList persistenceLines() const {
        return logs.messages("dev.tamberwick.marrowby.persistence");
    }
};

TEST_F(RetentionCleanupTest, ChangeAnswersSayWhatAShorterWindowWouldRemove) {
    using Kind = RetentionChangeAnswer::Kind;
    recordOn({"2026-04-20", "2026-04-25", "2026-05-03"});
    const auto calendar = calendarIn(kZone);

    // The recorded days are 04-20, 04-25 and 05-03. Keeping forever or keeping 30 days removes
    // nothing, while a 7-day window counted from 05-04 would remove 04-20 and 04-25 and keep
    // 05-03.
    EXPECT_EQ(awaitTask(cleanup.applyRetentionChange(RetentionWindow::keepUntilDeleted())).kind,
              Kind::nothingToConfirm);
    EXPECT_EQ(awaitTask(cleanup.applyRetentionChange(RetentionWindow::ofDays(30))).kind,
              Kind::nothingToConfirm);
    const auto answer = awaitTask(cleanup.applyRetentionChange(RetentionWindow::ofDays(7)));
    EXPECT_EQ(answer.kind, Kind::confirm);
    ASSERT_TRUE(answer.request);
    EXPECT_EQ(answer.request->window, RetentionWindow::ofDays(7));
    EXPECT_EQ(answer.request->days, (QList<LocalDay>{calendar.day(at("2026-04-20T12:00:00")),
                                                     calendar.day(at("2026-04-25T12:00:00"))}));
    // Asking deletes nothing and changes no preference.
    EXPECT_EQ(storedSegments(), 3);
    EXPECT_TRUE(preferences->retentionWindow().isKeepUntilDeleted());

    // A closed store and a window of int64-max days both give unknown rather than an answer.
    storeOpen = false;
    EXPECT_EQ(awaitTask(cleanup.applyRetentionChange(RetentionWindow::ofDays(7))).kind,
              Kind::unknown);
    storeOpen = true;
    EXPECT_EQ(awaitTask(cleanup.applyRetentionChange(
                            RetentionWindow::ofDays(std::numeric_limits<std::int64_t>::max())))
                  .kind,
              Kind::unknown);
}

TEST_F(RetentionCleanupTest, OneDayWindowRunsAtOnceKeepsYesterdayAndRearmsADayLater) {
    recordOn({"2026-05-01", "2026-05-02", "2026-05-03", "2026-05-04"});

    cleanup.setRetentionWindow(RetentionWindow::ofDays(1));
    EXPECT_TRUE(preferences->automaticCleanupEnabled());
    EXPECT_TRUE(cleanup.isCleanupArmed());
    wakeAndAwaitCleanup();

    // A one-day window keeps 05-03 and 05-04 and removes 05-01 and 05-02, hence two days.
    EXPECT_EQ(storedSegments(), 2); // yesterday and today stay
    EXPECT_EQ(preferences->lastAutomaticCleanup(), clock->now());
    EXPECT_EQ(persistenceLines(), QStringList{"Retention cleanup removed 2 day(s)"});
    // The first sleep is 0 because no cleanup has run yet; after that run, the next one waits a
    // full 86,400 seconds.
    EXPECT_EQ(sleeper->requestedDurations(), (std::vector<double>{0.0, 86'400.0}));
    EXPECT_TRUE(cleanup.isCleanupArmed());

    cleanup.setRetentionWindow(RetentionWindow::keepUntilDeleted());
    EXPECT_FALSE(preferences->automaticCleanupEnabled());
    EXPECT_FALSE(cleanup.isCleanupArmed());
    EXPECT_EQ(cleanup.nextAutomaticCleanupDate(), std::nullopt);
}

TEST_F(RetentionCleanupTest, FailedCleanupIsNotRetriedEarly) {
    storeOpen = false;
    cleanup.setRetentionWindow(RetentionWindow::ofDays(7));
    wakeAndAwaitCleanup();

    ASSERT_EQ(persistenceLines().size(), 1);
    EXPECT_TRUE(persistenceLines().first().startsWith("Retention cleanup failed: "));
    // A failed run still stamps the last cleanup time, so rescheduling waits the whole day instead
    // of retrying at once.
    EXPECT_EQ(preferences->lastAutomaticCleanup(), clock->now());
    storeOpen = true;
    cleanup.scheduleAutomaticCleanup();
    EXPECT_EQ(sleeper->requestedDurations().back(), 86'400.0);
}

TEST_F(RetentionCleanupTest, ARecentCleanupWaitsForTheRestOfItsDay) {
    preferences->setRetentionWindow(RetentionWindow::ofDays(30));
    preferences->setAutomaticCleanupEnabled(true);
    preferences->setLastAutomaticCleanup(clock->now() - 3600);

    cleanup.scheduleAutomaticCleanup();

    // The last run was 3600 seconds ago, so the next one is due 86,400 − 3600 = 82,800 seconds
    // from now, and running early returns nullopt.
    EXPECT_EQ(cleanup.nextAutomaticCleanupDate(), clock->now() + 82'800);
    EXPECT_EQ(sleeper->requestedDurations(), std::vector<double>{82'800.0});
    EXPECT_EQ(awaitTask(cleanup.runAutomaticCleanup()), std::nullopt); // not due yet
}

TEST_F(RetentionCleanupTest, AReplacedArmingAndASecondRunDoNothing) {
    recordOn({"2026-04-01"});
    preferences->setRetentionWindow(RetentionWindow::ofDays(7));
    preferences->setAutomaticCleanupEnabled(true);
    cleanup.scheduleAutomaticCleanup();
    // Scheduling a second time replaces the first arming, so only one wake-up starts a cleanup.
    cleanup.scheduleAutomaticCleanup(); // the first arming is replaced

    auto first = cleanup.runAutomaticCleanup();
    // While the first run is still pending, a second run returns nullopt at once.
    EXPECT_EQ(awaitTask(cleanup.runAutomaticCleanup()), std::nullopt); // one at a time
    wakeAndAwaitCleanup();

    EXPECT_EQ(persistenceLines(), QStringList{"Retention cleanup removed 1 day(s)"});
    // The single 04-01 segment is older than seven days, so one day is removed and no segment
    // stays.
    EXPECT_EQ(storedSegments(), 0);
}

} // namespace
