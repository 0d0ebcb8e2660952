/*
 * Tests ReviewWorkspace, which sits over the review model. It works out command availability from
 * the selection and the on-screen flag, holds the sheet, inspector, command notice, scroll and
 * focus requests, and passes commands on to the model. Many tests also check model queries that
 * the workspace relies on: search matching, rule proposals, merge problems, evidence and
 * manual-work validation. A test usually seeds rows through the fixture, connects or reloads the
 * stores, sets a selection, and then reads state or counts signals. Edits return tasks, which are
 * awaited before the resulting notice or the recorded mutations are checked.
 */
#include "ReviewModelFixture.h"

#include "review/engine/RuleSentences.h"
#include "review/model/ReviewWorkspace.h"

#include "support/SignalCount.h"
#include <limits>

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;
using marrowby::test::awaitTask;

namespace {

class ReviewWorkspaceTest : public test::ReviewModelTest {
protected:
    // The workspace shares the fixture's model, so selection and day changes made through either
    // one are seen by both.
    ReviewWorkspace workspace{&model};

    // The index is read from the model's subject list at call time, so it refers to the order
    // after the latest load.
    QUuid row(int index) const { return model.subjects()[index].id(); }
};

TEST_F(ReviewWorkspaceTest, StartsWithTheInspectorShownAndNothingElse) {
    EXPECT_TRUE(workspace.isInspectorPresented());
    EXPECT_FALSE(workspace.isReviewOnScreen());
    EXPECT_EQ(workspace.sheet(), std::nullopt);
    EXPECT_TRUE(workspace.searchText().isEmpty());
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
    EXPECT_EQ(workspace.scrollRequest(), std::nullopt);
    EXPECT_EQ(workspace.searchFocusRequest(), 0);
    // Both focus request counters start at zero. A request only increments its counter, as
    // presentInspector shows further down.
    EXPECT_EQ(workspace.inspectorFocusRequest(), 0);
}

TEST_F(ReviewWorkspaceTest, AvailabilityFollowsTheSelection) {
    seedFiveRows();
    // The review is put on screen so that export is true in every row of the table.
    workspace.setReviewOnScreen(true);
    using A = ReviewCommandAvailability;
    // onScreen, today, unresolved, missing, split, merge, ignore, ready, export
    const struct {
        const char* name;
        QList<int> rows;
        A expected;
    } cases[] = {
        {"nothing selected", {}, A{true, false, true, true, false, false, false, false, true}},
        {"unassigned block", {0}, A{true, false, true, true, true, false, true, false, true}},
        {"assigned block before an item",
         {1},
         A{true, false, true, true, true, true, true, false, true}},
        {"included observed item", {2}, A{true, false, true, true, true, false, true, false, true}},
        {"item set aside", {3}, A{true, false, true, true, false, false, false, false, true}},
        {"manual item, the last row",
         {4},
         A{true, false, true, true, true, false, false, false, true}},
        {"two rows", {1, 2}, A{true, false, true, true, false, false, true, false, true}},
    };
    for (const auto& c : cases) {
        QList<QUuid> ids;
        for (int index : c.rows)
            ids << row(index);
        select(ids);
        // Comparing the whole struct checks all nine fields at once, so a flag that flips for the
        // wrong selection is caught along with the intended one.
        EXPECT_EQ(workspace.commandAvailability(), c.expected) << c.name;
    }

    // Off screen only export changes; on another day "Today" is offered.
    select({row(1)});
    workspace.setReviewOnScreen(false);
    // Compared with the row-1 case, only the on-screen and export fields change.
    EXPECT_EQ(workspace.commandAvailability(),
              (A{false, false, true, true, true, true, true, false, false}));
    // Moving the day changes the selected day at once, but missing work waits until that day's
    // data has loaded.
    model.moveDay(-1);
    EXPECT_TRUE(workspace.commandAvailability().canGoToToday);
    EXPECT_FALSE(workspace.commandAvailability().canAddMissingWork)
        << "the day on screen is not the selected one until it loads";
}

TEST_F(ReviewWorkspaceTest, ReadyToBillIsOfferedForACleanDayNotYetReady) {
    // A rule assigns the only block, so nothing is unresolved and Ready to Bill can be offered.
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    EXPECT_TRUE(workspace.commandAvailability().canMarkReadyToBill);
    EXPECT_FALSE(workspace.commandAvailability().canGoToUnresolved);
    // runCommand awaits the model's task. A successful edit leaves no command notice, and the
    // ready status withdraws the offer.
    awaitTask(workspace.runCommand(model.markReadyToBill()));
    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::ready);
    EXPECT_FALSE(workspace.commandAvailability().canMarkReadyToBill);
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
}

TEST_F(ReviewWorkspaceTest, MergeCandidatesAddTheRowAfterTheLastSelected) {
    seedFiveRows();
    select({row(1), row(3)});
    // The candidates are the selected rows plus the row after the last selected one. For rows 1
    // and 3 that adds row 4, which comes last in the list.
    const std::optional<QList<QUuid>> candidates = workspace.mergeCandidateIDs();
    ASSERT_TRUE(candidates);
    EXPECT_EQ(QSet<QUuid>(candidates->cbegin(), candidates->cend()),
              (QSet<QUuid>{row(1), row(3), row(4)}));
    EXPECT_EQ(candidates->last(), row(4));
    select({row(4)});
    // Row 4 is the last row, so there is no next row and no candidates. An identifier that is not
    // a row also gives none.
    EXPECT_EQ(workspace.mergeCandidateIDs(), std::nullopt);
    select({id(99)});
    EXPECT_EQ(workspace.mergeCandidateIDs(), std::nullopt);
}

TEST_F(ReviewWorkspaceTest, CommandsCopyTheEditNoticeIntoTheCommandNotice) {
    seedFiveRows();
    select({row(3)});
    // Row 3 is the item set aside. The merge is refused, its edit notice becomes the command
    // notice, and nothing is written.
    awaitTask(workspace.mergeWithNext());
    EXPECT_EQ(workspace.commandNotice(),
              u"Only adjacent blocks with the same client and project can be merged."_s);
    EXPECT_TRUE(observed.mutations.isEmpty());

    select({row(0)});
    // Splitting the unassigned block is refused with its own notice.
    awaitTask(workspace.runCommand(model.split(at(300))));
    EXPECT_EQ(workspace.commandNotice(),
              u"Assign this work to a client and project before making it structural."_s);

    select({row(1)});
    awaitTask(workspace.runCommand(model.split(at(1300))));
    EXPECT_EQ(workspace.commandNotice(), std::nullopt) << "a successful edit clears the notice";
    // The split of the assigned block succeeds and records exactly one mutation.
    EXPECT_EQ(observed.mutations.size(), 1);
}

TEST_F(ReviewWorkspaceTest, GoToUnresolvedWrapsAndAsksToScroll) {
    // Unresolved: the unassigned block (0) and a block with conflicting rules (1000); the
    // rule-assigned block (2000) is resolved.
    ruleFor(kB, toP1, 0);
    ruleFor(kB, toP4, 1);
    ruleFor(kC, toP1);
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600), work(id(3), kC, 2000, 2600)});
    connectStores();
    ASSERT_EQ(model.summary().unresolvedBlockCount, 2);
    const QUuid first = subjectAt(0).id(), second = subjectAt(1000).id(),
                clean = subjectAt(2000).id();

    // With nothing selected, +1 goes to the first unresolved block. Each scroll request gets the
    // next token, starting at 1.
    workspace.goToUnresolved(+1);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{first});
    EXPECT_EQ(workspace.scrollRequest(), (ReviewWorkspace::ScrollRequest{first, 1}));
    workspace.goToUnresolved(+1);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{second});
    select({clean});
    // The clean block comes after both unresolved ones, so moving forward from it wraps round.
    workspace.goToUnresolved(+1);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{first}) << "wraps to the start";
    workspace.goToUnresolved(-1);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{second}) << "wraps to the end";

    // Several selected: measured from the last in list order.
    select({first, clean});
    // The last selected row in list order is the clean block, so -1 from it reaches the second
    // unresolved block.
    workspace.goToUnresolved(-1);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{second});
    // This is the fifth call to goToUnresolved, and each call has raised a scroll request, so the
    // token is 5.
    EXPECT_EQ(workspace.scrollRequest()->token, 5);

    // Assigning the rest leaves nothing to go to: selection and scroll request stay.
    select({first, second});
    // Assigning both blocks leaves the count of unresolved blocks at zero.
    awaitTask(model.assign(catalog.c1, catalog.p1, true));
    select({clean});
    test::SignalCount scrolls(&workspace, &ReviewWorkspace::scrollRequestChanged);
    workspace.goToUnresolved(+1);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{clean});
    // With no target, goToUnresolved neither changes the selection nor emits a new scroll request.
    EXPECT_EQ(scrolls.count(), 0);
}

TEST_F(ReviewWorkspaceTest, SheetsSplitInspectorAndSubjectSelection) {
    seedFiveRows();
    test::SignalCount sheets(&workspace, &ReviewWorkspace::sheetChanged);
    select({row(0), row(1)});
    workspace.beginSplit();
    // A split needs exactly one selected subject. With two selected, no sheet opens.
    EXPECT_EQ(workspace.sheet(), std::nullopt) << "two selected subjects";
    select({row(1)});
    workspace.beginSplit();
    EXPECT_EQ(workspace.sheet(), ReviewSheet::split(row(1)));
    workspace.setSheet(ReviewSheet::split(row(1)));
    // The one notification counted came from beginSplit. Setting the same sheet again does not
    // emit.
    EXPECT_EQ(sheets.count(), 1) << "the sheet already shown does not notify";

    workspace.setInspectorPresented(false);
    workspace.presentInspector();
    EXPECT_TRUE(workspace.isInspectorPresented());
    // presentInspector shows the inspector and also raises its focus request, from 0 to 1.
    EXPECT_EQ(workspace.inspectorFocusRequest(), 1);

    workspace.selectSubject(id(99));
    // An unknown identifier leaves the current selection as it was.
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{row(1)});
    workspace.selectSubject(row(2));
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{row(2)});
}

// --- Selection answers ---------------------------------------------------------------------

TEST_F(ReviewWorkspaceTest, IgnoreIsOfferedOnlyForWorkThatCanBeSetAside) {
    seedFiveRows();
    const struct {
        QList<int> rows;
        bool canIgnore;
    } cases[] = {{{}, false},     {{4}, false},      {{3}, false},
                 {{3, 4}, false}, {{3, 4, 0}, true}, {{2}, true}};
    for (const auto& c : cases) {
        QList<QUuid> ids;
        for (int index : c.rows)
            ids << row(index);
        select(ids);
        EXPECT_EQ(model.canIgnoreSelection(), c.canIgnore) << ids.size();
    }
}

TEST_F(ReviewWorkspaceTest, MergeProblemsComeFromThePlan) {
    seedFiveRows();
    using Kind = ReviewedEditProblem::Kind;
    // A single row fails for the count before adjacency is looked at.
    EXPECT_EQ(model.mergeProblem({row(1)}),
              ReviewedEditProblem::of(Kind::mergeRequiresAtLeastTwoItems));
    // Rows 2 and 3 are not adjacent intervals, so this pair gets the adjacency problem.
    EXPECT_EQ(model.mergeProblem({row(2), row(3)}),
              ReviewedEditProblem::of(Kind::mergeRequiresAdjacentIntervals));
}

TEST_F(ReviewWorkspaceTest, RemovedActivityLeavesAnItemWithoutEvidence) {
    // The item's slices name segments that were never loaded, as after the retention cleanup.
    const CalendarContext cal = calendar();
    save({work(id(1), kA, 0, 600, u"Plan"_s)});
    saveItem(ReviewedWorkItem(id(70), day, at(0), at(900), ReviewedItemOrigin::observedReviewed,
                              toP1, std::nullopt,
                              {{id(1), at(0), at(600)}, {id(2), at(600), at(900)}},
                              ReviewedItemDisposition::included, cal));
    // Every slice of item 71 names a segment that was never loaded, while item 70 keeps one loaded
    // segment.
    saveItem(ReviewedWorkItem(id(71), day, at(1000), at(1300), ReviewedItemOrigin::observedReviewed,
                              toP1, std::nullopt, {{id(3), at(1000), at(1300)}},
                              ReviewedItemDisposition::included, cal));
    connectStores();
    const ReviewedWorkItem partly = model.reviewedItems()[0], gone = model.reviewedItems()[1];
    // One loaded slice is enough for an item to have evidence.
    EXPECT_TRUE(model.hasEvidence(partly));
    EXPECT_FALSE(model.hasEvidence(gone));
    const ReviewSourcePresentation::Evidence removed = model.segmentEvidence(gone.slices()[0]);
    // With no segment behind it, the slice gives only its own length: 1300 - 1000 = 300 seconds,
    // with no application and no context.
    EXPECT_EQ(removed,
              (ReviewSourcePresentation::Evidence{std::nullopt, FocusedContext::none(),
                                                  std::nullopt, 300.0, ContextEvidence::none}));
    // The source presentation is built from the loaded slice only, so it shows that segment's
    // application and window title.
    const ReviewSourcePresentation source = model.sourceEvidence(partly);
    EXPECT_EQ(source.application, u"org.example.Editor app"_s);
    EXPECT_EQ(source.windowContext, u"Plan"_s);
}

TEST_F(ReviewWorkspaceTest, SearchMatchesCaptionsIgnoringCaseAndDiacritics) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    ruleFor(kB, toP1);
    save({work(id(1), kB, 0, 600, u"Café menu"_s), idle(id(2), 600, 900), work(id(3), kC, 900, 940),
          work(id(4), kA, 2000, 2600)});
    connectStores();
    // The reviewed item covers the kA work at 2000, so that block becomes a reviewed row rather
    // than a block row.
    saveItem(reviewedItem(id(80), id(4), 2000, 2600, toP4));
    reload();
    select({model.reviewedItems()[0].id()});
    // The description is set on the selected reviewed item, which gives the "resume" query below
    // an accented text to match.
    awaitTask(model.setDescription(u"Quarterly Résumé"_s));

    // Collects the kinds of the rows that match, in row order, so each assertion shows which row
    // matched and how many.
    const auto rowsMatching = [&](const QString& query) {
        QList<ReviewTimelineItem::Kind> kinds;
        for (const ReviewTimelineItem& row : model.items()) {
            if (model.matchesSearch(row, query, english))
                kinds << row.kind();
        }
        return kinds;
    };
    using K = ReviewTimelineItem::Kind;
    EXPECT_EQ(rowsMatching(u"CAFE"_s), QList<K>{K::block}) << "a title in the block's lineage";
    EXPECT_EQ(rowsMatching(u"one"_s), QList<K>{K::block}) << "the block's project name";
    EXPECT_EQ(rowsMatching(u"resume"_s), QList<K>{K::reviewed}) << "the item's description";
    EXPECT_EQ(rowsMatching(u"editor app"_s), QList<K>{K::reviewed})
        << "an application in its source";
    EXPECT_EQ(rowsMatching(u"idle"_s), QList<K>{K::evidence});
    // The brief activity does exist but has no row of its own, so searching for it matches
    // nothing.
    EXPECT_TRUE(model.briefActivitySeconds(id(2)));
    EXPECT_TRUE(rowsMatching(u"brief activity"_s).isEmpty()) << "folded into the idle row";
}

// --- Rule proposals ------------------------------------------------------------------------

TEST_F(ReviewWorkspaceTest, TheSelectionProposesARuleOnlyForAgreeingBlocks) {
    ruleFor(kB, toP1);
    // The first block has a domain and the second does not, so any rule common to both must leave
    // the domain out.
    save({work(id(1), kB, 0, 600, u"Inbox"_s, u"mail.example.com"_s),
          work(id(2), kB, 1000, 1600, u"Inbox"_s), work(id(3), kA, 2000, 2600),
          work(id(4), kC, 3000, 3600)});
    saveItem(reviewedItem(id(90), id(4), 3000, 3600, toP1));
    connectStores();
    const QUuid mail = subjectAt(0).id(), other = subjectAt(1000).id(),
                unassigned = subjectAt(2000).id();

    select({mail, other});
    const std::optional<RuleSuggestion> proposal = model.selectionRuleProposal();
    ASSERT_TRUE(proposal);
    // The proposed match keeps only what both blocks share: the application and the window title.
    EXPECT_EQ(proposal->match, *RuleMatch::make(kB, std::nullopt, u"Inbox"_s))
        << "one block has no domain";
    EXPECT_EQ(proposal->billableOverride, std::nullopt) << "P1 is billable by default";
    EXPECT_EQ(proposal->blockCount, 2);
    const RuleProposal handedOn = proposal->proposal();
    // proposal() assigns a fresh identifier, so a proposal it hands on never carries the
    // suggestion's identifier.
    EXPECT_NE(handedOn.id, proposal->id);
    EXPECT_EQ(handedOn.match, proposal->match);
    EXPECT_NE(proposal->proposal(), handedOn) << "every proposal is a new value";

    select({mail, unassigned});
    // The unassigned block shares no client and project with the mail block, so no rule can be
    // drawn from the pair.
    EXPECT_FALSE(model.canCreateRuleFromSelection()) << "no common assignment";
    select({unassigned});
    EXPECT_FALSE(model.canCreateRuleFromSelection());
    select({mail, id(90)});
    // The selection holds a reviewed item as well as a block, and that alone prevents a rule.
    EXPECT_FALSE(model.canCreateRuleFromSelection()) << "a reviewed item among the blocks";
}

TEST_F(ReviewWorkspaceTest, ARuleFromASuggestionRanksAfterEveryLoadedRule) {
    const RuleSuggestion suggestion{QUuid::createUuid(), appMatch(kA), catalog.c1,
                                    catalog.p1,          false,        3};
    connectStores();
    // With no loaded rules the new rule gets priority 0.
    EXPECT_EQ(model.ruleFromSuggestion(suggestion).priority, 0);
    for (int priority : {0, 3, -2})
        ruleFor(kC, toP1, priority);
    reload();
    const AttributionRule rule = model.ruleFromSuggestion(suggestion);
    // The loaded priorities are 0, 3 and -2, and the new rule ranks after the highest, 3 + 1 = 4.
    EXPECT_EQ(rule.priority, 4);
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(rule.billableOverride, false);
    ruleFor(kC, toP1, std::numeric_limits<int>::max());
    reload();
    // At the largest int the priority stays at that value instead of overflowing.
    EXPECT_EQ(model.ruleFromSuggestion(suggestion).priority, std::numeric_limits<int>::max());

    model.setRuleSuggestion(suggestion);
    awaitTask(model.saveRule(rule));
    // Saving the rule clears the pending suggestion.
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt);
    // The total is 5: the three rules, the one at the largest priority, and the rule just saved.
    EXPECT_EQ(model.rules().size(), 5);
}

TEST_F(ReviewWorkspaceTest, ABlockExplainsTheRuleThatAssignedIt) {
    const QUuid ruleID = id(0x77);
    awaitTask(reviewStore.saveAttributionRule(
        rule(ruleID, 0, appMatch(kA), catalog.c1, catalog.p3, std::nullopt)));
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600)});
    connectStores();
    const WorkBlock ruled = model.workBlocks()[0], unassigned = model.workBlocks()[1];
    // P3 is not billable by default and the rule has no override.
    EXPECT_EQ(
        model.assignmentExplanation(ruled),
        u"Matched rule: When "_s + ruleMatchDescription(appMatch(kA), model.names().names) +
            u" \u2192 "_s +
            ruleTargetDescription({catalog.c1, catalog.p3, false}, u"Client one"_s, u"Three"_s));
    EXPECT_EQ(model.assignmentExplanation(unassigned), std::nullopt);

    // A rule deleted since the day was built, or a target archived since, explains nothing.
    Project archived = catalog.projects[2];
    archived.isArchived = true;
    awaitTask(reviewStore.saveProject(archived));
    reload();
    // Archiving the target project removes the explanation even though the rule still exists.
    EXPECT_EQ(model.assignmentExplanation(ruled), std::nullopt);
    awaitTask(reviewStore.deleteAttributionRule(ruleID));
    archived.isArchived = false;
    awaitTask(reviewStore.saveProject(archived));
    reload();
    // With the project restored but the rule deleted, there is still no explanation.
    EXPECT_EQ(model.assignmentExplanation(ruled), std::nullopt);
}

// --- Missing work --------------------------------------------------------------------------

TEST_F(ReviewWorkspaceTest, MissingWorkDraftTakesTheFirstFreeHalfHour) {
    connectStores();
    const Instant eight = test::instantAt("2026-03-10T08:00:00", kZone);
    ManualWorkDraft draft = model.missingWorkDraft();
    // On an empty day the draft runs from 08:00 to 08:30, is billable, and has no client, project
    // or description.
    EXPECT_EQ(draft, (ManualWorkDraft{eight, eight + 1800, std::nullopt, std::nullopt, true,
                                      std::nullopt}));

    save({work(id(1), kA, -3600, 600)}); // 08:00 to 09:10
    reload();
    draft = model.missingWorkDraft();
    // The existing work ends at 09:10, yet the draft starts at 10:00.
    EXPECT_EQ(draft.start, test::instantAt("2026-03-10T10:00:00", kZone));
    EXPECT_EQ(draft.end, test::instantAt("2026-03-10T10:30:00", kZone));

    save({work(id(2), kA, 600, 41400)}); // on to 20:30
    reload();
    // When no free half hour is left, the draft falls back to the start of the day.
    EXPECT_EQ(model.missingWorkDraft().start, day.start) << "nothing free: the day's start";
}

TEST_F(ReviewWorkspaceTest, MissingWorkIsRefusedForTargetThenOverlapThenInterval) {
    Project archived = catalog.projects[1];
    archived.isArchived = true;
    awaitTask(reviewStore.saveProject(archived));
    save({work(id(1), kA, 0, 600)});
    saveReviews({{id(1), SegmentReview{toP1, false, false}}});
    connectStores();
    const Instant nextMidnight = calendar().endOfDay(day);
    const QString overlap =
        u"That time is already accounted for. Split, ignore or adjust the existing work first."_s;
    const QString interval = u"Missing work must be a positive interval inside one day."_s;
    const struct {
        const char* name;
        Instant start, end;
        QUuid project;
        std::optional<QString> refusal;
    } cases[] = {
        {"archived and overlapping", at(0), at(100), catalog.p2,
         u"That client or project cannot receive new work: its project is archived."_s},
        {"overlapping and reversed", at(500), at(300), catalog.p1, overlap},
        {"one second of overlap", at(599), at(1200), catalog.p1, overlap},
        {"touching", at(600), at(1200), catalog.p1, std::nullopt},
        {"zero length", at(1200), at(1200), catalog.p1, interval},
        {"before the day", day.start - 60, day.start + 60, catalog.p1, interval},
        {"into the next day", nextMidnight - 60, nextMidnight + 60, catalog.p1, interval},
        {"up to midnight", nextMidnight - 60, nextMidnight, catalog.p1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            model.validateManualWork(c.start, c.end, catalog.c1, c.project, day, std::nullopt),
            c.refusal)
            << c.name;

    // addManualWork runs the same validation. A refusal becomes the edit notice and nothing is
    // written.
    awaitTask(model.addManualWork(at(599), at(1200), catalog.c1, catalog.p1, true, std::nullopt));
    EXPECT_EQ(model.editNotice(), overlap);
    EXPECT_TRUE(observed.mutations.isEmpty());

    awaitTask(
        model.addManualWork(at(600), at(1200), catalog.c1, catalog.p1, false, QString(600, u'x')));
    ASSERT_EQ(observed.mutations.size(), 1);
    EXPECT_EQ(model.editNotice(), std::nullopt);
    const ReviewedWorkItem added = observed.mutations[0].upserts[0];
    EXPECT_EQ(added.origin(), ReviewedItemOrigin::manual);
    // The 600-character description is stored as its first 512 characters.
    EXPECT_EQ(added.description()->size(), 512);
    // The new item becomes the selection.
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{added.id()});

    // Moving it within its own old time is not an overlap with itself.
    awaitTask(model.updateManualWork(added.id(), at(700), at(1100), catalog.c1, catalog.p1, true,
                                     u"   "_s));
    ASSERT_EQ(observed.mutations.size(), 2);
    const ReviewedWorkItem updated = observed.mutations[1].upserts[0];
    EXPECT_EQ(updated.id(), added.id());
    // A description made only of spaces is stored as no description.
    EXPECT_EQ(updated.description(), std::nullopt);
    awaitTask(model.updateManualWork(id(1), at(700), at(1100), catalog.c1, catalog.p1, true, {}));
    // id(1) is an observed segment, not a manual item, so the update writes nothing.
    EXPECT_EQ(observed.mutations.size(), 2) << "not a manual item";
}

} // namespace

namespace {

TEST_F(ReviewWorkspaceTest, AvailabilityIsAnnouncedOnlyWhenItChanges) {
    seedFiveRows();
    select({row(0)});
    test::SignalCount announced(&workspace, &ReviewWorkspace::commandAvailabilityChanged);
    const ReviewCommandAvailability before = workspace.commandAvailability();

    // The reload leaves the availability values unchanged, so nothing is announced.
    reload(); // the refresh prunes the selection in place, which always notifies
    EXPECT_EQ(announced.count(), 0);

    select({row(1), row(2)}); // several rows: no split, merge stays
    // Two rows differ from one block in split and merge, so one change is announced.
    EXPECT_EQ(announced.count(), 1);
    EXPECT_NE(workspace.commandAvailability(), before);
    select({row(0)});
    EXPECT_EQ(announced.count(), 2);
    // Going back to row 0 restores the first values and announces again, because the value changed
    // once more.
    EXPECT_EQ(workspace.commandAvailability(), before);

    workspace.setReviewOnScreen(true);
    // Only the on-screen flag and export change here, which still counts as one announced change.
    EXPECT_EQ(announced.count(), 3);
}

} // namespace
