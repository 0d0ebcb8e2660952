/*
 * Checks how the review model loads, reloads and refreshes a day against stores that record, hold
 * back or fail their calls. The fixture's observed review store lists each call in
 * `observed.calls`, can park named calls behind `observed.gate` and can fail named calls. The
 * observed segment repository does the same for interval reads. Tests drive the model through
 * `selectDay`/`moveDay`, `reload` and `refresh`, then compare its lists, signals and problem
 * message. Throughout, results for a day that is no longer selected, or that a newer load has
 * overtaken, must be dropped. A refresh must re-read only what was written since the last load.
 */
#include "ReviewModelFixture.h"

#include "support/SignalCount.h"

using namespace marrowby;
using namespace marrowby::reviewtest;
using marrowby::test::awaitTask;

namespace {

using ReviewModelLoadingTest = test::ReviewModelTest;

// With no stores connected, a reload still clears the old problem message and marks the selected
// day as loaded. It leaves no rows, an empty `notReady` day and editing allowed.
TEST_F(ReviewModelLoadingTest, WithoutStoresTheDayIsEmptyAndEditable) {
    model.setProblemMessage(QStringLiteral("old"));
    reload();
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::notReady);
    EXPECT_EQ(model.problemMessage(), std::nullopt);
    EXPECT_EQ(model.loadedDay(), model.selectedDay());
    EXPECT_TRUE(model.canEdit());
}

// The seven calls must run one after the other in this order. `whatTheRefreshRead` uses that same
// count of seven to recognise a full load.
TEST_F(ReviewModelLoadingTest, LoadsOneCallAfterTheOtherInOrder) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    ruleFor(kA, toP1);
    reload();
    EXPECT_EQ(observed.calls, (QStringList{"fetchClients", "fetchProjects", "fetchAttributionRules",
                                           "fetchExclusionRules", "fetchSegmentReviews",
                                           "reviewedItems", "approval"}));
    ASSERT_EQ(model.workBlocks().size(), 1);
    EXPECT_EQ(model.workBlocks()[0].attribution.assignment, toP1);
    EXPECT_EQ(model.names().name(kA), QStringLiteral("org.example.Editor app"));
}

// Only one load is in flight here. Its result is for a day that was left before the result
// arrived, so the model must ignore it entirely.
TEST_F(ReviewModelLoadingTest, AResultForADayNoLongerSelectedIsDropped) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    ASSERT_EQ(model.items().size(), 1);

    // Move on, start loading that day, and come back before it finishes.
    model.moveDay(1);
    // Holding `fetchClients`, the first call of a load, parks the new load at its start until the
    // gate opens.
    observed.held = {QStringLiteral("fetchClients")};
    auto pending = model.reload();
    model.moveDay(-1);
    // The spy is created after coming back, so it counts only what the late result of the next
    // day's load would emit.
    test::SignalCount itemsSpy(&model, &ReviewModel::itemsChanged);
    observed.gate.open();
    awaitTask(std::move(pending));

    EXPECT_EQ(itemsSpy.count(), 0);
    EXPECT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.loadedDay(), day);
    EXPECT_TRUE(model.canEdit());
}

// `fetchProjects` is the second call, so each failing load stops partway, after the day has
// already moved on.
TEST_F(ReviewModelLoadingTest, AFailedLoadKeepsThePreviousDayAndShowsTheError) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    model.moveDay(1);
    observed.failing = {QStringLiteral("fetchProjects")};
    reload();
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));
    // The selected day is now the next one, yet the rows of the previously loaded day remain.
    EXPECT_EQ(model.items().size(), 1) << "the previous day's rows stay";

    // With no failure text set, the model falls back to its own generic message instead of the
    // store's text.
    observed.failureText.clear();
    reload();
    EXPECT_EQ(model.problemMessage(),
              QStringLiteral("The local activity store could not be read."));

    observed.failing.clear();
    reload();
    EXPECT_EQ(model.problemMessage(), std::nullopt);
    // The next day has no saved segments, so a successful load leaves it empty.
    EXPECT_TRUE(model.items().isEmpty());
}

// Transient state comes in two kinds: selection and rule suggestion belong to the day, while the
// two notices survive `moveDay` but not `selectDay`.
TEST_F(ReviewModelLoadingTest, SelectingAndMovingDaysClearWhatBelongsToTheDay) {
    connectStores();
    const auto suggestion =
        RuleSuggestion{QUuid::createUuid(), appMatch(kA), catalog.c1, catalog.p1, std::nullopt, 1};
    const auto setTransient = [&] {
        model.setSelectedSubjectIDs({id(1)});
        model.setRuleSuggestion(suggestion);
        model.setCorrectionNotice(QStringLiteral("correction"));
        model.setEditNotice(QStringLiteral("edit"));
    };

    setTransient();
    test::SignalCount daySpy(&model, &ReviewModel::selectedDayChanged);
    // Selecting the day that is already selected is a no-op: it emits no signal and keeps every
    // transient value.
    model.selectDay(day);
    EXPECT_EQ(daySpy.count(), 0);
    EXPECT_EQ(model.ruleSuggestion(), suggestion) << "the same day changes nothing";

    model.moveDay(1);
    EXPECT_EQ(model.selectedDay(), calendar().nextDay(day));
    EXPECT_TRUE(model.selectedSubjectIDs().isEmpty());
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt);
    EXPECT_EQ(model.correctionNotice(), QStringLiteral("correction")) << "moving keeps notices";
    EXPECT_EQ(model.editNotice(), QStringLiteral("edit"));

    setTransient();
    // Coming back by `selectDay`, unlike `moveDay`, also clears the correction and edit notices.
    model.selectDay(day);
    EXPECT_TRUE(model.selectedSubjectIDs().isEmpty());
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt);
    EXPECT_EQ(model.correctionNotice(), std::nullopt);
    EXPECT_EQ(model.editNotice(), std::nullopt);
}

TEST_F(ReviewModelLoadingTest, TimelineOrdersRowsAndFoldsBriefActivityIntoIdleRows) {
    // A manual item and a block starting together; an idle stretch hosting brief activity;
    // brief activity between two assigned blocks, standing alone.
    const CalendarContext cal = calendar();
    saveItem(ReviewedWorkItem(id(50), day, at(0), at(600), ReviewedItemOrigin::manual, toP1,
                              std::nullopt, {}, ReviewedItemDisposition::included, cal));
    // Segment 3 lasts 40 s (900 to 940) right after the idle stretch and is folded into it.
    // Segment 5 lasts 40 s between two blocks that both go to `toP4`, and it stays as its own row.
    save({work(id(1), kA, 0, 600), idle(id(2), 600, 900), work(id(3), kC, 900, 940),
          work(id(4), kA, 2000, 2300), work(id(5), kB, 2300, 2340), work(id(6), kA, 2340, 2640)});
    saveReviews(
        {{id(4), SegmentReview{toP4, false, false}}, {id(6), SegmentReview{toP4, false, false}}});
    connectStores();

    QList<ReviewTimelineItem::Kind> kinds;
    QList<QUuid> ids;
    for (const ReviewTimelineItem& row : model.items()) {
        kinds << row.kind();
        ids << row.id();
    }
    using K = ReviewTimelineItem::Kind;
    EXPECT_EQ(kinds,
              (QList<K>{K::reviewed, K::block, K::evidence, K::block, K::briefActivity, K::block}));
    EXPECT_EQ(ids[0], id(50)) << "a reviewed row comes before a block at an equal start";
    EXPECT_EQ(ids[2], id(2));
    EXPECT_EQ(ids[4], id(5));
    // Only the idle row hosts folded activity: 940 − 900 = 40 s from segment 3.
    EXPECT_EQ(model.briefActivityByHostRow(), (QHash<QUuid, double>{{id(2), 40.0}}));
    // The four subjects are the manual item and three blocks.
    EXPECT_EQ(model.subjects().size(), 4) << "evidence and brief activity are not selectable";
}

TEST_F(ReviewModelLoadingTest, ReloadPrunesSelectionOfVanishedSubjects) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    const QUuid blockID = model.subjects().first().id();
    // `id(99)` matches no subject, so the reload keeps only the block's ID.
    model.setSelectedSubjectIDs({blockID, id(99)});
    test::SignalCount spy(&model, &ReviewModel::selectedSubjectIDsChanged);
    reload();
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{blockID});
    EXPECT_EQ(spy.count(), 1);
}

// An approval stored before the load is exposed exactly as stored, yet the day status stays
// `notReady`.
TEST_F(ReviewModelLoadingTest, AStaleApprovalLeavesTheDayNotReady) {
    save({work(id(1), kA, 0, 600)});
    ruleFor(kA, toP1);
    ReviewedLayerMutation mutation;
    mutation.approval = ReviewedDayApproval{day, ReviewedDayRevision{QString(64, u'0')}, at(0)};
    awaitTask(reviewStore.applyReviewedLayerMutation(mutation));
    connectStores();
    EXPECT_EQ(model.approval(), mutation.approval);
    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::notReady);
}

} // namespace

namespace {

TEST_F(ReviewModelLoadingTest, AStoreHandedOverSharedStaysAliveForLaterLoads) {
    save({work(id(1), kA, 0, 600)});
    // The test's only owning reference to the store is `shared`. It is released after the load, so
    // later writes work only if the model keeps its own reference.
    auto shared = std::make_shared<PersistentReviewStore>(memory.container);
    // The no-op deleter lets the fixture keep ownership of its in-memory repository while the
    // model takes a shared pointer.
    const std::shared_ptr<ActivitySegmentRepository> segments(memory.segments.get(),
                                                              [](ActivitySegmentRepository*) {});
    model.selectDay(day);
    awaitTask(model.refreshObservedApplications(segments, ReviewStoreAccess::of(shared)));
    const std::weak_ptr<PersistentReviewStore> watched = shared;
    shared.reset();
    // Not expired means the model still holds the store after the caller dropped it.
    ASSERT_FALSE(watched.expired());
    select({model.subjects().first().id()});
    // This write goes through the store that the model kept, and it must succeed without a problem
    // message.
    awaitTask(model.toggleIgnored());
    EXPECT_EQ(model.problemMessage(), std::nullopt);
    EXPECT_EQ(model.workBlocks()[0].resolution(), WorkBlock::Resolution::ignored);
}

} // namespace

TEST_F(ReviewModelLoadingTest, AReloadThatFindsTheDayUnchangedNotifiesNothing) {
    // The review screen reloads its day every 20 s: a day that has not changed must not make the
    // screen rebuild or repaint anything.
    save({work(id(1), kA, 0, 600), work(id(2), kB, 600, 1500), idle(id(3), 1500, 2400)});
    ruleFor(kA, toP1);
    connectStores();
    // A selection is set up first so that the one expected notification has something to prune.
    select({model.subjects().first().id()});

    // Each entry pairs a signal's short name with a counter. The name is used to label any
    // unexpected emission.
    std::vector<std::pair<const char*, std::unique_ptr<test::SignalCount>>> counts;
    const auto watch = [&](const char* name, auto signal) {
        counts.emplace_back(name, std::make_unique<test::SignalCount>(&model, signal));
    };
    watch("selectedDay", &ReviewModel::selectedDayChanged);
    watch("items", &ReviewModel::itemsChanged);
    watch("workBlocks", &ReviewModel::workBlocksChanged);
    watch("briefActivityByHostRow", &ReviewModel::briefActivityByHostRowChanged);
    watch("reviewedItems", &ReviewModel::reviewedItemsChanged);
    watch("subjects", &ReviewModel::subjectsChanged);
    watch("summary", &ReviewModel::summaryChanged);
    watch("clients", &ReviewModel::clientsChanged);
    watch("projects", &ReviewModel::projectsChanged);
    watch("rules", &ReviewModel::rulesChanged);
    watch("reviews", &ReviewModel::reviewsChanged);
    watch("dayStatus", &ReviewModel::dayStatusChanged);
    watch("approval", &ReviewModel::approvalChanged);
    watch("eligibility", &ReviewModel::eligibilityChanged);
    watch("problemMessage", &ReviewModel::problemMessageChanged);
    watch("correctionNotice", &ReviewModel::correctionNoticeChanged);
    watch("editNotice", &ReviewModel::editNoticeChanged);
    watch("selectedSubjectIDs", &ReviewModel::selectedSubjectIDsChanged);
    watch("ruleSuggestion", &ReviewModel::ruleSuggestionChanged);
    watch("names", &ReviewModel::namesChanged);
    watch("observedApplications", &ReviewModel::observedApplicationsChanged);
    watch("canEdit", &ReviewModel::canEditChanged);

    reload();
    for (const auto& [name, count] : counts) {
        // The pruning of the selection is the one notification that always comes.
        const int expected = std::string_view(name) == "selectedSubjectIDs" ? 1 : 0;
        EXPECT_EQ(count->count(), expected) << name << "Changed";
    }
}

namespace {

// What one refresh read: "nothing", "segments" (the day's segments alone), "everything" (the
// full load), or the calls it made when it was none of these.
std::string whatTheRefreshRead(ReviewModel& model, test::ObservedReviewStore& observed,
                               test::ObservedSegmentRepository& segments) {
    // Both counters are reset so that only this refresh's reads are classified.
    observed.calls.clear();
    segments.intervalReads = 0;
    awaitTask(model.refresh());
    const int reviewStoreCalls = int(observed.calls.size());
    if (reviewStoreCalls == 0 && segments.intervalReads == 0)
        return "nothing";
    if (reviewStoreCalls == 0 && segments.intervalReads == 1)
        return "segments";
    // Seven review-store calls plus one segment read is the full load that
    // `LoadsOneCallAfterTheOtherInOrder` lists.
    if (reviewStoreCalls == 7 && segments.intervalReads == 1)
        return "everything";
    // Any other mix is spelled out, so a failed expectation shows exactly what was read.
    return "review store calls " + observed.calls.join(u',').toStdString() + ", segment reads " +
           std::to_string(segments.intervalReads);
}

} // namespace

TEST_F(ReviewModelLoadingTest, TheRefreshReadsAgainOnlyWhatWasWrittenSinceTheLoad) {
    // Capture saves a segment at every window switch and the screen refreshes every 20 s: after
    // segment saves alone the day's segments are read again and rebuilt with what is held;
    // every other write is read again in full.
    save({work(id(1), kA, 0, 600)});
    connectStores();
    // The block covering the instant, which must exist.
    const auto blockAt = [&](double seconds) {
        for (const WorkBlock& block : model.workBlocks()) {
            if (block.start <= at(seconds) && at(seconds) < block.end)
                return block;
        }
        ADD_FAILURE() << "no block covers " << seconds;
        return WorkBlock{};
    };
    // Each step writes, then expects one kind of read from the refresh, then checks the model.
    // Steps build on the state that earlier steps left behind.
    struct Step {
        const char* what;
        std::function<void()> write;
        std::string read;
        std::function<void()> check;
    };
    // Saving a segment on another day still triggers a segment read, but the day keeps 2 segments.
    // Saving a segment together with a reviewed item, or deleting the day's history, forces a full
    // read.
    const std::vector<Step> steps = {
        {"nothing written since the load", [] {}, "nothing", [] {}},
        {"a segment saved on the day", [&] { save({work(id(2), kB, 600, 900)}); }, "segments",
         [&] {
             EXPECT_EQ(model.segments().size(), 2);
             EXPECT_EQ(model.workBlocks().size(), 2);
         }},
        {"nothing since that read", [] {}, "nothing", [] {}},
        {"a segment saved on another day",
         [&] { save({work(id(3), kB, 86400 + 600, 86400 + 900)}); }, "segments",
         [&] { EXPECT_EQ(model.segments().size(), 2); }},
        {"a rule saved", [&] { ruleFor(kA, toP1); }, "everything",
         [&] { EXPECT_EQ(blockAt(0).attribution.assignment, toP1); }},
        {"a segment saved after the rule", [&] { save({work(id(4), kA, 1200, 1800)}); }, "segments",
         [&] {
             // The segment-only read rebuilds blocks with the rules held from the previous full
             // read.
             EXPECT_EQ(blockAt(1200).attribution.assignment, toP1) << "the held rule applies to it";
         }},
        {"a client renamed",
         [&] {
             Client renamed = catalog.clients[0];
             renamed.name = QStringLiteral("Renamed");
             awaitTask(reviewStore.saveClient(renamed));
         },
         "everything", [&] { EXPECT_EQ(model.clientName(catalog.c1), QStringLiteral("Renamed")); }},
        {"a segment review saved",
         [&] {
             saveReviews({{id(2), SegmentReview{toP4, false, false}}});
         },
         "everything",
         [&] {
             EXPECT_TRUE(model.reviews().contains(id(2)));
             EXPECT_EQ(blockAt(600).review, (SegmentReview{toP4, false, false}));
         }},
        {"a segment saved and a reviewed item",
         [&] {
             save({work(id(5), kC, 2400, 3000)});
             saveItem(reviewtest::reviewedItem(id(50), id(5), 2400, 3000, toP1));
         },
         "everything", [&] { EXPECT_EQ(model.reviewedItems().size(), 1); }},
        {"the day's history deleted",
         [&] {
             awaitTask(
                 reviewStore.deleteActivity(ActivityDataScope::localDays(day, day), calendar()));
         },
         "everything",
         [&] {
             EXPECT_TRUE(model.segments().isEmpty());
             EXPECT_TRUE(model.reviewedItems().isEmpty());
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        // The read kind is checked before `check()`, so `check()` sees the model after the
        // refresh.
        EXPECT_EQ(whatTheRefreshRead(model, observed, observedSegments), step.read);
        step.check();
        EXPECT_EQ(model.problemMessage(), std::nullopt);
    }
}

TEST_F(ReviewModelLoadingTest, ARefreshAfterSegmentSavesReadsTheirTimeAloneAndShowsTheDayAsStored) {
    // The refresh after segment saves alone reads only the time they wrote (with the versions
    // they replaced) and merges it into the day held: what it shows is what a fresh load of the
    // day shows, whichever way the saves changed the day.
    save({work(id(1), kA, 0, 600)});
    connectStores();
    // The expected interval runs from the earliest start to the latest end among the saved
    // segments and the versions they replaced. For example, moving segment 4 from 1500–1510 to the
    // next day gives `at(1500)` to `at(86400+1510)`.
    const double midnight = -9 * 3600; // the test day starts at 00:00, nine hours before at(0)
    struct Step {
        const char* what;
        QList<ActivitySegment> saved;
        DateInterval read;
    };
    const std::vector<Step> steps = {
        {"a segment after the last", {work(id(2), kB, 600, 900)}, {at(600), at(900)}},
        {"that segment replaced in place",
         {work(id(2), kC, 600, 900, QStringLiteral("Chat"))},
         {at(600), at(900)}},
        {"a brief interruption between two of one application",
         {work(id(3), kA, 900, 1500), work(id(4), kB, 1500, 1510), work(id(5), kA, 1510, 2400)},
         {at(900), at(2400)}},
        {"the interruption replaced, moved to the next day",
         {work(id(4), kB, 86400 + 1500, 86400 + 1510)},
         {at(1500), at(86400 + 1510)}},
        {"a segment across the start of the day",
         {work(id(6), kC, midnight - 300, midnight + 300)},
         {at(midnight - 300), at(midnight + 300)}},
        {"one save on this day and two days on",
         {work(id(7), kB, 2400, 2700), work(id(8), kB, 2 * 86400, 2 * 86400 + 60)},
         {at(2400), at(2 * 86400 + 60)}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        save(step.saved);
        // Only this refresh's read intervals are compared. There must be exactly one interval.
        observedSegments.intervals.clear();
        EXPECT_EQ(whatTheRefreshRead(model, observed, observedSegments), "segments");
        EXPECT_EQ(observedSegments.intervals, QList<DateInterval>{step.read});

        // A new model loaded in full from the same stores is the reference. The incrementally
        // merged model must match it in segments, blocks and summary.
        ReviewModel fresh{reviewtest::calendar(), clock,
                          std::make_shared<test::NoInstalledApplications>()};
        fresh.selectDay(day);
        const std::shared_ptr<ActivitySegmentRepository> segments(
            memory.segments.get(), [](ActivitySegmentRepository*) {});
        awaitTask(fresh.refreshObservedApplications(segments, ReviewStoreAccess::of(&reviewStore)));
        EXPECT_EQ(model.segments(), fresh.segments());
        EXPECT_EQ(model.workBlocks(), fresh.workBlocks());
        EXPECT_EQ(model.summary(), fresh.summary());
    }
}

TEST_F(ReviewModelLoadingTest, AnotherDayOrAFailedLoadIsReadAgainInFull) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    const auto refresh = [&] { return whatTheRefreshRead(model, observed, observedSegments); };

    // Another day selected but not yet loaded, even when only segments were saved.
    save({work(id(2), kA, 86400 + 600, 86400 + 900)});
    // The new day has not been loaded yet, so this refresh reads in full even though only a
    // segment was saved.
    model.moveDay(1);
    EXPECT_EQ(refresh(), "everything");
    EXPECT_EQ(model.loadedDay(), model.selectedDay());
    EXPECT_EQ(model.segments().size(), 1);

    // A failed full load: read in full until a load succeeds, even after segment saves alone.
    observed.failing = {QStringLiteral("approval")};
    save({work(id(3), kA, 86400 + 900, 86400 + 1200)});
    ruleFor(kA, toP1);
    EXPECT_EQ(refresh(), "everything");
    EXPECT_TRUE(model.problemMessage());
    EXPECT_EQ(model.segments().size(), 1) << "the day stays as it was";
    // Because the previous load failed, the refresh reads in full even though the latest write was
    // a segment alone. That yields segments 2, 3 and 4, with the rule saved during the failure now
    // applied.
    observed.failing.clear();
    save({work(id(4), kA, 86400 + 1200, 86400 + 1500)});
    EXPECT_EQ(refresh(), "everything");
    EXPECT_EQ(model.problemMessage(), std::nullopt);
    EXPECT_EQ(model.segments().size(), 3);
    EXPECT_EQ(model.workBlocks().first().attribution.assignment, toP1);

    // A failed read of segments alone shows its problem; the next refresh reads in full.
    observedSegments.failing = true;
    save({work(id(5), kA, 86400 + 1500, 86400 + 1800)});
    EXPECT_EQ(refresh(), "segments");
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));
    EXPECT_EQ(model.segments().size(), 3) << "the day stays as it was";
    observedSegments.failing = false;
    // After a failed segment read, the next refresh reads in full, even with nothing new written.
    EXPECT_EQ(refresh(), "everything");
    EXPECT_EQ(model.problemMessage(), std::nullopt);
    EXPECT_EQ(model.segments().size(), 4);
    EXPECT_EQ(refresh(), "nothing");
}

TEST_F(ReviewModelLoadingTest, ASegmentReadForAnotherDayOrOvertakenByAFullLoadIsDropped) {
    save({work(id(1), kA, 0, 600)});
    connectStores();

    // The day changes while the segments are read: the result is dropped without trace.
    save({work(id(2), kB, 600, 900)});
    // The next interval read waits at the segment gate until the gate opens.
    observedSegments.heldReads = 1;
    auto pending = model.refresh();
    // The day changes while that read is parked.
    model.moveDay(1);
    test::SignalCount itemsSpy(&model, &ReviewModel::itemsChanged);
    observedSegments.gate.open();
    awaitTask(std::move(pending));
    EXPECT_EQ(itemsSpy.count(), 0);
    // Still one segment, and the loaded day is unchanged: the parked read's result was discarded.
    EXPECT_EQ(model.segments().size(), 1);
    EXPECT_EQ(model.loadedDay(), day);

    // A full load that ends while an earlier segment read waits keeps what it stored.
    model.moveDay(-1);
    // Closing the gate again lets the next parked read wait for the full reload to finish.
    observedSegments.gate.close();
    observedSegments.heldReads = 1;
    auto overtaken = model.refresh(); // reads segments 1 and 2, then waits
    save({work(id(3), kC, 900, 1200)});
    // This full reload reads segments 1 to 3 while the earlier refresh is still parked at the
    // closed gate.
    reload();
    ASSERT_EQ(model.segments().size(), 3);
    observedSegments.gate.open();
    awaitTask(std::move(overtaken));
    EXPECT_EQ(model.segments().size(), 3) << "the older read must not replace the newer";
    EXPECT_EQ(model.loadedDay(), day);
}
