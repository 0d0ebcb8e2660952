#include "ReviewModelFixture.h"

#include "support/SignalCount.h"

using namespace marrowby;
using namespace marrowby::reviewtest;
using marrowby::test::awaitTask;

namespace {

using ReviewModelLoadingTest = test::ReviewModelTest;

TEST_F(ReviewModelLoadingTest, WithoutStoresTheDayIsEmptyAndEditable) {
    model.setProblemMessage(QStringLiteral("old"));
    reload();
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::notReady);
    EXPECT_EQ(model.problemMessage(), std::nullopt);
    EXPECT_EQ(model.loadedDay(), model.selectedDay());
    EXPECT_TRUE(model.canEdit());
}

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

TEST_F(ReviewModelLoadingTest, AResultForADayNoLongerSelectedIsDropped) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    ASSERT_EQ(model.items().size(), 1);

    // Move on, start loading that day, and come back before it finishes.
    model.moveDay(1);
    observed.held = {QStringLiteral("fetchClients")};
    auto pending = model.reload();
    model.moveDay(-1);
    test::SignalCount itemsSpy(&model, &ReviewModel::itemsChanged);
    observed.gate.open();
    awaitTask(std::move(pending));

    EXPECT_EQ(itemsSpy.count(), 0);
    EXPECT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.loadedDay(), day);
    EXPECT_TRUE(model.canEdit());
}

TEST_F(ReviewModelLoadingTest, AFailedLoadKeepsThePreviousDayAndShowsTheError) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    model.moveDay(1);
    observed.failing = {QStringLiteral("fetchProjects")};
    reload();
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));
    EXPECT_EQ(model.items().size(), 1) << "the previous day's rows stay";

    observed.failureText.clear();
    reload();
    EXPECT_EQ(model.problemMessage(),
              QStringLiteral("The local activity store could not be read."));

    observed.failing.clear();
    reload();
    EXPECT_EQ(model.problemMessage(), std::nullopt);
    EXPECT_TRUE(model.items().isEmpty());
}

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
    EXPECT_EQ(model.briefActivityByHostRow(), (QHash<QUuid, double>{{id(2), 40.0}}));
    EXPECT_EQ(model.subjects().size(), 4) << "evidence and brief activity are not selectable";
}

TEST_F(ReviewModelLoadingTest, ReloadPrunesSelectionOfVanishedSubjects) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    const QUuid blockID = model.subjects().first().id();
    model.setSelectedSubjectIDs({blockID, id(99)});
    test::SignalCount spy(&model, &ReviewModel::selectedSubjectIDsChanged);
    reload();
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{blockID});
    EXPECT_EQ(spy.count(), 1);
}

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
    auto shared = std::make_shared<PersistentReviewStore>(memory.container);
    const std::shared_ptr<ActivitySegmentRepository> segments(memory.segments.get(),
                                                              [](ActivitySegmentRepository*) {});
    model.selectDay(day);
    awaitTask(model.refreshObservedApplications(segments, ReviewStoreAccess::of(shared)));
    const std::weak_ptr<PersistentReviewStore> watched = shared;
    shared.reset();
    ASSERT_FALSE(watched.expired());
    select({model.subjects().first().id()});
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
    select({model.subjects().first().id()});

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

TEST_F(ReviewModelLoadingTest, TheRefreshReloadsOnlyWhenTheStoreWasWrittenSinceTheLoad) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    const auto refresh = [&] {
        observed.calls.clear();
        awaitTask(model.refresh());
        return !observed.calls.isEmpty();
    };
    EXPECT_FALSE(refresh()) << "nothing written since the load";

    // Any write counts, whatever day or table it touches.
    save({work(id(2), kB, 600, 900)});
    EXPECT_TRUE(refresh());
    EXPECT_EQ(model.items().size(), 2);
    EXPECT_FALSE(refresh());
    save({work(id(3), kB, 86400 + 600, 86400 + 900)});
    EXPECT_TRUE(refresh());
    ruleFor(kA, toP1);
    EXPECT_TRUE(refresh());
    EXPECT_FALSE(refresh());

    // Another day selected but not yet loaded, or a failed load, is always loaded again.
    model.moveDay(1);
    EXPECT_TRUE(refresh());
    EXPECT_EQ(model.loadedDay(), model.selectedDay());
    observed.failing = {QStringLiteral("approval")};
    save({work(id(4), kA, 86400 + 900, 86400 + 1200)});
    EXPECT_TRUE(refresh());
    EXPECT_TRUE(model.problemMessage());
    observed.failing.clear();
    EXPECT_TRUE(refresh()) << "after a failure";
    EXPECT_EQ(model.problemMessage(), std::nullopt);
    EXPECT_EQ(model.items().size(), 2);
    EXPECT_FALSE(refresh());
}
