/*
 * Checks the review inspector's view-model helpers against a fixture of saved work, reviewed items
 * and rules, run on one calendar day. The helpers covered are the assignment pickers, inspector
 * sections, action availability, the rule suggestion card and preview, the split and manual-work
 * sheets, and the day action. Most tests first seed segments, reviewed items or rules, then call
 * connectStores() to load the model. Later catalog changes are followed by reload() so the model
 * sees them. Assertions read derived text and flags, or what the stores hold after an awaited
 * task.
 */
#include "ReviewModelFixture.h"

#include "app/AppNavigation.h"
#include "review/engine/RuleSentences.h"
#include "review/model/ManualWorkForm.h"
#include "review/model/ReviewAssignmentChoices.h"
#include "review/model/ReviewDayAction.h"
#include "review/model/ReviewInspectorActions.h"
#include "review/model/ReviewInspectorSections.h"
#include "review/model/ReviewRulePreview.h"
#include "review/model/ReviewRuleSuggestionCard.h"
#include "review/model/ReviewSplitForm.h"
#include "review/model/ReviewWorkspace.h"

#include "support/TestCalendars.h"

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;
using marrowby::test::awaitTask;

namespace {

// Fixed US English locale, so formatted times ("09:00 AM") and counts ("2 blocks") do not depend
// on the machine running the tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Fixture adding a workspace bound to the shared model, plus shortcuts the tests below reuse.
class ReviewInspectorTest : public test::ReviewModelTest {
protected:
    // Built on the fixture's model, so commands sent through the workspace act on the same state
    // the assertions read.
    ReviewWorkspace workspace{&model};

    // Builds pickers for the given subjects from the model's current clients and projects, so
    // catalog changes show up only after reload().
    ReviewAssignmentChoices choicesFor(const QList<ReviewSubject>& subjects) const {
        return ReviewAssignmentChoices(subjects, model.clients(), model.projects());
    }
    // Keeps just the visible labels of picker entries, in order, so whole lists can be compared at
    // once.
    QStringList texts(const QList<PickerEntry>& entries) const {
        QStringList result;
        for (const PickerEntry& entry : entries)
            result << entry.text;
        return result;
    }
    // Each project is copied from the fixture catalog, flagged and saved through the store; the
    // catalog itself keeps the unarchived value. A loaded model sees the change only after
    // reload().
    void archive(const QUuid& projectID) {
        for (Project project : catalog.projects) {
            if (project.id == projectID) {
                project.isArchived = true;
                awaitTask(reviewStore.saveProject(project));
            }
        }
    }
    // Zone of the fixture calendar; the time rows and split summaries below format in it.
    QTimeZone zone() const { return calendar().timeZone(); }
};

// --- Assignment controls ---------------------------------------------------------------------

TEST_F(ReviewInspectorTest, PickersShowWhatTheSubjectsShare) {
    // Blocks of application kA pick up P1 through this rule. The other blocks are either reviewed
    // items or left with no target.
    ruleFor(kA, toP1);
    // Same client and project as toP1 but not billable. Put together with the ruled block, it
    // differs in billable state only.
    const AttributionAssignment toP1NotBillable{catalog.c1, catalog.p1, false};
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600), work(id(3), kC, 2000, 2600),
          work(id(4), kC, 3000, 3600), work(id(5), kB, 4000, 4600)});
    // Block 2 becomes a reviewed item for client two. Block 3 becomes one for P1 marked not
    // billable. Blocks 4 and 5 stay unassigned.
    saveItem(reviewedItem(id(61), id(2), 1000, 1600, toP4));
    saveItem(reviewedItem(id(62), id(3), 2000, 2600, toP1NotBillable));
    connectStores();
    const ReviewSubject ruled = subjectAt(0), other = subjectAt(1000),
                        notBillable = subjectAt(2000), unassigned = subjectAt(3000),
                        unassigned2 = subjectAt(4000);
    using B = ReviewAssignmentChoices::BillableChoice;
    // Each row lists the subjects selected together, the labels the client and project pickers
    // land on, whether a project may be chosen, and the billable state shown.
    const struct {
        const char* name;
        QList<ReviewSubject> subjects;
        QString client, project;
        bool projectEnabled;
        B billable;
    } cases[] = {
        {"one rule-assigned block", {ruled}, u"Client one"_s, u"One"_s, true, B::billable},
        {"two clients", {ruled, other}, u"Multiple"_s, u"Multiple"_s, false, B::billable},
        {"same target, billable differs",
         {ruled, notBillable},
         u"Not set"_s,
         u"Not set"_s,
         false,
         B::multiple},
        {"two unassigned",
         {unassigned, unassigned2},
         u"Not set"_s,
         u"Not set"_s,
         false,
         B::notBillable},
        {"assigned and unassigned",
         {ruled, unassigned},
         u"Multiple"_s,
         u"Multiple"_s,
         false,
         B::multiple},
    };
    // Each picker's selected index must point at the entry with the expected label. Any mismatch
    // is reported with the case name.
    for (const auto& c : cases) {
        const ReviewAssignmentChoices choices = choicesFor(c.subjects);
        EXPECT_EQ(choices.clientEntries()[choices.clientIndex()].text, c.client) << c.name;
        EXPECT_EQ(choices.projectEntries()[choices.projectIndex()].text, c.project) << c.name;
        EXPECT_EQ(choices.isProjectPickerEnabled(), c.projectEnabled) << c.name;
        EXPECT_EQ(choices.billableChoice(), c.billable) << c.name;
    }
    // The rule's client offers its active projects by name; one unassigned block shows "on".
    EXPECT_EQ(texts(choicesFor({ruled}).projectEntries()),
              (QStringList{u"Not set"_s, u"One"_s, u"Three"_s, u"Two"_s}));
    // A single unassigned block shows the switch on, while the "two unassigned" row reports
    // notBillable.
    EXPECT_TRUE(choicesFor({unassigned}).isBillableOn());
    // With two different clients the project list holds one entry only, so no real project can be
    // picked.
    EXPECT_TRUE(choicesFor({ruled, other}).projectEntries().size() == 1) << "no projects offered";
}

// Picking a client yields a complete assignment: that client's first active project by name, and
// that project's own billable default.
TEST_F(ReviewInspectorTest, ChoosingAClientTakesItsFirstActiveProjectAndItsBillableDefault) {
    // Only one subject is needed here: the assignment is derived from the catalog, not from the
    // block.
    save({work(id(1), kA, 0, 600)});
    connectStores();
    const ReviewAssignmentChoices choices = choicesFor({subjectAt(0)});
    // Client two's only project is billable by default.
    EXPECT_EQ(choices.assignmentForClient(catalog.c2),
              (AttributionAssignment{catalog.c2, catalog.p4, true}));
    // Of the active projects "Three" comes first by name; its non-billable default is taken.
    archive(catalog.p1);
    // With One and Two archived, Three is the only active project left under client one.
    archive(catalog.p2);
    reload();
    EXPECT_EQ(choicesFor({subjectAt(0)}).assignmentForClient(catalog.c1),
              (AttributionAssignment{catalog.c1, catalog.p3, false}));
    // Client two's single project goes too, so choosing that client has nothing to land on.
    archive(catalog.p4);
    reload();
    EXPECT_EQ(choicesFor({subjectAt(0)}).assignmentForClient(catalog.c2), std::nullopt)
        << "every project archived";
}

// A block still reviewed to an archived client shows that client marked "(archived)". Choosing it
// again gives no assignment.
TEST_F(ReviewInspectorTest, AnArchivedCurrentTargetIsListedButLeadsNowhere) {
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600)});
    // Block 1 is corrected to P1 through a segment review. Block 2 becomes an ignored reviewed
    // item.
    saveReviews({{id(1), SegmentReview{toP1, false, false}}});
    saveItem(reviewedItem(id(61), id(2), 1000, 1600, toP4, ReviewedItemDisposition::ignored));
    // Client one is archived directly in the store. connectStores() then loads it in that state.
    Client archived = catalog.clients[0];
    archived.isArchived = true;
    awaitTask(reviewStore.saveClient(archived));
    connectStores();
    const ReviewAssignmentChoices choices = choicesFor({subjectAt(0)});
    EXPECT_EQ(choices.clientEntries()[choices.clientIndex()].text, u"Client one (archived)"_s);
    EXPECT_EQ(choices.assignmentForClient(catalog.c1), std::nullopt);
    EXPECT_EQ(choices.assignmentForProject(catalog.p1), std::nullopt);
    // Archived or not, the single non-ignored block carries no note.
    EXPECT_EQ(choices.note(), std::nullopt);

    // Work marked not work: the switch is locked and the note explains it.
    const ReviewAssignmentChoices notWork = choicesFor({subjectAt(0), subjectAt(1000)});
    EXPECT_FALSE(notWork.allowsBillableChange());
    EXPECT_EQ(notWork.billableHelp(),
              u"Restore this work before changing whether it is billable"_s);
    EXPECT_EQ(notWork.note(), u"Restore this work before changing its assignment."_s);
}

// --- Inspector sections -----------------------------------------------------------------------

TEST_F(ReviewInspectorTest, SelectionSummaryCountsBlocksAndTime) {
    // 75 minutes formats as hours and minutes: 4500 s gives "1h 15m".
    EXPECT_EQ(selectionSummaryText(3, 75 * 60, kEnglish), u"3 blocks \u00b7 1h 15m"_s);
    // Any positive duration under a minute shows as "<1m", never as 0m.
    EXPECT_EQ(selectionSummaryText(2, 3, kEnglish), u"2 blocks \u00b7 <1m"_s);
    EXPECT_EQ(selectionSummaryText(1, 0, kEnglish), u"1 block \u00b7 0m"_s);
    // A negative total is clamped and shows as 0m.
    EXPECT_EQ(selectionSummaryText(2, -5, kEnglish), u"2 blocks \u00b7 0m"_s);
}

// Five subjects cover every inspector kind. Each one's reason and source sections must match the
// kind of subject and the history behind it.
TEST_F(ReviewInspectorTest, SectionsFollowTheKindOfSubject) {
    // Rule saved with an explicit id, so the expected "Matched rule" sentence can be built from
    // its match and target.
    const QUuid ruleID = id(0x77);
    awaitTask(
        reviewStore.saveAttributionRule(rule(ruleID, 0, appMatch(kA), catalog.c1, catalog.p1)));
    save({work(id(1), kA, 0, 600, u"Report.txt"_s), work(id(2), kB, 1000, 1600),
          work(id(3), kA, 2000, 2600)});
    // Block 3 is still kA, so the rule matches it, but a correction to P4 overrides the rule.
    saveReviews({{id(3), SegmentReview{toP4, false, false}}});
    saveItem(reviewedItem(id(64), id(99), 3000, 3600, toP1)); // its segment is gone
    // A manual item has no segment. Its description is "Call" and its target P1.
    saveItem(ReviewedWorkItem(id(65), day, at(5000), at(5600), ReviewedItemOrigin::manual, toP1,
                              u"Call"_s, {}, ReviewedItemDisposition::included, calendar()));
    connectStores();
    // The expected explanation is assembled from the same sentence helpers the inspector uses. The
    // test then fails only on how it is put together, not on wording kept elsewhere.
    const QString explanation =
        u"Matched rule: When "_s + ruleMatchDescription(appMatch(kA), model.names().names) +
        u" \u2192 "_s + ruleTargetDescription(toP1, u"Client one"_s, u"One"_s);
    const QString reviewedRecord =
        u"This is a reviewed record. Rules are not applied to it, so later rule changes cannot move it."_s;
    // Each row gives a subject start, its expected kind, the three-part reason section, and the
    // source note if any.
    const struct {
        const char* name;
        double at;
        InspectorSubjectKind kind;
        InspectorReasonSection reason;
        std::optional<QString> sourceNote;
    } cases[] = {
        {"untouched ruled block",
         0,
         InspectorSubjectKind::untouchedBlock,
         {explanation, std::nullopt, std::nullopt},
         std::nullopt},
        {"untouched unmatched block",
         1000,
         InspectorSubjectKind::untouchedBlock,
         {std::nullopt, u"No rule matched"_s, std::nullopt},
         std::nullopt},
        {"corrected block",
         2000,
         InspectorSubjectKind::correctedBlock,
         {explanation, std::nullopt, u"Your correction overrides the rule."_s},
         std::nullopt},
        {"item whose activity is gone",
         3000,
         InspectorSubjectKind::observedItem,
         {std::nullopt, reviewedRecord, std::nullopt},
         u"Activity details were removed by Keep history."_s},
        {"manual item",
         5000,
         InspectorSubjectKind::manualItem,
         {std::nullopt, reviewedRecord, std::nullopt},
         u"You entered this yourself. There is no observed evidence behind it."_s},
    };
    // A subject has source rows exactly when it has no source note. The privacy caption is the
    // same for every kind.
    for (const auto& c : cases) {
        const ReviewSubject subject = subjectAt(c.at);
        EXPECT_EQ(inspectorSubjectKind(subject), c.kind) << c.name;
        EXPECT_EQ(inspectorReasonSection(model, subject), c.reason) << c.name;
        const InspectorSourceSection source = inspectorSourceSection(model, subject, kEnglish);
        EXPECT_EQ(source.note, c.sourceNote) << c.name;
        EXPECT_EQ(source.rows.isEmpty(), c.sourceNote.has_value()) << c.name;
        EXPECT_EQ(source.caption, u"Window titles and domains stay on this computer and are never "
                                  u"written to an export."_s);
    }

    // The block's own rows: title recorded, no domain, no other application.
    const QList<InspectorRow> rows = inspectorSourceSection(model, subjectAt(0), kEnglish).rows;
    // The ruled block has exactly three rows. Row 0 is not checked, so only the title and domain
    // rows are pinned.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], (InspectorRow{u"Window or document"_s, u"Report.txt"_s, std::nullopt}));
    EXPECT_EQ(rows[2], (InspectorRow{u"Domain"_s, u"Not recorded"_s, std::nullopt}));
    // The kB block was saved with no title or domain, so its last row warns that the context is
    // limited.
    const QList<InspectorRow> limited =
        inspectorSourceSection(model, subjectAt(1000), kEnglish).rows;
    EXPECT_EQ(limited.last().label, u"Work context is limited"_s);

    // at(0) is 09:00 in the fixture zone. The block runs 600 s, so it ends at 09:10 and lasts 10m.
    EXPECT_EQ(inspectorTimeRows(subjectAt(0), kEnglish, zone()),
              (QList<InspectorRow>{{u"Start"_s, u"09:00 AM"_s, std::nullopt},
                                   {u"End"_s, u"09:10 AM"_s, std::nullopt},
                                   {u"Duration"_s, u"10m"_s, std::nullopt}}));
}

TEST_F(ReviewInspectorTest, ADescriptionDiffersOnlyInSubstance) {
    // Whitespace only counts as no description, so nothing differs from a missing one.
    EXPECT_FALSE(descriptionDiffers(u"   "_s, std::nullopt));
    // Outer spaces are trimmed and inner runs of whitespace collapse, so these two count as the
    // same text.
    EXPECT_FALSE(descriptionDiffers(u" Client  call\n"_s, u"Client call"_s));
    // An empty string still differs from a real description, so clearing one counts as a change.
    EXPECT_TRUE(descriptionDiffers(u""_s, u"Client call"_s));
    EXPECT_TRUE(descriptionDiffers(u"Notes"_s, std::nullopt));
    // The two strings differ only in their 513th character. Such a difference does not count.
    const QString long512 = QString(512, u'a');
    EXPECT_FALSE(descriptionDiffers(long512 + u"b"_s, long512 + u"c"_s));
}

// A description typed for one block is saved to that block, even after the user has clicked on
// another.
TEST_F(ReviewInspectorTest, ADescriptionLandsOnItsOwnWorkAfterTheSelectionMoved) {
    ruleFor(kA, toP1);
    ruleFor(kB, toP4);
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600)});
    connectStores();
    const QUuid typedFor = subjectAt(0).id(), movedTo = subjectAt(1000).id();
    // Set beforehand so the test can show that committing a description clears it.
    workspace.setRuleSuggestionDismissed(true);
    select({movedTo});

    // The target id is passed explicitly. The commit therefore does not read the current
    // selection, which now holds movedTo.
    awaitTask(commitDescription(&workspace, typedFor, u"Typed before the click"_s));

    EXPECT_FALSE(workspace.isRuleSuggestionDismissed());
    // One reviewed item exists, and its start at(0) shows it was created for the typed-for block.
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_EQ(storedItems()[0].start(), at(0));
    EXPECT_EQ(storedItems()[0].description(), u"Typed before the click"_s);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{movedTo}) << "the selection stays put";
}

// A description commit queued behind a held mutation still runs once the first one completes, and
// is stored.
TEST_F(ReviewInspectorTest, ADescriptionWaitsForAnEditStillSaving) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600), work(id(2), kA, 1000, 1600)});
    connectStores();
    select({subjectAt(1000).id()});
    // The observed store holds back this mutation until the gate opens, so the billable change
    // stays in flight.
    observed.held = {u"applyReviewedLayerMutation"_s};
    auto billable = model.setBillable(false);
    // Started while the billable edit is still pending; it targets the other block.
    auto described = commitDescription(&workspace, subjectAt(0).id(), u"Notes"_s);
    observed.gate.open();
    awaitTask(std::move(billable));
    awaitTask(std::move(described));
    // Two mutations show that both edits reached the store, one after the other.
    EXPECT_EQ(observed.mutations.size(), 2);
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_EQ(storedItems()[0].description(), u"Notes"_s);
}

// --- Actions --------------------------------------------------------------------------------

TEST_F(ReviewInspectorTest, ActionsExplainThemselves) {
    // Blocks 1 and 2 touch (600 s), but their targets differ, so merging them must be refused with
    // a reason.
    ruleFor(kA, toP1);
    ruleFor(kB, toP4);
    save({work(id(1), kA, 0, 600), work(id(2), kB, 600, 1200), work(id(3), kC, 2000, 2600)});
    // Block 3 is ignored: its actions ask for a restore first.
    saveItem(reviewedItem(id(63), id(3), 2000, 2600, toP1, ReviewedItemDisposition::ignored));
    connectStores();

    select({subjectAt(0).id()});
    // Each action carries an enabled flag and a help sentence explaining why it is off.
    OneSubjectActions one = oneSubjectActions(workspace);
    EXPECT_TRUE(one.split.enabled);
    EXPECT_FALSE(one.mergeWithNext.enabled);
    EXPECT_EQ(one.mergeWithNext.help, u"Work with different clients, projects or billable states "
                                      u"cannot be merged."_s);
    EXPECT_TRUE(one.ignore.enabled);

    select({subjectAt(2000).id()});
    one = oneSubjectActions(workspace);
    EXPECT_FALSE(one.split.enabled);
    EXPECT_EQ(one.split.help, u"Restore this work before splitting it"_s);
    // The ignored block is last on the day, so there is no next subject to merge with.
    EXPECT_FALSE(one.mergeWithNext.enabled) << "the last subject";

    // Two blocks with different targets and different applications: merge and rule creation are
    // off, but ignoring both still works.
    select({subjectAt(0).id(), subjectAt(600).id()});
    const SeveralSubjectsActions several = severalSubjectsActions(workspace);
    EXPECT_FALSE(several.merge.enabled);
    EXPECT_FALSE(several.createRule.enabled) << "two applications";
    EXPECT_TRUE(several.ignoreAll.enabled);
}

// --- Rule suggestion card -------------------------------------------------------------------

TEST_F(ReviewInspectorTest, TheCardStatesTheRuleAndTheBlocksItCovered) {
    // The suggestion card turns the proposed rule into a sentence and reports how many blocks the
    // correction covered.
    save({work(id(1), kA, 0, 600)});
    connectStores();
    // A billable override of nullopt makes the sentence show the project's own billable default.
    const RuleSuggestion suggestion{id(0x50),   appMatch(kA), catalog.c1,
                                    catalog.p1, std::nullopt, 2};
    const QString phrase = ruleMatchDescription(appMatch(kA), model.names().names);
    EXPECT_EQ(ruleSuggestionSentence(model, suggestion),
              u"When "_s + phrase + u" \u2192 Client one \u00b7 One, billable"_s);
    EXPECT_EQ(ruleSuggestionCoverage(2), u"Your correction covered 2 blocks."_s);
    // A single block gets no coverage line at all.
    EXPECT_EQ(ruleSuggestionCoverage(1), std::nullopt);
    // Once the target project is archived, the sentence falls back to the match phrase alone.
    archive(catalog.p1);
    reload();
    EXPECT_EQ(ruleSuggestionSentence(model, suggestion), phrase);
}

// A suggestion whose project is archived is refused before any rule is saved, and the card stays.
TEST_F(ReviewInspectorTest, CreateRuleRefusesATargetThatCanNoLongerReceiveWork) {
    save({work(id(1), kA, 0, 600)});
    // Archived before connectStores(), so the model loads the archived state without a reload().
    archive(catalog.p1);
    connectStores();
    const RuleSuggestion suggestion{id(0x50),   appMatch(kA), catalog.c1,
                                    catalog.p1, std::nullopt, 1};
    model.setRuleSuggestion(suggestion);
    awaitTask(createRuleFromSuggestion(&workspace, suggestion));
    EXPECT_EQ(workspace.commandNotice(),
              u"That client or project cannot receive new work: its project is archived."_s);
    EXPECT_TRUE(model.rules().isEmpty());
    // The suggestion is still shown, so the user can act on it again.
    EXPECT_EQ(visibleRuleSuggestion(workspace), suggestion);
}

TEST_F(ReviewInspectorTest, CreateRuleKeepsTheSuggestionWhenTheSaveFails) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    // Here the billable override is false, so the created rule must keep that override.
    const RuleSuggestion suggestion{id(0x50), appMatch(kA), catalog.c1, catalog.p1, false, 1};
    model.setRuleSuggestion(suggestion);
    // Saving a rule fails through the observed store. The fixture reports this as a full disk.
    observed.failing = {u"saveAttributionRule"_s};
    awaitTask(createRuleFromSuggestion(&workspace, suggestion));
    EXPECT_EQ(model.problemMessage(), u"The disk is full."_s);
    EXPECT_EQ(visibleRuleSuggestion(workspace), suggestion) << "the card comes back";

    // Lets the retry succeed: the card then goes away and exactly one rule exists.
    observed.failing.clear();
    awaitTask(createRuleFromSuggestion(&workspace, suggestion));
    EXPECT_EQ(visibleRuleSuggestion(workspace), std::nullopt);
    ASSERT_EQ(model.rules().size(), 1);
    EXPECT_EQ(model.rules()[0].billableOverride, false);
    // The saved rule gets a fresh id rather than reusing the suggestion's.
    EXPECT_NE(model.rules()[0].id, suggestion.id);
}

// Previewing leaves the suggestion card in place. Opening it as a proposal hands it to the Rules
// page and hides the card.
TEST_F(ReviewInspectorTest, PreviewAndProposalLeaveOrHideTheCard) {
    connectStores();
    AppNavigation navigation;
    const RuleSuggestion suggestion{id(0x50), appMatch(kA), catalog.c1, catalog.p1, false, 3};
    model.setRuleSuggestion(suggestion);
    // Opens a rule-preview sheet named after the suggestion, while the card stays visible.
    previewRuleSuggestion(workspace, suggestion);
    EXPECT_EQ(workspace.sheet()->identifier(),
              u"rule-preview-00000000-0000-4000-8000-000000000050"_s);
    EXPECT_EQ(visibleRuleSuggestion(workspace), suggestion);

    // Navigates to Rules with a copy of the suggestion that keeps the block count but gets a new
    // id. The card is dismissed and the model's suggestion cleared.
    openRuleProposal(workspace, navigation, suggestion);
    EXPECT_EQ(navigation.destination(), SidebarDestination::rules);
    ASSERT_TRUE(navigation.requestedRuleProposal());
    EXPECT_EQ(navigation.requestedRuleProposal()->blockCount, 3);
    EXPECT_NE(navigation.requestedRuleProposal()->id, suggestion.id);
    EXPECT_TRUE(workspace.isRuleSuggestionDismissed());
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt);
}

// --- Rule preview ---------------------------------------------------------------------------

TEST_F(ReviewInspectorTest, PreviewListsBlocksWhoseSegmentsTheMatchCatches) {
    // All five segments are kB. Segments 3 and 4 touch and form one block running 2000–2600 s.
    // Segment 5 is later taken over by a reviewed item, so it never counts as a block the rule
    // catches.
    save({work(id(1), kB, 0, 600, u"Résumé draft"_s, u"docs.example.com"_s),
          work(id(2), kB, 1000, 1600, u"Inbox"_s, u"myexample.com"_s),
          work(id(3), kB, 2000, 2300, u"Inbox"_s, u"example.com"_s),
          work(id(4), kB, 2300, 2600, u"Resume"_s, u"example.com"_s),
          work(id(5), kB, 3000, 3600, u"RESUME final"_s, u"example.com"_s)});
    saveItem(reviewedItem(id(65), id(5), 3000, 3600, toP1));
    connectStores();
    // Each row gives a match, the number of blocks it catches, and the count sentence shown when
    // at least one block matches.
    const struct {
        const char* name;
        RuleMatch match;
        int count;
        std::optional<QString> countText;
    } cases[] = {
        {"domain and subdomains, not look-alikes", domainMatch(u"example.com"_s), 2,
         u"2 blocks on this day"_s},
        {"title ignoring case and accents", titleMatch(u"resume"_s), 2, u"2 blocks on this day"_s},
        {"an application nobody used", appMatch(kC), 0, std::nullopt},
        {"inbox on the look-alike",
         *RuleMatch::make(kB, BrowserDomain::fromHost(u"myexample.com"_s), u"inbox"_s), 1,
         u"1 block on this day"_s},
    };
    // A preview with no matching blocks has empty text instead of a count.
    for (const auto& c : cases) {
        const ReviewRulePreview preview(model, c.match);
        EXPECT_EQ(preview.matchingBlocks().size(), c.count) << c.name;
        EXPECT_EQ(preview.countText(), c.countText) << c.name;
        EXPECT_EQ(preview.emptyText().has_value(), c.count == 0) << c.name;
    }
    // The last matching block runs 2000–2600 s, which is 09:33 to 09:43 when whole minutes are
    // shown. It has no target.
    const ReviewRulePreview preview(model, titleMatch(u"resume"_s));
    EXPECT_EQ(preview.rows(kEnglish, zone()).last(),
              (InspectorRow{u"09:33 AM\u201309:43 AM"_s, u"Unassigned"_s, std::nullopt}));
}

// --- Split sheet ----------------------------------------------------------------------------

TEST_F(ReviewInspectorTest, SplitProposesAWholeMinuteInsideTheInterval) {
    // A proposed split instant is the midpoint of the block floored to a whole minute. If that
    // point is not strictly inside the block, the exact midpoint is used.
    const struct {
        double from, to, expected;
    } cases[] = {
        {0, 180, 60}, // midpoint 10:01:30 floored
        {20, 50, 35}, // floored start is not inside: exact midpoint
        {0, 60, 30},
        {100, 100, 100} // zero length: its start
    };
    // Any case that fails is tagged with its start offset.
    for (const auto& c : cases)
        EXPECT_EQ(defaultSplitInstant({at(c.from), at(c.to)}), at(c.expected)) << c.from;

    // A split point must lie strictly inside the interval: both ends are refused with the same
    // problem kind.
    const DateInterval interval{at(0), at(180)};
    const CalendarContext cal = calendar();
    EXPECT_EQ(splitProblem(interval, at(0), cal)->errorDescription(),
              u"Choose a time inside the block, not at either end."_s);
    EXPECT_EQ(splitProblem(interval, at(180), cal)->kind(),
              ReviewedEditProblem::Kind::splitPointNotInsideInterval);
    EXPECT_EQ(splitProblem(interval, at(60), cal), std::nullopt);
    // 23:00 to 01:00 in Berlin: after midnight is another day.
    const DateInterval overnight{at(14 * 3600), at(16 * 3600)};
    EXPECT_EQ(splitProblem(overnight, at(15.5 * 3600), cal)->errorDescription(),
              u"A block cannot be split across a day boundary."_s);
}

// The split sheet summarizes the block and both halves at the proposed point, and refuses to save
// blocks with no target.
TEST_F(ReviewInspectorTest, SplitSheetDescribesTheBlockAndItsHalves) {
    // A 180 s block from 10:00. The proposed point is the midpoint 10:01:30 floored to 10:01,
    // which gives halves of 1m and 2m.
    save({work(id(1), kA, 3600, 3780)});
    connectStores();
    const QUuid block = subjectAt(3600).id();
    select({block});
    ReviewSplitForm form(model, block, std::nullopt, kEnglish, zone());
    EXPECT_EQ(form.width(), 460);
    EXPECT_EQ(form.blockSummary(), u"10:00 AM\u201310:03 AM \u00b7 Unassigned"_s);
    EXPECT_EQ(form.firstHalfSummary(), u"10:00 AM\u201310:01 AM \u00b7 1m"_s);
    EXPECT_EQ(form.secondHalfSummary(), u"10:01 AM\u201310:03 AM \u00b7 2m"_s);
    EXPECT_EQ(form.refusal(),
              u"Assign this work to a client and project before making it structural."_s);
    EXPECT_FALSE(form.canSave());
    // An explicit point at the block's end cannot be saved, and leaves a second half of 0s.
    const ReviewSplitForm atEnd(model, block, at(3780), kEnglish, zone());
    EXPECT_FALSE(atEnd.canSave());
    EXPECT_EQ(atEnd.secondHalfSummary(), u"10:03 AM\u201310:03 AM \u00b7 0s"_s);

    // With the selection cleared the form has no subject, a narrower width, and nothing it can
    // save.
    select({});
    const ReviewSplitForm gone(model, block, std::nullopt, kEnglish, zone());
    EXPECT_EQ(gone.subject(), std::nullopt);
    EXPECT_EQ(gone.width(), 420);
    EXPECT_FALSE(gone.canSave());
}

// A split refused by the workspace hands its sentence back to the open sheet instead of setting
// the command notice behind it.
TEST_F(ReviewInspectorTest, ARefusedSplitComesBackToTheSheetNotBehindIt) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    select({subjectAt(0).id()});
    workspace.setSheet(ReviewSheet::split(subjectAt(0).id()));
    const QString notInside = u"Choose a time inside the block, not at either end."_s;
    // at(600) is the block's end, so the split is refused.
    EXPECT_EQ(awaitTask(submitSplit(&workspace, at(600))), (ReviewSheetSave{false, notInside}));
    EXPECT_EQ(workspace.commandNotice(), std::nullopt) << "the notice is behind the modal sheet";
    // A point inside the ruled block succeeds and leaves two reviewed items, one per half.
    EXPECT_EQ(awaitTask(submitSplit(&workspace, at(300))), (ReviewSheetSave{true, std::nullopt}));
    EXPECT_EQ(storedItems().size(), 2);
    select({});
    // With nothing selected the result is the default ReviewSheetSave: not saved, no sentence.
    EXPECT_EQ(awaitTask(submitSplit(&workspace, at(300))), ReviewSheetSave{})
        << "nothing to split: not started, no sentence";
}

// The form's refusal, its canSave, and the model's own check must agree case by case. Refused
// splits must store nothing.
TEST_F(ReviewInspectorTest, TheSplitSheetKnowsTheModelsRefusalBeforeSave) {
    // 10:00–10:10 unassigned, 10:10–10:20 by rule, 10:20–10:30 manual work.
    ruleFor(kB, toP1);
    save({work(id(1), kA, 3600, 4200), work(id(2), kB, 4200, 4800)});
    saveItem(ReviewedWorkItem(id(65), day, at(4800), at(5400), ReviewedItemOrigin::manual, toP1,
                              std::nullopt, {}, ReviewedItemDisposition::included, calendar()));
    connectStores();
    const QString structural =
        u"Assign this work to a client and project before making it structural."_s;
    const QString notInside = u"Choose a time inside the block, not at either end."_s;
    // Each row gives a subject start, an optional explicit point (nullopt takes the default), and
    // the expected refusal.
    const struct {
        const char* name;
        double subjectStart;
        std::optional<double> picked;
        std::optional<QString> refusal;
    } cases[] = {
        {"unassigned block at its default time", 3600, std::nullopt, structural},
        {"unassigned block at its start: the time is wrong first", 3600, 3600, notInside},
        {"block assigned by a rule", 4200, std::nullopt, std::nullopt},
        {"block assigned by a rule, at its end", 4200, 4800, notInside},
        {"manual work", 4800, 5100, std::nullopt},
    };
    for (const auto& c : cases) {
        const ReviewSubject subject = subjectAt(c.subjectStart);
        // Selected first, since the model's split acts on the current selection.
        select({subject.id()});
        // Converts the case's offset into an instant only when one was given.
        const std::optional<Instant> picked =
            c.picked ? std::optional(at(*c.picked)) : std::nullopt;
        const ReviewSplitForm form(model, subject.id(), picked, kEnglish, zone());
        EXPECT_EQ(form.refusal(), c.refusal) << c.name;
        EXPECT_EQ(form.canSave(), !c.refusal) << c.name;
        EXPECT_EQ(model.splitRefusal(subject, form.splitInstant()), c.refusal) << c.name;
        // The model refuses with the same sentence, and stores nothing then.
        model.setEditNotice(std::nullopt);
        // Only refused cases are submitted, so no successful split adds items during the loop.
        if (c.refusal) {
            awaitTask(model.split(form.splitInstant()));
            EXPECT_EQ(model.editNotice(), c.refusal) << c.name;
        }
    }
    EXPECT_EQ(storedItems().size(), 1) << "only the manual item";
}

// --- Manual work sheet ----------------------------------------------------------------------

TEST_F(ReviewInspectorTest, ManualWorkChecksRunInOrder) {
    ruleFor(kA, toP1);
    // The ruled block covers 08:00–09:30, so the draft's proposed start must skip it.
    save({work(id(1), kA, -3600, 1800)}); // 08:00–09:30
    archive(catalog.p2);
    connectStores();
    // The form starts from the model's missing-work draft for the selected day.
    ManualWorkForm form(model, ReviewSheet::addMissingWork(model.missingWorkDraft()));
    EXPECT_EQ(form.title(), u"Add Missing Work"_s);
    EXPECT_EQ(form.dateText(), u"Tue, Mar 10"_s);
    EXPECT_EQ(form.draft().start, at(3600)) << "09:00 is taken, 10:00 is free";

    // Checks run in this order: a valid interval, then a chosen target, then a target able to
    // receive work, then no overlap.
    const QString invalid = u"Missing work must be a positive interval inside one day."_s;
    const QString choose = u"Choose the client and project this work belongs to."_s;
    // The end equals the proposed 10:00 start, so the interval is empty and checked before the
    // missing target.
    form.setEndTime(QTime(10, 0));
    EXPECT_EQ(form.validationMessage(), invalid) << "start equals end, no target either";
    form.setEndTime(QTime(9, 30));
    EXPECT_EQ(form.validationMessage(), invalid);
    form.setEndTime(QTime(10, 30));
    EXPECT_EQ(form.validationMessage(), choose);
    // The project picker stays off until a client is chosen.
    EXPECT_FALSE(form.isProjectPickerEnabled());
    form.setClient(catalog.c1);
    // P2 was archived above, so this target is refused.
    form.setProject(catalog.p2);
    EXPECT_EQ(form.validationMessage(),
              u"That client or project cannot receive new work: its project is archived."_s);
    form.setProject(catalog.p1);
    // 09:15 falls inside the ruled 08:00–09:30 block.
    form.setStartTime(QTime(9, 15));
    EXPECT_EQ(
        form.validationMessage(),
        u"That time is already accounted for. Split, ignore or adjust the existing work first."_s);
    form.setStartTime(QTime(9, 30));
    EXPECT_EQ(form.validationMessage(), std::nullopt) << "touching is no overlap";

    // A project survives a change of client only when the new client offers it.
    form.setClient(catalog.c2);
    EXPECT_EQ(form.draft().projectID, std::nullopt);
    EXPECT_EQ(texts(form.projectEntries()), (QStringList{u"Select a project"_s, u"Four"_s}));
    // An empty description is stored as no description.
    form.setDescription(QString());
    EXPECT_EQ(form.draft().description, std::nullopt);
}

// An interval ending exactly at the day's end is valid. Entering that same instant as a clock time
// is not.
TEST_F(ReviewInspectorTest, AnIdleStretchEndingAtMidnightStaysOnItsDay) {
    connectStores();
    // End of the fixture day; the draft runs the ten minutes before it.
    const Instant midnight = calendar().endOfDay(day);
    ManualWorkForm form(model, ReviewSheet::convertIdleToWork(ManualWorkDraft{
                                   midnight - 600, midnight, catalog.c1, catalog.p1, true, {}}));
    EXPECT_EQ(form.title(), u"Convert Idle to Work"_s);
    EXPECT_EQ(form.validationMessage(), std::nullopt);
    // Midnight's clock time is 00:00, which on this day falls before the start. The interval is
    // therefore no longer positive.
    form.setEndTime(form.timeOf(midnight));
    EXPECT_EQ(form.validationMessage(),
              u"Missing work must be a positive interval inside one day."_s);
}

// Editing a manual item does not count its own time as an overlap. Refusals appear on the sheet,
// not as a command notice.
TEST_F(ReviewInspectorTest, EditingManualWorkNeverCollidesWithItselfAndShowsRefusals) {
    connectStores();
    const ReviewedWorkItem item(id(65), day, at(3600), at(5400), ReviewedItemOrigin::manual, toP1,
                                u"Call"_s, {}, ReviewedItemDisposition::included, calendar());
    // Saved before reload(), since connectStores() already ran above.
    saveItem(item);
    reload();
    ManualWorkForm form(model, ReviewSheet::editManualWork(item));
    EXPECT_EQ(form.title(), u"Edit Missing Work"_s);
    EXPECT_EQ(form.draft().description, u"Call"_s);
    // The item covers 10:00–11:30 itself, yet editing it reports no overlap.
    EXPECT_EQ(form.validationMessage(), std::nullopt);

    // Its project archived since: the form says so, and the model refuses it all the same.
    archive(catalog.p1);
    reload();
    const QString archived =
        u"That client or project cannot receive new work: its project is archived."_s;
    EXPECT_EQ(ManualWorkForm(model, ReviewSheet::editManualWork(item)).validationMessage(),
              archived);
    // A draft rebuilt from the unchanged item, so only the archived project can cause the refusal.
    EXPECT_EQ(awaitTask(submitManualWork(&workspace, item.id(), manualWorkDraft(item))),
              (ReviewSheetSave{false, archived}));
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
}

TEST_F(ReviewInspectorTest, SavingManualWorkTheModelRefusesKeepsTheSheet) {
    // Existing work covers 09:00–09:30. The first draft starts at 09:10, inside it.
    save({work(id(1), kA, 0, 1800)});
    connectStores();
    const ManualWorkDraft overlapping{at(600), at(2400), catalog.c1, catalog.p1, true, {}};
    EXPECT_EQ(awaitTask(submitManualWork(&workspace, std::nullopt, overlapping)),
              (ReviewSheetSave{false, u"That time is already accounted for. Split, ignore or "
                                      u"adjust the existing work first."_s}));
    EXPECT_EQ(workspace.commandNotice(), std::nullopt) << "the notice is behind the modal sheet";
    // Starts exactly where the work ends, so it only touches it and is accepted; the padded
    // description is trimmed when stored.
    const ManualWorkDraft free{at(1800), at(2400), catalog.c1, catalog.p1, true, u" Notes "_s};
    EXPECT_EQ(awaitTask(submitManualWork(&workspace, std::nullopt, free)),
              (ReviewSheetSave{true, std::nullopt}));
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_EQ(storedItems()[0].description(), u"Notes"_s);
}

// --- Day action -----------------------------------------------------------------------------

TEST_F(ReviewInspectorTest, TheDayActionFollowsTheDayState) {
    // The day action offers "Ready to Bill" once every block is resolved, and "Export Again" after
    // the ready day is edited.
    save({work(id(1), kA, 0, 600)});
    connectStores();
    // Marks the review as on screen; reviewDayAction and runReviewDayAction read the workspace's
    // state.
    workspace.setReviewOnScreen(true);
    ReviewDayAction action = reviewDayAction(workspace);
    EXPECT_EQ(action.title, u"Ready to Bill"_s);
    EXPECT_FALSE(action.isAvailable) << "an unresolved block";
    // A stale notice that running the day action must clear.
    workspace.setCommandNotice(u"Earlier"_s);

    select({subjectAt(0).id()});
    // Assigning the only block resolves the day, so the action becomes available.
    awaitTask(model.assign(catalog.c1, catalog.p1, true));
    action = reviewDayAction(workspace);
    EXPECT_TRUE(action.isAvailable);
    awaitTask(runReviewDayAction(&workspace));
    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::ready);
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
    action = reviewDayAction(workspace);
    EXPECT_EQ(action.kind, ReviewDayAction::Kind::markReadyToBill);
    EXPECT_FALSE(action.isAvailable) << "already ready";

    // An edit after marking: export again, with the day's own period.
    select({model.subjects()[0].id()});
    awaitTask(model.setBillable(false));
    action = reviewDayAction(workspace);
    EXPECT_EQ(action, (ReviewDayAction{ReviewDayAction::Kind::exportAgain, u"Export Again"_s,
                                       u"Preview and export reviewed work"_s, true}));
    // Running Export Again opens the export sheet for this day.
    awaitTask(runReviewDayAction(&workspace));
    EXPECT_EQ(workspace.sheet(), ReviewSheet::exportDay(day));
}

} // namespace

// Clock times picked on daylight-saving days resolve in the fixture zone. A repeated time takes
// its first occurrence; a skipped time moves on to the next time that exists.
TEST_F(ReviewInspectorTest, PickedTimesOnDaylightSavingDaysTakeTheFirstOrNextExistingTime) {
    connectStores();
    // Each row gives a date, a picked start time, and the UTC instant expected. On 2026-10-25,
    // 02:30 occurs twice, and the first one, still UTC+2, is 00:30Z. On 2026-03-29, 02:00–03:00
    // does not exist, so 02:30 becomes 03:00 at UTC+2, which is 01:00Z.
    const struct {
        const char* date;
        QTime picked;
        const char* expectedUtc;
    } cases[] = {
        {"2026-10-25", QTime(2, 30), "2026-10-25T00:30:00Z"}, // repeated: the first 02:30
        {"2026-10-25", QTime(1, 30), "2026-10-24T23:30:00Z"},
        {"2026-10-25", QTime(3, 30), "2026-10-25T02:30:00Z"},
        {"2026-03-29", QTime(2, 30), "2026-03-29T01:00:00Z"}, // skipped: on to 03:00
        {"2026-03-29", QTime(3, 0), "2026-03-29T01:00:00Z"},
    };
    for (const auto& c : cases) {
        // Noon is far from the early-morning changeover, so the day it falls on is the intended
        // date.
        const QByteArray noon = QByteArray(c.date) + "T12:00:00";
        model.selectDay(calendar().day(test::instantAt(noon.constData(), reviewtest::kZone)));
        // A fresh form per day, so each picked time resolves against that day's offsets.
        ManualWorkForm form(model, ReviewSheet::addMissingWork(model.missingWorkDraft()));
        form.setStartTime(c.picked);
        EXPECT_EQ(form.draft().start.toDateTime().toUTC(),
                  QDateTime::fromString(QString::fromUtf8(c.expectedUtc), Qt::ISODate))
            << c.date << " " << c.picked.toString().toStdString();
    }
}
