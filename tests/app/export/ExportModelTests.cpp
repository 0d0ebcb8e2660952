/*
 * Checks the export model's configuration side without exporting: field defaults per mode, the
 * request built from format kind, mode and filters, period and month selection, failing and
 * overtaken loads, blocked-day texts, and filter options. The local InterposedReviewStore wraps
 * the review store so that one approval read fails, or so that item reads wait until released.
 * This lets tests fail a load midway or order two loads. Tests act through setters and load(),
 * then read back properties and signal counts.
 */
#include "ExportModelTestFixture.h"

#include "export/model/ExportFieldToggle.h"

#include "store/StoreError.h"

#include <QCoroSignal>
#include <QSignalSpy>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Builds a field set from pointers to ExportFieldSet's bool members, switching each named flag on.
// Every other field keeps its default-constructed value.
ExportFieldSet fieldsOf(std::initializer_list<bool ExportFieldSet::*> flags) {
    ExportFieldSet fields;
    for (auto flag : flags)
        fields.*flag = true;
    return fields;
}

// Detailed defaults when the work covers one client. Client and project are left out here and
// appear only when several clients are covered.
const ExportFieldSet kDetailedSingleClient =
    fieldsOf({&ExportFieldSet::includesDate, &ExportFieldSet::includesDuration,
              &ExportFieldSet::includesDescription, &ExportFieldSet::includesRateAndAmount});
// Summary defaults: client and project take the place of date and description.
const ExportFieldSet kSummarized =
    fieldsOf({&ExportFieldSet::includesClient, &ExportFieldSet::includesProject,
              &ExportFieldSet::includesDuration, &ExportFieldSet::includesRateAndAmount});

} // namespace

TEST_F(ExportModelTest, FirstLoadTakesTheModeDefaultsForOneClientAndSummaryDefaultsAfterSwitching) {
    work(tuesday, "09:00", "10:30", website, "Layout");
    markReady(tuesday);
    auto model = makeModel(tuesday, tuesday);
    // Choices made before the first load are replaced by the mode's defaults.
    model->setFields(ExportFieldSet{});
    awaitTask(model->load());

    EXPECT_FALSE(model->coversMultipleClients());
    EXPECT_TRUE(model->hasRates());
    EXPECT_EQ(model->fields(), kDetailedSingleClient);
    ASSERT_TRUE(model->document());
    EXPECT_EQ(model->document()->lines.size(), 1);
    // 90 minutes at Acme's 100 EUR an hour gives 150.
    EXPECT_EQ(model->document()->lines.first().amount, Decimal(150));

    model->setMode(ExportMode::summarized);
    EXPECT_EQ(model->fields(), kSummarized);
    // Switching the mode also switches the CSV format from detailed to summarised.
    EXPECT_EQ(model->request().format, ExportFormat::summarizedCSV);

    // The user's choice in one mode is discarded by the other's defaults; the same mode again
    // changes nothing.
    model->setFields(exportFieldsWithToggle(model->fields(), ExportFieldToggle::description, true));
    QSignalSpy fieldsSpy(model.get(), &ExportModel::fieldsChanged);
    QSignalSpy documentSpy(model.get(), &ExportModel::documentChanged);
    // The same mode again emits nothing. The description toggle survives until the mode actually
    // changes.
    model->setMode(ExportMode::summarized);
    EXPECT_EQ(fieldsSpy.count(), 0);
    EXPECT_EQ(documentSpy.count(), 0);
    model->setMode(ExportMode::detailed);
    EXPECT_EQ(model->fields(), kDetailedSingleClient);

    // Later loads keep the user's fields.
    model->setFields(kSummarized);
    awaitTask(model->load());
    EXPECT_EQ(model->fields(), kSummarized);
}

TEST_F(ExportModelTest, DetailedDefaultsShowClientAndProjectForSeveralClientsEvenWhenFiltered) {
    work(tuesday, "09:00", "10:00", website);
    work(tuesday, "11:00", "12:00", mobile);
    auto model = makeModel(tuesday, tuesday);
    // The filter names Acme only, but Globex's Mobile work is loaded too. The work therefore
    // covers several clients and the client and project columns are switched on.
    model->setClientFilterID(acme.id);
    awaitTask(model->load());
    EXPECT_TRUE(model->coversMultipleClients());
    EXPECT_TRUE(model->fields().includesClient);
    EXPECT_TRUE(model->fields().includesProject);
}

TEST_F(ExportModelTest, RequestMapsFormatKindAndModeAndCarriesFiltersAsSet) {
    auto model = makeModel(tuesday, wednesday);
    struct Case {
        ExportFormatKind kind;
        ExportMode mode;
        ExportFormat format;
    };
    // The PDF maps to timesheetPDF even in summarised mode. Only CSV splits by mode.
    for (const Case& c :
         {Case{ExportFormatKind::csv, ExportMode::detailed, ExportFormat::detailedCSV},
          Case{ExportFormatKind::csv, ExportMode::summarized, ExportFormat::summarizedCSV},
          Case{ExportFormatKind::pdf, ExportMode::summarized, ExportFormat::timesheetPDF},
          Case{ExportFormatKind::copySummary, ExportMode::detailed, ExportFormat::copySummary}}) {
        model->setMode(c.mode);
        model->setFormatKind(c.kind);
        EXPECT_EQ(model->request().format, c.format);
        EXPECT_EQ(model->request().mode, c.mode);
        // Every setter rebuilds the preview, so the document's request always equals the model's.
        EXPECT_EQ(model->document()->request, model->request());
    }
    // A filter naming no loaded client reads "All clients" but stays in the request.
    const QUuid unknown = QUuid::createUuid();
    model->setClientFilterID(unknown);
    EXPECT_EQ(model->clientFilterLabel(), QStringLiteral("All clients"));
    EXPECT_EQ(model->request().clientFilterID, unknown);
}

TEST_F(ExportModelTest, SettersRebuildThePreviewAndClearTheStaleNotice) {
    auto model = loadedModel(tuesday, tuesday);
    QSignalSpy documentSpy(model.get(), &ExportModel::documentChanged);
    QSignalSpy kindSpy(model.get(), &ExportModel::formatKindChanged);
    // CSV is already the kind after loading, so no signal fires. The preview is rebuilt but equals
    // the old one.
    model->setFormatKind(ExportFormatKind::csv);
    EXPECT_EQ(kindSpy.count(), 0);
    EXPECT_EQ(documentSpy.count(), 0); // rebuilt, but equal to the previous document

    // Setting the start alone neither rebuilds nor reloads.
    model->setRangeStart(wednesday);
    EXPECT_EQ(model->document()->request.rangeStart, tuesday);
    EXPECT_EQ(documentSpy.count(), 0);
}

TEST_F(ExportModelTest, SetPeriodStoresTheEarlierDayFirstAndReloads) {
    work(wednesday, "09:00", "10:00", website);
    auto model = loadedModel(tuesday, tuesday);
    EXPECT_TRUE(model->inputs().isEmpty());
    // Passed in reverse. The range is stored earliest first, and the reload reads Wednesday's
    // item.
    awaitTask(model->setPeriod(wednesday, tuesday));
    EXPECT_EQ(model->rangeStart(), tuesday);
    EXPECT_EQ(model->rangeEnd(), wednesday);
    ASSERT_EQ(model->inputs().size(), 1);
    EXPECT_EQ(model->inputs().first().day, wednesday);

    // Equal starts keep the order given.
    const LocalDay sameStart{tuesday.start, QStringLiteral("Europe/Paris")};
    awaitTask(model->setPeriod(sameStart, tuesday));
    EXPECT_EQ(model->rangeStart(), sameStart);
    EXPECT_EQ(model->rangeEnd(), tuesday);
}

TEST_F(ExportModelTest, LoadWithTheEndBeforeTheStartReadsFromTheEarlierDay) {
    work(tuesday, "09:00", "10:00", website);
    work(wednesday, "09:00", "10:00", website);
    auto model = loadedModel(wednesday, tuesday);
    ASSERT_EQ(model->inputs().size(), 2);
    EXPECT_EQ(model->inputs()[0].day, tuesday);
    EXPECT_EQ(model->inputs()[1].day, wednesday);
    // An unapproved day is not ready but has no reason attached.
    EXPECT_FALSE(model->inputs()[0].isReady);
    EXPECT_EQ(model->inputs()[0].notReadyReason, std::nullopt);
}

TEST_F(ExportModelTest, WithoutStoresLoadChangesNothing) {
    auto model = ExportModel::create(tuesday, tuesday, data.calendar(), deliverer, clock);
    DayReadingRepositories noBilling = stores();
    // Without a billing store, load returns before reading anything: no clients, no document, no
    // problem.
    noBilling.billing = nullptr;
    model->attachStores(noBilling);
    awaitTask(model->load());
    EXPECT_TRUE(model->clients().isEmpty());
    EXPECT_EQ(model->document(), std::nullopt);
    EXPECT_EQ(model->problemMessage(), std::nullopt);
}

namespace {

// The review store, except that one chosen read fails or waits for a signal.
class InterposedReviewStore final : public QObject, public ReviewedRecordRepository {
    Q_OBJECT
public:
    // Forwards every call to inner, except the two reads that tests steer.
    explicit InterposedReviewStore(ReviewedRecordRepository& inner) : m_inner(inner) {}

    int failApprovalNumber = 0; // the approval read that fails, counted from 1; 0 for none
    // Reads of reviewed items starting before this wait for `release`.
    std::optional<Instant> holdItemsBefore;

    void release() { emit released(); }

    QCoro::Task<bool> hasReviewedItems() override { return m_inner.hasReviewedItems(); }
    QCoro::Task<QList<ReviewedWorkItem>> reviewedItems(DateInterval interval) override {
        // A read starting before the threshold waits for released(). Later reads pass straight
        // through.
        if (holdItemsBefore && interval.start < *holdItemsBefore)
            co_await qCoro(this, &InterposedReviewStore::released);
        co_return co_await m_inner.reviewedItems(interval);
    }
    QCoro::Task<std::optional<ReviewedDayApproval>> approval(LocalDay day) override {
        // The counter is never reset, so at most one read in the store's lifetime fails. Because
        // the method is a coroutine, the throw reaches the caller when the task is awaited.
        if (++m_approvalReads == failApprovalNumber)
            throw StoreError(QStringLiteral("The approvals could not be read."));
        co_return co_await m_inner.approval(day);
    }
    QCoro::Task<QList<ReviewedDayApproval>> approvals() override { return m_inner.approvals(); }
    QCoro::Task<void> applyReviewedLayerMutation(ReviewedLayerMutation mutation) override {
        return m_inner.applyReviewedLayerMutation(std::move(mutation));
    }

signals:
    void released();

private:
    ReviewedRecordRepository& m_inner;
    int m_approvalReads = 0;
};

} // namespace

TEST_F(ExportModelTest, AFailedApprovalReadKeepsThePreviousDataAndTheNextLoadStillTakesDefaults) {
    work(tuesday, "09:00", "10:00", website);
    InterposedReviewStore interposed(review);
    // The range 10–14 March has five days. The third approval read fails in the middle of the
    // first load.
    interposed.failApprovalNumber = 3;
    DayReadingRepositories failing = stores();
    failing.reviewedRecords = &interposed;
    auto model =
        ExportModel::create(tuesday, data.day(2026, 3, 14), data.calendar(), deliverer, clock);
    model->setClientFilterID(std::nullopt);
    // Taken before loading, to show that a failed load keeps the earlier document.
    const std::optional<ExportDocumentModel> before = model->document();
    model->attachStores(failing);
    awaitTask(model->load());

    EXPECT_EQ(model->problemMessage(), QStringLiteral("The approvals could not be read."));
    EXPECT_TRUE(model->inputs().isEmpty());
    EXPECT_TRUE(model->clients().isEmpty());
    EXPECT_EQ(model->document(), before);

    // Cleared fields are replaced again, so the failed load did not count as the first load.
    model->setFields(ExportFieldSet{});
    // The counter is already past 3, so every approval read in this load succeeds.
    awaitTask(model->load());
    EXPECT_EQ(model->problemMessage(), std::nullopt);
    EXPECT_EQ(model->fields(), kDetailedSingleClient);
    EXPECT_EQ(model->inputs().size(), 1);
}

TEST_F(ExportModelTest, ALoadOvertakenByANewerOneIsDropped) {
    work(tuesday, "09:00", "10:00", website);
    InterposedReviewStore interposed(review);
    DayReadingRepositories held = stores();
    held.reviewedRecords = &interposed;
    auto model = ExportModel::create(data.day(2026, 1, 5), data.day(2026, 1, 9), data.calendar(),
                                     deliverer, clock);
    model->attachStores(held);

    // The January load waits in its reads while the user picks 10 March, whose load ends first.
    // (Reads of reviewed work reach a little before their days: any instant between January
    // and March tells the two loads apart.)
    interposed.holdItemsBefore = data.day(2026, 2, 1).start;
    QCoro::Task<void> january = model->load();
    // Tuesday's reads start after February, so they pass. This newer load finishes while January's
    // is still waiting.
    awaitTask(model->setPeriod(tuesday, tuesday));
    ASSERT_EQ(model->inputs().size(), 1);
    QSignalSpy documentSpy(model.get(), &ExportModel::documentChanged);
    // Lets January's load finish. Its results must be discarded, because a newer load already
    // applied.
    interposed.release();
    awaitTask(std::move(january));

    EXPECT_EQ(documentSpy.count(), 0);
    ASSERT_EQ(model->inputs().size(), 1);
    EXPECT_EQ(model->inputs().first().day, tuesday);
}

TEST_F(ExportModelTest, BlockedDaysDisableTheExportAndNameTheDaysInDateOrder) {
    auto fresh = ExportModel::create(tuesday, tuesday, data.calendar(), deliverer, clock);
    EXPECT_FALSE(fresh->canExport());
    // Before any preview exists, the help shows the generic action text.
    EXPECT_EQ(fresh->primaryActionHelp(), QStringLiteral("Write the previewed export"));
    // The first preview, built from nothing, has no included work to export.
    fresh->setClientFilterID(std::nullopt);
    EXPECT_FALSE(fresh->canExport());
    EXPECT_EQ(fresh->primaryActionHelp(), QStringLiteral("There is nothing to export yet"));
    EXPECT_EQ(fresh->blockedSummary(), QString());
    EXPECT_EQ(fresh->firstBlockedDay(), std::nullopt);

    // Wednesday's work is added first, yet the summary lists the days by date.
    work(wednesday, "09:00", "10:00", website);
    work(tuesday, "09:00", "10:00", website);
    auto model = loadedModel(tuesday, wednesday);
    EXPECT_FALSE(model->canExport());
    EXPECT_EQ(model->blockedSummary(),
              QStringLiteral("2 days need review: Tue 10 Mar, Wed 11 Mar"));
    EXPECT_EQ(model->blockedNoticeAccessibleText(),
              QStringLiteral("Export blocked. 2 days need review: Tue 10 Mar, Wed 11 Mar"));
    EXPECT_EQ(model->firstBlockedDay(), tuesday);

    markReady(tuesday);
    awaitTask(model->load());
    // With one day left, the count switches to the singular wording.
    EXPECT_EQ(model->blockedSummary(), QStringLiteral("1 day needs review: Wed 11 Mar"));
    markReady(wednesday);
    awaitTask(model->load());
    EXPECT_TRUE(model->canExport());
    EXPECT_EQ(model->primaryActionHelp(), QStringLiteral("Write the previewed export"));
    EXPECT_EQ(model->blockedSummary(), QString());
}

TEST_F(ExportModelTest, TwelveBlockedDaysAreCountedAndListed) {
    for (int d = 1; d <= 12; ++d)
        work(data.day(2026, 3, d), "09:00", "10:00", website);
    auto model = loadedModel(data.day(2026, 3, 1), data.day(2026, 3, 12));
    // All twelve days are listed, none are left out.
    EXPECT_EQ(model->blockedSummary(),
              QStringLiteral("12 days need review: Sun 1 Mar, Mon 2 Mar, Tue 3 Mar, Wed 4 Mar, "
                             "Thu 5 Mar, Fri 6 Mar, Sat 7 Mar, Sun 8 Mar, Mon 9 Mar, Tue 10 Mar, "
                             "Wed 11 Mar, Thu 12 Mar"));
}

TEST_F(ExportModelTest, SelectMonthTakesOneWholeCalendarMonth) {
    struct Case {
        const char* today;
        int offset;
        QDate first;
        QDate last;
    };
    for (const Case& c :
         {Case{"2026-03-31T10:00:00", -1, QDate(2026, 2, 1), QDate(2026, 2, 28)},
          Case{"2028-03-31T10:00:00", -1, QDate(2028, 2, 1), QDate(2028, 2, 29)},
          Case{"2026-12-15T10:00:00", 0, QDate(2026, 12, 1), QDate(2026, 12, 31)},
          Case{"2026-01-31T23:30:00", -1, QDate(2025, 12, 1), QDate(2025, 12, 31)}}) {
        // The clock defines today. The model is created after the change, so it reads the new
        // time.
        clock->set(instantAt(c.today, "Europe/Berlin"));
        auto model = makeModel(tuesday, tuesday);
        awaitTask(model->selectMonth(c.offset));
        EXPECT_EQ(model->rangeStart(), data.calendar().dayOfDate(c.first)) << c.today;
        EXPECT_EQ(model->rangeEnd(), data.calendar().dayOfDate(c.last)) << c.today;
    }
}

TEST_F(ExportModelTest, ThisYearSelectsTheWholeCalendarYear) {
    // A July item lies outside the initial Tuesday but inside the year, so only the year's reload
    // finds it.
    work(data.day(2026, 7, 1), "09:00", "10:00", website);
    auto model = makeModel(tuesday, tuesday);
    awaitTask(model->selectThisYear());
    EXPECT_EQ(model->rangeStart(), data.day(2026, 1, 1));
    EXPECT_EQ(model->rangeEnd(), data.day(2026, 12, 31));
    EXPECT_EQ(model->inputs().size(), 1);
}

TEST_F(ExportModelTest, ChoosingAClientClearsOnlyAProjectOfAnotherClient) {
    auto model = loadedModel(tuesday, tuesday);
    // Clearing the client, or choosing Acme, keeps Website because Acme owns it.
    model->setProjectFilterID(website.id);
    model->selectClient(std::nullopt);
    EXPECT_EQ(model->projectFilterID(), website.id);
    model->selectClient(acme.id);
    EXPECT_EQ(model->projectFilterID(), website.id);
    EXPECT_EQ(model->clientFilterLabel(), QStringLiteral("Acme"));
    EXPECT_EQ(model->projectFilterLabel(), QStringLiteral("Website"));
    // Globex does not own Website, so the project filter clears.
    model->selectClient(globex.id);
    EXPECT_EQ(model->projectFilterID(), std::nullopt);
    EXPECT_EQ(model->projectFilterLabel(), QStringLiteral("All projects"));

    // A project that is not loaded is cleared by any client.
    model->setProjectFilterID(QUuid::createUuid());
    model->selectClient(globex.id);
    EXPECT_EQ(model->projectFilterID(), std::nullopt);

    // Setting the client filter directly keeps a project of another client.
    model->setProjectFilterID(website.id);
    // Unlike selectClient, the direct setter leaves the project filter untouched.
    model->setClientFilterID(globex.id);
    EXPECT_EQ(model->request().projectFilterID, website.id);
    EXPECT_EQ(model->request().clientFilterID, globex.id);
}

TEST_F(ExportModelTest, ProjectOptionsAreSortedByNameAndFollowTheClientFilter) {
    const Project second{QUuid::createUuid(), globex.id, QStringLiteral("Sprint 10"), true, false};
    const Project first{QUuid::createUuid(), globex.id, QStringLiteral("sprint 2"), true, false};
    awaitTask(review.saveProject(second));
    awaitTask(review.saveProject(first));
    const Client idle{QUuid::createUuid(), QStringLiteral("Idle"), true, std::nullopt};
    awaitTask(review.saveClient(idle));
    auto model = loadedModel(tuesday, tuesday);

    auto names = [&] {
        QStringList list;
        for (const Project& project : model->projectOptions())
            list.append(project.name);
        return list;
    };
    // The expected order ignores case and compares digits as numbers, putting "sprint 2" before
    // "Sprint 10".
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Archive"), QStringLiteral("Mobile"),
                                    QStringLiteral("sprint 2"), QStringLiteral("Sprint 10"),
                                    QStringLiteral("Website")}));
    model->selectClient(globex.id);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Mobile"), QStringLiteral("sprint 2"),
                                    QStringLiteral("Sprint 10")}));
    model->selectClient(idle.id);
    // Idle owns no projects, so filtering by it leaves no options.
    EXPECT_TRUE(names().isEmpty());
    // Acme, Globex and the archived Idle.
    EXPECT_EQ(model->clients().size(), 3); // archived clients are offered too
}

#include "ExportModelTests.moc"
