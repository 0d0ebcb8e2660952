/*
 * Tests the privacy and data settings model in three areas: choosing a history retention window,
 * with a confirmation when recorded days would be removed; exporting all data to a file the user
 * picks, with progress and cancel; and opening history deletion sheets. The fixture builds an
 * AppEnvironment from fake services whose clock stands at noon on 9 May 2026 in Berlin. Its
 * openStore hook returns an in-memory container or throws, and a fake save location records what
 * was offered. Each test calls make() before using the model, and calling it again rebuilds both
 * the environment and the model.
 */
#include "app/AppEnvironment.h"
#include "data/model/HistoryDeletionSheets.h"
#include "settings/model/PrivacyDataSettingsModel.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FakeSaveLocation.h"
#include "support/ManualContinuousClock.h"
#include "support/RawRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace test;
using Model = PrivacyDataSettingsModel;

const QTimeZone kBerlin("Europe/Berlin");

// Noon on 9 May 2026 in Berlin.
Instant noon() {
    return Instant::fromDateTime(QDateTime(QDate(2026, 5, 9), QTime(12, 0), kBerlin));
}

class PrivacySettingsTest : public ::testing::Test {
protected:
    // The capture clock is fixed at noon(), so "today" and the export file name's date are always
    // 9 May 2026.
    FakeEnvironmentServices fakes{std::make_shared<FakeCaptureClock>(noon())};
    // The container that make() hands out and recordOn() writes into, so rows inserted before or
    // after make() are both seen.
    std::shared_ptr<StoreContainer> container = StoreContainer::openInMemory();
    // Records the names and kinds offered; its answer is the chosen path, and leaving it unset
    // acts as a cancelled dialog.
    std::shared_ptr<FakeSaveLocation> saveLocation = std::make_shared<FakeSaveLocation>();
    std::unique_ptr<AppEnvironment> environment;
    // The cleanup that a stored window arms never runs: it would still be deleting when the
    // test ends.
    std::shared_ptr<ManualContinuousClock> sleeper = std::make_shared<ManualContinuousClock>();
    std::unique_ptr<Model> model;

    // With opens false every store open throws StoreError, so the model can't read activity.
    // progressDelay goes to the model unchanged; the long export passes 0 so progress appears at
    // once.
    void make(bool opens = true, std::chrono::milliseconds progressDelay = Model::kProgressDelay) {
        AppEnvironment::Services services = fakes.services();
        services.sleeper = sleeper;
        services.openStore = [this, opens](bool) -> std::shared_ptr<StoreContainer> {
            if (!opens)
                throw StoreError(QStringLiteral("The disk is full."));
            return container;
        };
        environment = test::testEnvironment(services);
        // The model's calendar is fixed to Berlin, so day boundaries in these tests don't depend
        // on the machine's zone.
        model = std::make_unique<Model>(
            environment->store(), environment->preferences(), environment->timeSource(),
            saveLocation, [] { return CalendarContext(kBerlin); }, nullptr, progressDelay);
    }
    // Inserts a short segment at 10:00 Berlin time on the given date, straight into the container,
    // past the model.
    void recordOn(QDate date) {
        ActivitySegment segment;
        segment.id = QUuid::createUuid();
        segment.start = Instant::fromDateTime(QDateTime(date, QTime(10, 0), kBerlin));
        segment.end = segment.start + 600;
        segment.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 7200};
        RawRows(*container)
            .insert(QStringLiteral("ActivitySegmentEntity"), RawRows::segmentRow(segment));
    }
    // Reads the saved window from preferences, which is the value the model applied, not the one
    // it proposes.
    RetentionWindow stored() const { return environment->preferences().retentionWindow(); }
};

TEST_F(PrivacySettingsTest, UntilDeletedIsAppliedAtOnceEvenWithoutAStore) {
    make(false);
    environment->preferences().setRetentionWindow(RetentionWindow::ofDays(30));
    // Keeping everything removes nothing, so it is applied without reading the store, and
    // automatic cleanup is turned off.
    awaitTask(model->chooseRetention(RetentionWindow::keepUntilDeleted()));
    EXPECT_EQ(stored(), RetentionWindow::keepUntilDeleted());
    EXPECT_FALSE(environment->preferences().automaticCleanupEnabled());
    EXPECT_EQ(model->pendingRetention(), std::nullopt);
    EXPECT_EQ(model->retentionProblem(), std::nullopt);
}

TEST_F(PrivacySettingsTest, AnUnknownEffectChangesNothingAndSaysSo) {
    make(false);
    // A limited window needs the store to know what it would remove; with the store throwing, the
    // preference stays at its keepUntilDeleted default.
    awaitTask(model->chooseRetention(RetentionWindow::ofDays(30)));
    EXPECT_EQ(stored(), RetentionWindow::keepUntilDeleted());
    EXPECT_EQ(model->retentionProblem(),
              "Keep history was not changed: the activity store could not be read, so what the "
              "change would remove is unknown. Choose again once the store is answering.");
    EXPECT_EQ(model->pendingRetention(), std::nullopt);
}

TEST_F(PrivacySettingsTest, AWindowThatRemovesNothingIsAppliedAndClearsTheProblem) {
    make();
    recordOn(QDate(2026, 1, 5));
    // 5 January lies inside a 365-day window back from 9 May, so nothing would go; the window is
    // applied at once and cleanup is turned on.
    awaitTask(model->chooseRetention(RetentionWindow::ofDays(365)));
    EXPECT_EQ(stored(), RetentionWindow::ofDays(365));
    EXPECT_TRUE(environment->preferences().automaticCleanupEnabled());
    EXPECT_EQ(model->pendingRetention(), std::nullopt);
    EXPECT_EQ(model->retentionProblem(), std::nullopt);
}

TEST_F(PrivacySettingsTest, RecordedDaysBeforeTheCutoffAskFirst) {
    make();
    recordOn(QDate(2026, 3, 2));
    recordOn(QDate(2026, 3, 2));
    recordOn(QDate(2026, 4, 1));
    recordOn(QDate(2026, 5, 1)); // inside the window
    // Thirty days back from 9 May puts 2 March and 1 April before the cutoff and 1 May inside it.
    awaitTask(model->chooseRetention(RetentionWindow::ofDays(30)));
    ASSERT_TRUE(model->pendingRetention());
    const RetentionChangeRequest request = *model->pendingRetention();
    // Two days, not three segments: both rows on 2 March count as one calendar date.
    EXPECT_EQ(request.days.size(), 2);
    EXPECT_EQ(Model::confirmationTitle(request),
              QStringLiteral("Remove activity older than 30 days?"));
    EXPECT_EQ(model->confirmationSentence(request),
              QStringLiteral("This removes observed activity from 2 March – 1 April 2026 — 2 local "
                             "calendar dates. Reviewed work, day approvals and exported records "
                             "are not affected."));
    // Nothing is applied while the request waits for an answer.
    EXPECT_EQ(stored(), RetentionWindow::keepUntilDeleted());

    model->cancelRetention();
    EXPECT_EQ(model->pendingRetention(), std::nullopt);
    EXPECT_EQ(stored(), RetentionWindow::keepUntilDeleted());

    awaitTask(model->chooseRetention(RetentionWindow::ofDays(30)));
    // Only the confirmation applies the window and clears the request.
    model->confirmRetention();
    EXPECT_EQ(model->pendingRetention(), std::nullopt);
    EXPECT_EQ(stored(), RetentionWindow::ofDays(30));
}

TEST_F(PrivacySettingsTest, ConfirmationTexts) {
    const CalendarContext berlin(kBerlin);
    const LocalDay day = berlin.dayOfDate(QDate(2026, 3, 2));
    const RetentionChangeRequest one{RetentionWindow::ofDays(1), {day}};
    EXPECT_EQ(Model::confirmationTitle(one), QStringLiteral("Remove activity older than 1 day?"));
    // One date gives "1 day", a one-day range "2–2 March" and the singular "date".
    EXPECT_EQ(Model::confirmationSentence(one, berlin),
              QStringLiteral("This removes observed activity from 2–2 March 2026 — 1 local "
                             "calendar date. Reviewed work, day approvals and exported records "
                             "are not affected."));
    // With no days the range prints as dashes and the count as 0.
    EXPECT_TRUE(Model::confirmationSentence({RetentionWindow::ofDays(5), {}}, berlin)
                    .startsWith(QStringLiteral("This removes observed activity from — — 0 local "
                                               "calendar dates.")));
    // A standard window yields exactly the standard choices; a window not among them, such as 45
    // days, yields a five-entry menu.
    EXPECT_EQ(Model::retentionMenu(RetentionWindow::ofDays(90)), Model::retentionChoices());
    EXPECT_EQ(Model::retentionMenu(RetentionWindow::ofDays(45)).size(), 5);
}

TEST_F(PrivacySettingsTest, ExportWritesTheChosenFileAndReportsFailures) {
    make(false);
    // With the store unreadable the export stops before offering a file.
    awaitTask(model->exportAllData());
    EXPECT_EQ(model->exportProblem(),
              QStringLiteral("Recorded activity could not be read, so nothing was exported."));
    EXPECT_TRUE(saveLocation->offeredNames.isEmpty());

    make();
    QTemporaryDir folder;
    // Cancelling the save dialog says nothing, and a new attempt clears the old line.
    awaitTask(model->exportAllData());
    EXPECT_EQ(model->exportProblem(), std::nullopt);
    EXPECT_EQ(saveLocation->offeredNames, QStringList{"Marrowby data 2026-05-09.json"});
    EXPECT_EQ(saveLocation->offeredKinds, QList<SaveFileKind>{SaveFileKind::json});

    // A path in folders that don't exist makes the write fail, and the message starts with the
    // fixed sentence.
    saveLocation->answer = folder.filePath(QStringLiteral("missing/folder/out.json"));
    awaitTask(model->exportAllData());
    ASSERT_TRUE(model->exportProblem());
    EXPECT_TRUE(
        model->exportProblem()->startsWith(QStringLiteral("The file could not be written. ")));

    saveLocation->answer = folder.filePath(QStringLiteral("out.json"));
    awaitTask(model->exportAllData());
    EXPECT_EQ(model->exportProblem(), std::nullopt);
    QFile written(*saveLocation->answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file is checked only for its formatVersion key.
    EXPECT_TRUE(written.readAll().contains("\"formatVersion\""));
}

TEST_F(PrivacySettingsTest, ALongExportShowsProgressAndCancelLeavesNoFileBehind) {
    // Enough rows that the export takes several progress steps; the 9,000 segments are spread over
    // 60 days from 1 March.
    for (int day = 1; day <= 28; ++day)
        recordOn(QDate(2026, 2, day));
    // Long enough for several stretches.
    for (int i = 0; i < 9'000; ++i)
        recordOn(QDate(2026, 3, 1).addDays(i % 60));
    make(true, std::chrono::milliseconds(0));
    QTemporaryDir folder;
    saveLocation->answer = folder.filePath(QStringLiteral("out.json"));

    // Finished: the sheet came and went, the file is there and its owner's alone.
    std::vector<std::optional<double>> seen;
    // Records every progress value the model announces.
    QObject::connect(model.get(), &Model::exportProgressChanged,
                     [&] { seen.push_back(model->exportProgress()); });
    awaitTask(model->exportAllData());
    EXPECT_EQ(model->exportProblem(), std::nullopt);
    ASSERT_GE(seen.size(), 2u);
    // The first announced value is a fraction and the last is nullopt, once the sheet closes.
    EXPECT_TRUE(seen.front().has_value());
    EXPECT_EQ(seen.back(), std::nullopt);
    EXPECT_EQ(model->exportProgress(), std::nullopt);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // No group or other permission bits, and the owner can read the file.
    EXPECT_EQ(QFile::permissions(*saveLocation->answer) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(*saveLocation->answer) & QFileDevice::ReadOwner);
    QFile::remove(*saveLocation->answer);

    // Cancelled while it runs: no file, no temporary file, nothing said.
    seen.clear();
    // Cancels as soon as any progress is announced; the earlier handler stays connected and still
    // records values.
    QObject::connect(model.get(), &Model::exportProgressChanged, [&] {
        if (model->exportProgress())
            model->cancelExport();
    });
    awaitTask(model->exportAllData());
    EXPECT_EQ(model->exportProblem(), std::nullopt);
    EXPECT_EQ(model->exportProgress(), std::nullopt);
    // The folder is empty: no finished file and no temporary file remain.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(PrivacySettingsTest, DeletionSheetsOpenOnTheLastSevenDaysOrEverything) {
    make();
    model->requestSelectedHistoryDeletion();
    const CalendarContext berlin(kBerlin);
    ASSERT_TRUE(model->deletionSheets().current());
    const HistoryDeletionRequest range = *model->deletionSheets().current();
    EXPECT_EQ(range.kind, HistoryDeletionRequest::Kind::selectedRange);
    // The selected-range sheet opens on 3–9 May: seven days ending on the clock's day.
    EXPECT_EQ(range.from, berlin.dayOfDate(QDate(2026, 5, 3)).start);
    EXPECT_EQ(range.through, berlin.dayOfDate(QDate(2026, 5, 9)).start);

    // A second request replaces the current sheet with the all-activity kind.
    model->requestAllActivityDeletion();
    EXPECT_EQ(model->deletionSheets().current()->kind, HistoryDeletionRequest::Kind::allActivity);
    EXPECT_EQ(Model::privacyDetail(QStringLiteral("Marrowby")),
              QStringLiteral("Marrowby records applications, window and document titles, an "
                             "optional browser domain, and times. Never screen contents or "
                             "keystrokes."));
}

} // namespace
} // namespace marrowby
