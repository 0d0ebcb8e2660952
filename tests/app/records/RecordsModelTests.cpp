/*
 * Tests RecordsModel against the review and segment stores of RecordsStoreTest, with a clock set
 * to 20 March 2026 and EUR billing at 100 an hour for Acme. Tests store work, approvals and export
 * snapshots, then call load or a period method and check the listed days, their states, totals and
 * texts; filters and search act on the loaded days through applyFilters. The later tests wrap the
 * stores in observing doubles that hold, fail or count calls. They check that a load overtaken by
 * another is dropped, that a year is read a few days at a time with little activity held at once,
 * that a reload rereads only the days a write may have changed, and that a shared reading cache
 * serves later screens.
 */
#include "engines/ReviewTestData.h"
#include "review/engine/MultiDayReadings.h"
#include "support/ObservedReviewStore.h"
#include "support/ObservedSegmentRepository.h"
#include "support/RecordsTesting.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::awaitTask;
using test::instantAt;
using test::unowned;

class RecordsModelTest : public test::RecordsStoreTest {
protected:
    // SetUp picks EUR and gives Acme a rate of 100, which every amount below is based on.
    void SetUp() override {
        setCurrency(u"EUR");
        awaitTask(
            review.saveClientBilling(ClientBillingDefaults{Decimal(100), std::nullopt}, acme.id));
    }

    // markReady approves the day at the revision it has now, stamped with the clock's current
    // time.
    void markReady(const LocalDay& day) {
        ReviewedLayerMutation mutation;
        mutation.approval =
            ReviewedDayApproval{day, ReviewedDayRevision{revisionOf(day)}, clock->now()};
        awaitTask(review.applyReviewedLayerMutation(mutation));
    }
    // exportDays records one snapshot that runs from the first given day to the last, so the days
    // must be given in order. Each day is pinned to the revision string passed in; a string other
    // than the day's current revision makes the day read as changed since export.
    ExportSnapshot exportDays(const QList<std::pair<LocalDay, QString>>& days, Instant createdAt,
                              ExportFormat format = ExportFormat::detailedCSV) {
        ExportSnapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.createdAt = createdAt;
        snapshot.format = format;
        snapshot.rangeStart = days.first().first;
        snapshot.rangeEnd = days.last().first;
        for (const auto& [day, revision] : days)
            snapshot.days.append(
                ExportDayRevision{day.id(), day.start, day.timeZoneIdentifier, revision});
        awaitTask(review.recordExportSnapshot(snapshot));
        return snapshot;
    }
    // listed returns the day's listed entry. A missing day records a test failure and returns a
    // static empty day, so the caller still gets a valid reference.
    const RecordsDay& listed(const LocalDay& day) {
        static const RecordsDay none;
        for (const RecordsDay& listedDay : model.days())
            if (listedDay.day == day)
                return listedDay;
        ADD_FAILURE() << "day not listed";
        return none;
    }
    QList<LocalDay> listedDays() const {
        QList<LocalDay> days;
        for (const RecordsDay& day : model.days())
            days << day.day;
        return days;
    }
};

// Before any load the range is the 1st to today, the 20th, and the footer still reports that no
// currency is set, although SetUp chose EUR.
TEST_F(RecordsModelTest, StartsOnThisMonthUpToTodayWithNothingListed) {
    EXPECT_EQ(model.rangeStart(), march(1));
    EXPECT_EQ(model.rangeEnd(), march(20));
    EXPECT_EQ(model.periodPreset(), RecordsPeriodPreset::thisMonth);
    EXPECT_TRUE(model.days().isEmpty());
    EXPECT_EQ(model.contentState(), RecordsContentState::noHistory);
    EXPECT_EQ(model.footerSummary(), QStringLiteral("0 days · 0m · Amount: — (currency not set)"));
}

TEST_F(RecordsModelTest, DayStateComesFromTheNewestSnapshotThatCoversTheDay) {
    for (int day : {10, 11, 12, 13, 16})
        work(march(day), "09:00", "10:00", website);
    markReady(march(11));
    markReady(march(12));
    markReady(march(13));
    const QString current12 = revisionOf(march(12));
    const QString current13 = revisionOf(march(13));
    // 12th: exported at its revision. 13th: exported at its revision, then again at another
    // one: only the newest export counts, so it changed although an older export matches.
    // 16th: exported, then lost its readiness: still shows the export state.
    exportDays({{march(12), current12}, {march(13), current13}},
               instantAt("2026-03-14T08:00:00", "Europe/Berlin"), ExportFormat::timesheetPDF);
    const ExportSnapshot newer =
        exportDays({{march(13), QStringLiteral("older revision")}},
                   instantAt("2026-03-15T08:00:00", "Europe/Berlin"), ExportFormat::copySummary);
    exportDays({{march(16), revisionOf(march(16))}},
               instantAt("2026-03-17T08:00:00", "Europe/Berlin"));
    awaitTask(model.load());

    EXPECT_EQ(listedDays(),
              (QList<LocalDay>{march(16), march(13), march(12), march(11), march(10)}))
        << "newest day first";
    EXPECT_EQ(listed(march(10)).state, RecordsDayState::needsReview);
    EXPECT_EQ(listed(march(11)).state, RecordsDayState::readyToBill);
    EXPECT_EQ(listed(march(12)).state, RecordsDayState::exported);
    EXPECT_EQ(listed(march(13)).state, RecordsDayState::changedSinceExport);
    EXPECT_EQ(listed(march(16)).state, RecordsDayState::exported);
    EXPECT_FALSE(listed(march(16)).isReady);

    // lastExportedAt and the history, newest first, come from every snapshot that covers the day:
    // the copy on 15 March comes before the PDF on the 14th.
    const RecordsDay& thirteenth = listed(march(13));
    EXPECT_EQ(thirteenth.lastExportedAt, newer.createdAt);
    ASSERT_EQ(thirteenth.exportHistory.size(), 2);
    EXPECT_EQ(thirteenth.exportHistory[0].format, ExportFormat::copySummary);
    EXPECT_EQ(thirteenth.exportHistory[1].format, ExportFormat::timesheetPDF);
    EXPECT_TRUE(listed(march(11)).exportHistory.isEmpty());
    EXPECT_EQ(listed(march(11)).lastExportText(), QStringLiteral("—"));
    // lastExportText shows the day and a short month name; a day that was never exported shows a
    // dash.
    EXPECT_EQ(thirteenth.lastExportText(), QStringLiteral("15 Mar"));
    EXPECT_EQ(model.selectedDayID(), march(16).id()) << "the first listed day is selected";
}

TEST_F(RecordsModelTest, ClientAndProjectFiltersDecideLinesNamesAccountsAndTotals) {
    work(march(10), "09:00", "10:00", website);
    work(march(10), "10:00", "10:30", support);
    work(march(10), "11:00", "12:00", mobile);
    work(march(12), "09:00", "10:00", mobile);
    // Unreviewed, unassigned recorded work on the 10th, 14:00–14:20 (no rule matches it).
    awaitTask(memory.segments->saveSegments({reviewtest::work(
        reviewtest::id(1), QStringLiteral("com.example.editor"), 5 * 3600.0, 5 * 3600.0 + 1200)}));
    awaitTask(model.load());

    // On the 10th, Acme / Website is one hour at 100, which gives 100. Globex has no rate, so its
    // line has no amount, and the segment nobody reviewed becomes a "Not reviewed" line of 1200
    // seconds, listed last here.
    const RecordsDay& tenth = listed(march(10));
    EXPECT_EQ(tenth.clientList(), QStringLiteral("Acme, Globex"));
    ASSERT_EQ(tenth.accountTotals.size(), 4);
    EXPECT_EQ(tenth.accountTotals[0].account.label(), QStringLiteral("Acme / Website"));
    EXPECT_EQ(tenth.accountTotals[0].amount, Decimal(100));
    EXPECT_EQ(tenth.accountTotals[1].account.label(), QStringLiteral("Acme / Support"));
    EXPECT_EQ(tenth.accountTotals[2].account.label(), QStringLiteral("Globex / Mobile"));
    EXPECT_EQ(tenth.accountTotals[2].amount, std::nullopt) << "Globex has no rate";
    EXPECT_EQ(tenth.accountTotals[3].account, RecordsAccountTotal::Account::notReviewed());
    EXPECT_EQ(tenth.accountTotals[3].billedSeconds, Decimal(1200));
    EXPECT_EQ(tenth.accountTotals[3].amount, std::nullopt);

    model.setClientFilterID(acme.id);
    model.applyFilters();
    EXPECT_EQ(listedDays(), QList<LocalDay>{march(10)}) << "the 12th has no Acme work";
    EXPECT_EQ(listed(march(10)).clientNames, QStringList{QStringLiteral("Acme")});
    EXPECT_EQ(listed(march(10)).accountTotals.size(), 2) << "no unassigned line passes";
    // With only Acme chosen, 3600 + 1800 = 5400 seconds and 100 + 50 = 150 EUR.
    EXPECT_EQ(model.totalSeconds(), Decimal(5400));
    EXPECT_EQ(model.totalAmount(), Decimal(150));
    EXPECT_EQ(model.footerSummary(), QStringLiteral("1 day · 1h 30m · €150.00"));

    model.setClientFilterID(std::nullopt);
    model.setProjectFilterID(mobile.id);
    model.applyFilters();
    EXPECT_EQ(listedDays(), (QList<LocalDay>{march(12), march(10)}));
    // The two Mobile days of 3600 seconds each give 7200. Globex's missing rate makes the amount
    // partial and hides the amount column.
    EXPECT_EQ(model.totalSeconds(), Decimal(7200));
    EXPECT_EQ(model.amountSummary().kind, RecordsAmountSummary::Kind::partial);
    EXPECT_FALSE(model.showsAmountColumn()) << "no listed day has a known amount";

    model.setProjectFilterID(support.id);
    model.setClientFilterID(globex.id);
    // Support belongs to Acme, so with Globex chosen nothing matches and the selection is cleared.
    model.applyFilters();
    EXPECT_TRUE(model.days().isEmpty());
    EXPECT_EQ(model.contentState(), RecordsContentState::noMatches);
    EXPECT_EQ(model.selectedDayID(), std::nullopt);
}

TEST_F(RecordsModelTest, SearchMatchesDateStateAndClientsAndSortFollowsTheColumn) {
    Client cafe{QUuid::createUuid(), QStringLiteral("Café Lumen"), false, std::nullopt};
    Project menu{QUuid::createUuid(), cafe.id, QStringLiteral("Menu"), true, false};
    awaitTask(review.saveClient(cafe));
    awaitTask(review.saveProject(menu));
    work(march(10), "09:00", "11:00", website);
    work(march(11), "09:00", "10:00", menu);
    work(march(12), "09:00", "09:30", mobile);
    work(march(13), "09:00", "12:00", website);
    markReady(march(11));
    exportDays({{march(12), revisionOf(march(12))}},
               instantAt("2026-03-14T08:00:00", "Europe/Berlin"));
    exportDays({{march(13), QStringLiteral("stale")}},
               instantAt("2026-03-14T09:00:00", "Europe/Berlin"));
    awaitTask(model.load());

    // Search trims the query and ignores case, so " READY \n" finds the ready day, but it does not
    // ignore accents: "cafe" misses Café Lumen. A spelled-out date matches, "export" finds both
    // exported and changed states, and a blank query lists every day.
    const struct {
        const char* query;
        QList<LocalDay> expected;
    } cases[] = {
        {" READY \n", {march(11)}},
        {"export", {march(13), march(12)}},
        {"cafe", {}},
        {"café", {march(11)}},
        {"wednesday, march 11", {march(11)}},
        {"   ", {march(13), march(12), march(11), march(10)}},
    };
    for (const auto& entry : cases) {
        model.setSearchText(QString::fromUtf8(entry.query));
        model.applyFilters();
        EXPECT_EQ(listedDays(), entry.expected) << entry.query;
    }

    model.setSearchText({});
    // Each click here is on a new column and sorts ascending by it. By status the order is needs
    // review, ready, changed, exported; by duration it is 30 minutes, 1, 2 and 3 hours.
    model.setSortOrder(recordsSortOrderAfterClick(model.sortOrder(), RecordsColumn::status));
    model.applyFilters();
    EXPECT_EQ(listedDays(), (QList<LocalDay>{march(10), march(11), march(13), march(12)}))
        << "needs review, ready, changed, exported";
    model.setSortOrder(recordsSortOrderAfterClick(model.sortOrder(), RecordsColumn::duration));
    model.applyFilters();
    EXPECT_EQ(listedDays(), (QList<LocalDay>{march(12), march(11), march(10), march(13)}));
    model.setSortOrder(recordsSortOrderAfterClick(model.sortOrder(), RecordsColumn::lastExport));
    model.applyFilters();
    // The 10th and 11th were never exported and come first. The 13th comes last because its export
    // at 09:00 is later than the 12th's at 08:00.
    EXPECT_FALSE(model.days().first().lastExportedAt) << "never exported sorts first ascending";
    EXPECT_EQ(model.days().last().day, march(13));
}

// applyFilters keeps a selection that is still listed and otherwise selects the first listed day.
// Choosing a day that is not listed makes selectedDay nullopt.
TEST_F(RecordsModelTest, TheSelectedDayMovesToTheFirstListedOneWhenItLeavesTheList) {
    work(march(10), "09:00", "10:00", website);
    work(march(12), "09:00", "10:00", mobile);
    awaitTask(model.load());
    model.setSelectedDayID(march(10).id());
    model.applyFilters();
    EXPECT_EQ(model.selectedDay()->day, march(10)) << "a listed selection stays";
    model.setClientFilterID(globex.id);
    model.applyFilters();
    EXPECT_EQ(model.selectedDayID(), march(12).id());
    model.setSelectedDayID(march(10).id());
    EXPECT_EQ(model.selectedDay(), std::nullopt) << "no longer listed";
}

// One hour at 100 shows as €100.00. Half an hour of Globex work with no rate then makes the total
// unknown while the known subtotal stays 100. Unsetting the currency hides every amount, the
// account lines included.
TEST_F(RecordsModelTest, FooterAndAmountTextsSayOnlyWhatIsKnown) {
    work(march(10), "09:00", "10:00", website);
    awaitTask(model.load());
    EXPECT_EQ(model.footerSummary(), QStringLiteral("1 day · 1h 00m · €100.00"));
    EXPECT_EQ(recordsDayAmountText(listed(march(10))), QStringLiteral("€100.00"));
    EXPECT_EQ(recordsAmountCellText(listed(march(10))), QStringLiteral("€100.00"));
    EXPECT_TRUE(model.showsAmountColumn());

    work(march(11), "09:00", "09:30", mobile);
    awaitTask(model.load());
    EXPECT_EQ(model.totalAmount(), std::nullopt);
    EXPECT_EQ(model.totalKnownAmount(), Decimal(100));
    EXPECT_EQ(model.footerSummary(),
              QStringLiteral("2 days · 1h 30m · Amount: — · Known subtotal: €100.00 (1 entry has "
                             "no rate)"));
    EXPECT_EQ(recordsDayAmountText(listed(march(11))), QStringLiteral("— (rate not set)"));
    EXPECT_EQ(recordsAmountCellText(listed(march(11))), std::nullopt);

    setCurrency(std::nullopt);
    awaitTask(model.load());
    EXPECT_EQ(model.footerSummary(),
              QStringLiteral("2 days · 1h 30m · Amount: — (currency not set)"));
    EXPECT_EQ(recordsDayAmountText(listed(march(10))), QStringLiteral("— (currency not set)"));
    EXPECT_EQ(model.totalAmount(), std::nullopt);
    EXPECT_EQ(listed(march(10)).accountTotals[0].amount, std::nullopt);

    // Pure texts: the cases the model's data cannot reach easily.
    using Kind = RecordsAmountSummary::Kind;
    const QString eur = QStringLiteral("EUR");
    // The third argument is the count of entries without a rate, and it chooses between "1 entry
    // has" and "3 entries have".
    EXPECT_EQ(recordsAmountText({Kind::partial, std::nullopt}, eur, 3),
              QStringLiteral("Amount: — (rate not set)"));
    EXPECT_EQ(recordsAmountText({Kind::partial, Decimal(20)}, eur, 3),
              QStringLiteral("Amount: — · Known subtotal: €20.00 (3 entries have no rate)"));
    EXPECT_EQ(recordsAmountText({Kind::noAmount, std::nullopt}, eur, 0),
              QStringLiteral("Amount: —"));
    EXPECT_EQ(recordsAmountSummary(true, std::nullopt, std::nullopt, 0).kind, Kind::noAmount);
}

// Non-billable work prices its account line at 0 but leaves the day without an amount, and the
// footer shows a plain dash with no currency note.
TEST_F(RecordsModelTest, NonBillableWorkShowsAZeroAccountAmountButNoDayAmount) {
    work(march(10), "09:00", "10:00", website, /*billable=*/false);
    awaitTask(model.load());
    const RecordsDay& day = listed(march(10));
    EXPECT_EQ(day.accountTotals[0].amount, Decimal(0));
    EXPECT_EQ(day.totals.amount, std::nullopt);
    EXPECT_EQ(recordsDayAmountText(day), QStringLiteral("—"));
    EXPECT_EQ(model.footerSummary(), QStringLiteral("1 day · 1h 00m · Amount: —"));
}

// The clock is set to the evening of 31 March in Berlin, after summer time began. Each period
// method gives whole calendar days, and the preset it reports is found by comparing the range with
// each preset's range.
TEST_F(RecordsModelTest, PeriodsFollowTheCalendarAcrossADaylightSavingChange) {
    // Summer time starts in Berlin on 29 March 2026: the 30th and 31st are still listed days.
    clock->set(instantAt("2026-03-31T18:00:00", "Europe/Berlin"));
    work(march(31), "09:00", "10:00", website);
    work(data.day(2026, 2, 27), "09:00", "10:00", website);
    awaitTask(model.showThisMonth());
    EXPECT_EQ(model.rangeStart(), march(1));
    EXPECT_EQ(model.rangeEnd(), march(31));
    EXPECT_EQ(listedDays(), QList<LocalDay>{march(31)});
    EXPECT_EQ(model.periodPreset(), RecordsPeriodPreset::thisMonth);

    awaitTask(model.showLastMonth());
    EXPECT_EQ(model.rangeStart(), data.day(2026, 2, 1));
    EXPECT_EQ(model.rangeEnd(), data.day(2026, 2, 28));
    EXPECT_EQ(model.periodPreset(), RecordsPeriodPreset::lastMonth);
    EXPECT_EQ(listedDays(), QList<LocalDay>{data.day(2026, 2, 27)});

    awaitTask(model.showThisYear());
    EXPECT_EQ(model.rangeStart(), data.day(2026, 1, 1));
    EXPECT_EQ(model.rangeEnd(), data.day(2026, 12, 31));
    EXPECT_EQ(model.periodPreset(), RecordsPeriodPreset::thisYear);
    EXPECT_EQ(listedDays().size(), 2);

    awaitTask(model.showCustomRange(march(31), march(28)));
    // With the days given in reverse, 31 then 28, the range still runs from the 28th to the 31st.
    EXPECT_EQ(model.rangeStart(), march(28)) << "days given in reverse are swapped";
    EXPECT_EQ(model.rangeEnd(), march(31));
    EXPECT_EQ(model.periodPreset(), RecordsPeriodPreset::custom);
    awaitTask(model.showCustomRange(march(1), march(31)));
    // A custom range equal to the current month is reported as thisMonth.
    EXPECT_EQ(model.periodPreset(), RecordsPeriodPreset::thisMonth);

    // A leap year's February, and a month whose first day is today.
    clock->set(instantAt("2024-03-31T12:00:00", "Europe/Berlin"));
    awaitTask(model.showLastMonth());
    // Last month, seen from 31 March 2024, ends on 29 February because 2024 is a leap year.
    EXPECT_EQ(model.rangeEnd(), data.day(2024, 2, 29));
    clock->set(instantAt("2025-01-01T12:00:00", "Europe/Berlin"));
    awaitTask(model.showThisMonth());
    // On 1 January this month is a single day, and last month is December of the year before.
    EXPECT_EQ(model.rangeStart(), model.rangeEnd());
    awaitTask(model.showLastMonth());
    EXPECT_EQ(model.rangeStart(), data.day(2024, 12, 1));
    EXPECT_EQ(model.rangeEnd(), data.day(2024, 12, 31));

    // A period formed in another zone matches no preset.
    awaitTask(
        model.showCustomRange(test::calendarIn("Europe/London").dayOfDate(QDate(2025, 1, 1)),
                              test::calendarIn("Europe/London").dayOfDate(QDate(2025, 1, 1))));
    // The same date in a London calendar is a different day from Berlin's, so it matches no
    // preset.
    EXPECT_EQ(model.periodPreset(), RecordsPeriodPreset::custom);
}

TEST_F(RecordsModelTest, AnOvertakenLoadStoresNothing) {
    work(data.day(2026, 1, 5), "09:00", "10:00", website);
    work(march(10), "09:00", "10:00", website);
    test::ObservedReviewStore observed(review);
    auto shared = unowned(observed);
    // Six stores are passed. The observed store serves the four middle slots, while the segment
    // store and the last slot stay plain.
    model.setStores({unowned(*memory.segments), shared, shared, shared, shared, unowned(review)});

    // The year's load waits at its first read; meanwhile the user picks this month, whose load
    // finishes first. The year's load must not then put January back on screen.
    observed.held.insert(QStringLiteral("fetchClients"));
    // fetchClients is held only while the year's load starts. The month's load, started after held
    // is cleared, therefore runs to its end first; opening the gate then lets the year finish, and
    // the year's result must change neither the list nor the preset.
    auto year = model.showThisYear();
    observed.held.clear();
    awaitTask(model.showThisMonth());
    EXPECT_EQ(listedDays(), QList<LocalDay>{march(10)});
    observed.gate.open();
    awaitTask(std::move(year));
    EXPECT_EQ(listedDays(), QList<LocalDay>{march(10)});
    EXPECT_EQ(model.periodPreset(), RecordsPeriodPreset::thisMonth);
}

TEST_F(RecordsModelTest, AYearIsReadAFewDaysAtATimeAndListsWhatOneReadOfItGives) {
    // Observed work on a day of each week, partly reviewed, with a segment across the midnight
    // where one read ends and the next begins (reads of four days, from 1 January) whose first
    // half is reviewed on its own day.
    const CalendarContext calendar = data.calendar();
    const AttributionAssignment billable{acme.id, website.id, true};
    QList<ActivitySegment> segments;
    ReviewedLayerMutation mutation;
    // A segment of `day` from `from` to `to` (on the next day when earlier), reviewed from its
    // start to `reviewedUntil` ("24:00" is the day's end) unless that is null.
    auto observe = [&](const LocalDay& day, const char* from, const char* to,
                       const char* reviewedUntil) {
        // The "HH:MM" texts are zero-padded, so comparing them as text works: "01:00" < "23:00"
        // marks a segment that ends on the next day.
        const bool endsNextDay = QByteArrayView(to) < QByteArrayView(from);
        ActivitySegment segment = reviewtest::segment(
            QUuid::createUuid(), data.at(day, from),
            data.at(endsNextDay ? calendar.nextDay(day) : day, to), ActivityKind::work);
        segment.application = reviewtest::app(QStringLiteral("org.example.editor"));
        segment.evidence = ContextEvidence::applicationOnly;
        segments.append(segment);
        if (!reviewedUntil)
            return;
        // "24:00" is mapped to the next day's start instead of being passed to data.at.
        const Instant end = QByteArrayView(reviewedUntil) == "24:00" ? calendar.nextDay(day).start
                                                                     : data.at(day, reviewedUntil);
        mutation.upserts.append(ReviewedWorkItem(
            QUuid::createUuid(), day, segment.start, end, ReviewedItemOrigin::observedReviewed,
            billable, std::nullopt, {ReviewedSourceSlice{segment.id, segment.start, end}},
            ReviewedItemDisposition::included, calendar));
    };
    for (int week = 0; week < 11; ++week) {
        // Week w uses the day 7w + w % 3 days after 1 January. For example, week 4 is 28 + 1 = 29
        // days on, 30 January, and each such day has one reviewed hour and half an hour left
        // unreviewed.
        const LocalDay day = calendar.dayOfDate(QDate(2026, 1, 1).addDays(7 * week + week % 3));
        observe(day, "09:00", "10:00", "10:00");
        observe(day, "10:00", "10:30", nullptr);
    }
    // The 4th ends the first four-day read and the 5th begins the second. The segment from 23:00
    // to 01:00 is reviewed up to the end of the 4th, so its hour on the 5th stays unreviewed.
    observe(data.day(2026, 1, 4), "23:00", "01:00", "24:00");
    awaitTask(memory.segments->saveSegments(segments));
    awaitTask(review.applyReviewedLayerMutation(mutation));

    test::ObservedSegmentRepository counted(*memory.segments);
    test::ObservedReviewStore observed(review);
    auto shared = unowned(observed);
    model.setStores({unowned(counted), shared, shared, shared, shared, unowned(review)});

    // No more than three reads' activity is held at once. The engine's thread pool is kept busy,
    // so the days handed to it stay there until the test lets it run.
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int poolThreads = pool.maxThreadCount();
    QSemaphore engineFree;
    // With the pool's only thread taken by a task blocked on engineFree, all work handed to the
    // pool waits in its queue until the semaphore is released.
    pool.setMaxThreadCount(1);
    pool.start([&engineFree] { engineFree.acquire(); });
    // The guard frees the blocked task, waits for the pool and restores its thread count, even
    // when a failed assertion leaves the test early.
    const auto freeEngine = qScopeGuard([&] {
        engineFree.release();
        pool.waitForDone();
        pool.setMaxThreadCount(poolThreads);
    });
    observed.held.insert(QStringLiteral("fetchClients"));
    auto year = model.showThisYear();
    // The model goes on at once when an answer arrives, so once the answers it waits for have
    // come it is waiting for what the test holds, and a read it should not start would have
    // started by then.
    const auto itemsAnswered = [&] {
        return observed.answered.count(QStringLiteral("reviewedItems"));
    };
    constexpr int kDeadline = 30000;
    // While the review store's reads wait, one read's days wait for them and the next is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counted.answeredReads >= 2 && itemsAnswered() >= 1; },
                                kDeadline))
        << "the first read's reviewed work and the second read";
    // While fetchClients is held, exactly two activity reads have been made.
    EXPECT_EQ(counted.intervalReads, 2);
    // This releases the held fetchClients call.
    observed.gate.open();
    // The first read's days go to the busy engine; the second's, with their reviewed work read,
    // wait for it, the third read is made meanwhile, and the fourth has not started.
    const auto itemReads = [&] { return observed.calls.count(QStringLiteral("reviewedItems")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsAnswered() >= 2 && counted.answeredReads >= 3; },
                                kDeadline))
        << "the second read's reviewed work and the third read";
    // Three activity reads and two reviewed-item reads: the fourth activity read waits while three
    // reads' activity is held.
    EXPECT_EQ(counted.intervalReads, 3);
    EXPECT_EQ(itemReads(), 2);
    // Freeing the engine drains the queue, and the rest of the year is then read.
    engineFree.release();
    awaitTask(std::move(year));
    // With four-day reads this is (365 + 3) / 4 = 92 reads.
    EXPECT_EQ(counted.intervalReads, (365 + kDaysPerActivityRead - 1) / kDaysPerActivityRead)
        << "365 days in reads of " << kDaysPerActivityRead;

    // A single dayReading over the whole year on the plain stores is the reference that the listed
    // days must match.
    const DayReadingResult whole = awaitTask(dayReading(
        DayReadingRepositories{memory.segments.get(), &review, &review, &review, &review, &review},
        localDaysBetween(data.day(2026, 1, 1), data.day(2026, 12, 31), calendar), calendar));
    ASSERT_EQ(whole.readings.size(), 13) << "11 days, 4 and 5 January";
    QList<LocalDay> expectedDays;
    for (const ReviewedDayReading& reading : whole.readings) {
        SCOPED_TRACE(reading.day.id().toStdString());
        expectedDays.append(reading.day);
        const RecordsDay& day = listed(reading.day);
        EXPECT_EQ(day.totals, combineDayLines(reading, std::nullopt, std::nullopt));
        EXPECT_EQ(day.revision, reading.revision);
        EXPECT_EQ(day.isReady, reading.isReady);
    }
    QList<LocalDay> shown = listedDays();
    // The list runs newest first; sorting it by start puts it in the readings' order.
    std::sort(shown.begin(), shown.end(),
              [](const LocalDay& a, const LocalDay& b) { return a.start < b.start; });
    EXPECT_EQ(shown, expectedDays);
    // The day after the midnight segment lists its unreviewed hour.
    EXPECT_EQ(listed(data.day(2026, 1, 5)).totals.billedSeconds, Decimal(3600));
}

// The screen reloads whenever it is shown. A reload works out again only the days a write
// since the last load may have changed, and every reload lists exactly what a load that keeps
// nothing lists, whatever was edited: a day's review, an approval, a rule, a client, a project,
// billing, an export, deleted history, or a segment capture saved.
TEST_F(RecordsModelTest, AReloadRereadsWhatAWriteMayHaveChangedAndListsWhatAFreshLoadLists) {
    const QString editor = QStringLiteral("org.example.editor");
    // observe saves one work segment of the editor app and returns it.
    auto observe = [&](const LocalDay& day, const char* from, const char* to) {
        ActivitySegment segment = reviewtest::segment(QUuid::createUuid(), data.at(day, from),
                                                      data.at(day, to), ActivityKind::work);
        segment.application = reviewtest::app(editor);
        segment.evidence = ContextEvidence::applicationOnly;
        awaitTask(memory.segments->saveSegments({segment}));
        return segment;
    };
    // The 3rd, 6th, 10th, 13th and 17th each get two and a half hours of editor work, and the 19th
    // gets the segment used by the segment-review case. With the reviewed work on the 10th and
    // 13th, six days are listed.
    for (int day : {3, 6, 10, 13, 17}) {
        observe(march(day), "09:00", "10:00");
        observe(march(day), "10:00", "11:30");
    }
    const ActivitySegment reviewedSegment = observe(march(19), "14:00", "15:00");
    work(march(10), "13:00", "14:00", website);
    work(march(13), "13:00", "14:00", mobile);
    // A rule for the editor app that points to Acme / Support; only the rule case saves it.
    const AttributionRule rule{QUuid::createUuid(),
                               true,
                               0,
                               *RuleMatch::make(editor, std::nullopt, std::nullopt),
                               acme.id,
                               support.id,
                               std::nullopt};

    test::ObservedSegmentRepository counted(*memory.segments);
    auto shared = unowned(review);
    model.setStores({unowned(counted), shared, shared, shared, shared, shared});
    awaitTask(model.load());
    ASSERT_EQ(model.days().size(), 6);

    // Which of the period's days (1 to 20 March) a reload read segments of.
    const auto daysRead = [&] {
        QList<int> read;
        for (int day = 1; day <= 20; ++day) {
            const DateInterval bounds{march(day).start, data.calendar().nextDay(march(day)).start};
            if (std::any_of(counted.intervals.cbegin(), counted.intervals.cend(),
                            [&](const DateInterval& interval) {
                                return interval.start < bounds.end && interval.end > bounds.start;
                            }))
                read << day;
        }
        return read;
    };
    const QList<int> everyDay = [] {
        QList<int> days;
        for (int day = 1; day <= 20; ++day)
            days << day;
        return days;
    }();
    ReviewedWorkItem edited =
        data.item(march(17), "13:00", "13:30", AttributionAssignment{globex.id, mobile.id, true});
    struct Case {
        const char* what;
        std::function<void()> write;
        // The days the write changed: all of them are read again, and no day more than two
        // days away from them (the days are read two at a time). Every day for a write that may
        // change any day.
        QList<int> changed;
    };
    auto upsert = [&](const ReviewedWorkItem& item) {
        ReviewedLayerMutation mutation;
        mutation.upserts = {item};
        awaitTask(review.applyReviewedLayerMutation(mutation));
    };
    const std::vector<Case> cases = {
        {"nothing written", [] {}, {}},
        {"a day's reviewed work", [&] { upsert(edited); }, {17}},
        {"that work described",
         [&] {
             edited = ReviewedWorkItem(edited.id(), edited.day(), edited.start(), edited.end(),
                                       edited.origin(), edited.assignment(), QStringLiteral("Call"),
                                       edited.slices(), edited.disposition(), data.calendar());
             upsert(edited);
         },
         {17}},
        {"that work moved to another day",
         [&] {
             // Moving the item from the 17th to the 6th expects every day from the 6th to the 17th
             // to be read again, not only the two ends.
             upsert(ReviewedWorkItem(edited.id(), march(6), data.at(march(6), "13:00"),
                                     data.at(march(6), "13:30"), edited.origin(),
                                     edited.assignment(), edited.description(), {},
                                     edited.disposition(), data.calendar()));
         },
         {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"a segment's review",
         [&] {
             ReviewedLayerMutation mutation;
             mutation.reviewUpserts.insert(
                 reviewedSegment.id,
                 SegmentReview{AttributionAssignment{acme.id, website.id, true}, false, false});
             awaitTask(review.applyReviewedLayerMutation(mutation));
         },
         {19}},
        {"a day made ready", [&] { markReady(march(10)); }, {10}},
        {"a segment capture saved", [&] { observe(march(6), "15:00", "15:20"); }, {6}},
        {"an export",
         [&] {
             // An export changes no reading, so no day is read again, yet the listed days still
             // change; the check at the end handles this case by name.
             exportDays({{march(10), revisionOf(march(10))}}, clock->now());
         },
         {}},
        {"a rule", [&] { awaitTask(review.saveAttributionRule(rule)); }, everyDay},
        {"an exclusion rule",
         [&] {
             awaitTask(review.saveExclusionRule(
                 ExclusionRule{QUuid::createUuid(), true, 0,
                               *RuleMatch::make(editor, std::nullopt, std::nullopt)}));
         },
         everyDay},
        {"a client renamed",
         [&] {
             acme.name = QStringLiteral("Acme Corporation");
             awaitTask(review.saveClient(acme));
         },
         everyDay},
        {"a project renamed",
         [&] {
             mobile.name = QStringLiteral("Mobile app");
             awaitTask(review.saveProject(mobile));
         },
         everyDay},
        {"a rate",
         [&] {
             awaitTask(review.saveClientBilling(ClientBillingDefaults{Decimal(120), std::nullopt},
                                                globex.id));
         },
         everyDay},
        {"the currency", [&] { setCurrency(u"USD"); }, everyDay},
        {"a day's history deleted",
         [&] {
             awaitTask(review.deleteActivity(ActivityDataScope::localDays(march(3), march(3)),
                                             data.calendar()));
         },
         everyDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<RecordsDay> before = model.days();
        counted.intervals.clear();
        c.write();
        awaitTask(model.load());
        const QList<int> read = daysRead();
        // A write that may touch any day must reread all 20 days. Otherwise each changed day must
        // be reread, and no day more than two days outside the first-to-last changed span. With
        // nothing changed, no read at all passes.
        if (c.changed == everyDay) {
            EXPECT_EQ(read, everyDay);
        } else {
            for (int day : c.changed) {
                EXPECT_TRUE(read.contains(day)) << "read again: " << day;
            }
            for (int day : read) {
                EXPECT_TRUE(!c.changed.isEmpty() && day >= c.changed.first() - 2 &&
                            day <= c.changed.last() + 2)
                    << "not read again: " << day;
            }
        }

        // A fresh model on the same calendar, clock and stores() is the reference, and the
        // reloaded list must equal it entry by entry.
        RecordsModel fresh(data.calendar(), clock);
        fresh.setStores(stores());
        awaitTask(fresh.load());
        ASSERT_EQ(model.days().size(), fresh.days().size());
        for (qsizetype i = 0; i < fresh.days().size(); ++i)
            EXPECT_EQ(model.days()[i], fresh.days()[i]) << fresh.days()[i].id().toStdString();
        // Every case except the one where nothing is written must change what is listed.
        if (!c.changed.isEmpty() || QByteArrayView(c.what) == "an export") {
            EXPECT_NE(model.days(), before) << "the edit shows";
        }
    }
}

// The screen is made anew at each visit; the readings one visit worked out serve the next
// while they stay current, and only for the very stores they were read from.
TEST_F(RecordsModelTest, ScreensMadeAnewShareTheReadingsOfTheLastOne) {
    for (int day : {2, 9, 16})
        work(march(day), "09:00", "10:00", website);
    ActivitySegment observed = reviewtest::segment(QUuid::createUuid(), data.at(march(9), "11:00"),
                                                   data.at(march(9), "12:00"), ActivityKind::work);
    observed.application = reviewtest::app(QStringLiteral("org.example.editor"));
    awaitTask(memory.segments->saveSegments({observed}));
    // One RecordsReadingCache is shared by every screen that visit makes.
    const auto readings = std::make_shared<RecordsReadingCache>();
    test::ObservedSegmentRepository counted(*memory.segments);
    auto shared = unowned(review);
    const RecordsStores observedStores{unowned(counted), shared, shared, shared, shared, shared};
    // One visit after another, each with a screen of its own.
    auto visit = [&](const RecordsStores& stores) {
        auto screen = std::make_unique<RecordsModel>(data.calendar(), clock);
        screen->shareReadingCache(readings);
        screen->setStores(stores);
        // intervalReads is reset for each visit, so each count covers that visit alone.
        counted.intervalReads = 0;
        awaitTask(screen->load());
        return screen->days();
    };
    const QList<RecordsDay> first = visit(observedStores);
    EXPECT_EQ(counted.intervalReads, 10) << "20 days, two at a time";
    EXPECT_EQ(visit(observedStores), first);
    EXPECT_EQ(counted.intervalReads, 0) << "nothing changed: nothing read again";

    globex.name = QStringLiteral("Globex Inc.");
    awaitTask(review.saveClient(globex));
    // Renaming a client that has no work in the period leaves the list the same, but it still
    // makes every day be read again.
    EXPECT_EQ(visit(observedStores), first) << "a client without work on the days";
    EXPECT_EQ(counted.intervalReads, 10) << "a client edit reaches every day";

    // Other store objects over the same data: nothing kept is taken for theirs.
    auto otherShared = unowned(review);
    EXPECT_EQ(
        visit({unowned(counted), otherShared, otherShared, otherShared, otherShared, otherShared}),
        first);
    EXPECT_EQ(counted.intervalReads, 10);
}

TEST_F(RecordsModelTest, AFailedLoadKeepsTheListAndSaysWhy) {
    work(march(10), "09:00", "10:00", website);
    test::ObservedReviewStore observed(review);
    auto shared = unowned(observed);
    model.setStores({unowned(*memory.segments), shared, shared, shared, shared, unowned(review)});
    awaitTask(model.load());
    ASSERT_EQ(model.days().size(), 1);

    // While fetchProjects fails, the list from the last good load stays, and the message is the
    // failure text of the observed store. With that text cleared, the model gives its own
    // sentence, and the next good load clears the message.
    observed.failing.insert(QStringLiteral("fetchProjects"));
    awaitTask(model.load());
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));
    EXPECT_EQ(model.days().size(), 1);
    observed.failureText.clear();
    awaitTask(model.load());
    EXPECT_EQ(model.problemMessage(), "Reviewed history could not be read from the local store.");

    observed.failing.clear();
    awaitTask(model.load());
    EXPECT_EQ(model.problemMessage(), std::nullopt);

    observed.calls.clear();
    // With no stores the list empties and no call reaches the observed store.
    model.setStores({});
    awaitTask(model.load());
    EXPECT_TRUE(model.days().isEmpty());
    EXPECT_TRUE(observed.calls.isEmpty()) << "nothing is read without the stores";
}

TEST_F(RecordsModelTest, ProjectChoicesAreTheClientsProjectsInNaturalOrder) {
    Project ten{QUuid::createUuid(), acme.id, QStringLiteral("phase 10"), true, false};
    Project two{QUuid::createUuid(), acme.id, QStringLiteral("Phase 2"), true, true};
    awaitTask(review.saveProject(ten));
    awaitTask(review.saveProject(two));
    awaitTask(model.load());
    model.setClientFilterID(acme.id);
    QStringList names;
    for (const Project& project : model.projectChoices())
        names << project.name;
    // A client's projects are sorted in natural order without regard to case, so "Phase 2" comes
    // before "phase 10"; Support and Website come from the fixture. Without any work the state is
    // still noHistory.
    EXPECT_EQ(names, (QStringList{"Phase 2", "phase 10", "Support", "Website"}));
    EXPECT_EQ(model.contentState(), RecordsContentState::noHistory);
}

TEST(RecordsValuesTest, AccountLabelsAndPresetRawTexts) {
    using Account = RecordsAccountTotal::Account;
    // A blank client name is labelled "Unassigned", names are trimmed, and a project without a
    // client is labelled by its own name. Raw preset values must match exactly, in case and
    // spacing.
    EXPECT_EQ(Account::reviewed(QStringLiteral("   "), std::nullopt).label(),
              QStringLiteral("Unassigned"));
    EXPECT_EQ(Account::reviewed(QStringLiteral(" Acme "), std::nullopt).label(),
              QStringLiteral("Acme"));
    EXPECT_EQ(Account::reviewed(std::nullopt, QStringLiteral("Site")).label(),
              QStringLiteral("Site"));
    EXPECT_EQ(Account::notReviewed().label(), QStringLiteral("Not reviewed"));
    EXPECT_EQ(fromRawValue<RecordsPeriodPreset>(u"lastMonth"), RecordsPeriodPreset::lastMonth);
    EXPECT_EQ(fromRawValue<RecordsPeriodPreset>(u"LastMonth"), std::nullopt);
    EXPECT_EQ(fromRawValue<RecordsPeriodPreset>(u" custom"), std::nullopt);
    EXPECT_EQ(recordsPeriodPresetTitle(RecordsPeriodPreset::custom), QStringLiteral("Custom…"));
}

} // namespace
} // namespace marrowby
