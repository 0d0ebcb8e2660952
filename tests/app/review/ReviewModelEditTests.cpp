/*
 * Exercises the review model's editing commands against the real in-memory store, seen through an
 * observer that records every mutation and call. Each test first seeds segments, rules, segment
 * reviews or reviewed items. It then calls connectStores to load the day, which also clears the
 * recorded calls, so seeding has to come before it. Next it selects subjects, awaits one edit, and
 * checks the notices, the derived rows and the recorded mutations. Refused edits must leave the
 * mutation list empty, and each accepted edit is expected to add exactly one. The last tests hold
 * or fail named store calls and release them through the observer's gate, so that edits can be
 * started while a load or save is still pending.
 */
#include "ReviewModelFixture.h"

#include "review/engine/StoredDayReading.h"
#include "review/model/ReviewDayPresentation.h"

#include <functional>

using namespace marrowby;
using namespace marrowby::reviewtest;
using marrowby::test::awaitTask;

namespace {

using ReviewModelEditTest = test::ReviewModelTest;

// Shared expected texts: kNotWork is the correction notice for any edit of an ignored item,
// kArchived covers both the archived project and the project of another client, and
// kMakeStructural is the edit notice for describing or splitting unassigned work.
const QString kNotWork = QStringLiteral(
    "Work you marked as not work keeps the client, project, billable state and description it "
    "had, so restoring it brings back exactly what you set aside. Restore it to work first, then "
    "edit it.");
const QString kArchived = QStringLiteral(
    "That client or project is archived, so new work cannot be assigned to it. Historical work "
    "already attributed to it is unchanged.");
const QString kMakeStructural =
    QStringLiteral("Assign this work to a client and project before making it structural.");

// Runs a table of refused edits over one loaded day. Mutations are never cleared between cases, so
// the single emptiness check at the end fails if any one of the eleven cases saves something.
TEST_F(ReviewModelEditTest, EveryRefusalShowsItsSentenceAndSavesNothing) {
    // 0-600 unassigned editor work, idle, 900-1500 browser work by rule, then an item set aside.
    const CalendarContext cal = calendar();
    // The third catalog project is stored as archived before the day loads, so the assign case
    // that targets it is refused.
    Project archived = catalog.projects[2];
    archived.isArchived = true;
    awaitTask(reviewStore.saveProject(archived));
    // The browser rule makes the block at 900 rule-assigned. The merge and split cases on it are
    // then refused for their position, not for missing assignment.
    ruleFor(kB, toP1);
    save({work(id(1), kA, 0, 600), idle(id(2), 600, 900), work(id(3), kB, 900, 1500),
          work(id(4), kC, 3000, 3600)});
    // Item 60 covers segment 4 with the ignored disposition, and selecting it drives the three
    // kNotWork cases.
    saveItem(reviewedItem(id(60), id(4), 3000, 3600, toP1, ReviewedItemDisposition::ignored));
    connectStores();
    // Derived blocks are found by their start time because the model makes their ids, while the
    // set-aside item keeps its stored id 60.
    const QUuid unassigned = subjectAt(0).id(), ruled = subjectAt(900).id(), ignored = id(60);

    struct Case {
        const char* name;
        QList<QUuid> selection;
        std::function<QCoro::Task<void>()> edit;
        // std::nullopt in either expected field means that notice must stay empty after the edit.
        std::optional<QString> correction;
        std::optional<QString> editNotice;
    };
    const QList<Case> cases{
        {"billable on work set aside",
         {ignored},
         [&] { return model.setBillable(false); },
         kNotWork,
         std::nullopt},
        {"assign work set aside",
         {ignored},
         [&] { return model.assign(catalog.c1, catalog.p2, true); },
         kNotWork,
         std::nullopt},
        {"describe work set aside",
         {ignored},
         [&] { return model.setDescription(QStringLiteral("x")); },
         kNotWork,
         std::nullopt},
        {"assign to an archived project",
         {unassigned},
         [&] { return model.assign(catalog.c1, catalog.p3, false); },
         kArchived,
         std::nullopt},
        {"assign a project of another client",
         {unassigned},
         [&] { return model.assign(catalog.c1, catalog.p4, false); },
         kArchived,
         std::nullopt},
        {"describe unassigned work",
         {unassigned},
         [&] { return model.setDescription(QStringLiteral("x")); },
         std::nullopt,
         kMakeStructural},
        {"merge one row",
         {ruled},
         [&] { return model.mergeWithNext(); },
         std::nullopt,
         QStringLiteral("Select two or more adjacent blocks to merge.")},
        {"merge across idle time",
         {unassigned, ruled},
         [&] { return model.mergeWithNext(); },
         std::nullopt,
         QStringLiteral("There is idle time or a capture gap between these, so they are not one "
                        "stretch of work.")},
        {"split at the start",
         {ruled},
         [&] { return model.split(at(900)); },
         std::nullopt,
         QStringLiteral("Choose a time inside the block, not at either end.")},
        {"split unassigned work",
         {unassigned},
         [&] { return model.split(at(300)); },
         std::nullopt,
         kMakeStructural},
        {"ready to bill with unassigned work",
         {},
         [&] { return model.markReadyToBill(); },
         std::nullopt,
         QStringLiteral("Some work has no client and project yet.")},
    };
    // Both notices are reset before each case, so a notice left over from the previous case cannot
    // satisfy the next expectation.
    for (const Case& c : cases) {
        model.setCorrectionNotice(std::nullopt);
        model.setEditNotice(std::nullopt);
        select(c.selection);
        // The lambda builds the edit task only here, after the case's selection is in place.
        awaitTask(c.edit());
        EXPECT_EQ(model.correctionNotice(), c.correction) << c.name;
        EXPECT_EQ(model.editNotice(), c.editNotice) << c.name;
    }
    EXPECT_TRUE(observed.mutations.isEmpty());
    // cal is kept but never read, and Q_UNUSED silences the warning.
    Q_UNUSED(cal);
}

// With no segments on the loaded day, markReadyToBill answers with an edit notice and writes
// nothing.
TEST_F(ReviewModelEditTest, AnEmptyDayCannotBeMadeReady) {
    connectStores();
    awaitTask(model.markReadyToBill());
    EXPECT_EQ(model.editNotice(), QStringLiteral("There is no work on this day to make ready."));
    EXPECT_TRUE(observed.mutations.isEmpty());
}

// The two touching browser segments share a window title and domain, so they form one block.
// Assigning it writes one segment review per covered segment and no reviewed item.
TEST_F(ReviewModelEditTest, AssignWritesSegmentReviewsAndSuggestsARule) {
    save({work(id(1), kB, 0, 600, QStringLiteral("Inbox"), QStringLiteral("mail.example.com")),
          work(id(2), kB, 600, 1200, QStringLiteral("Inbox"), QStringLiteral("mail.example.com"))});
    connectStores();
    select({subjectAt(0).id()});
    awaitTask(model.assign(catalog.c1, catalog.p3, true));

    ASSERT_EQ(observed.mutations.size(), 1);
    const ReviewedLayerMutation& saved = observed.mutations[0];
    EXPECT_TRUE(saved.upserts.isEmpty());
    // The third member is the billable flag passed to assign, which lands in both reviews
    // unchanged.
    const AttributionAssignment target{catalog.c1, catalog.p3, true};
    EXPECT_EQ(saved.reviewUpserts,
              (QHash<QUuid, SegmentReview>{{id(1), SegmentReview{target, false, false}},
                                           {id(2), SegmentReview{target, false, false}}}));
    ASSERT_EQ(model.workBlocks().size(), 1);
    EXPECT_EQ(model.workBlocks()[0].review.assignment, target);

    // P3 is not billable by default, so the rule carries the override.
    ASSERT_TRUE(model.ruleSuggestion());
    const RuleSuggestion& suggestion = *model.ruleSuggestion();
    EXPECT_EQ(suggestion.match,
              *RuleMatch::make(kB, BrowserDomain::fromHost(QStringLiteral("mail.example.com")),
                               QStringLiteral("Inbox")));
    EXPECT_EQ(suggestion.billableOverride, true);
    // One block was corrected, even though it spans two segments.
    EXPECT_EQ(suggestion.blockCount, 1);
    EXPECT_EQ(model.correctionNotice(), std::nullopt);
}

// Segments are 600 seconds apart so no two join, which gives five separate blocks to move the
// selection between.
TEST_F(ReviewModelEditTest, TheRuleSuggestionFollowsTheSelection) {
    // Blocks apart: the editor twice, the browser twice, the chat once.
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1200, 1800), work(id(3), kC, 2400, 3000),
          work(id(4), kA, 3600, 4200), work(id(5), kB, 4800, 5400)});
    connectStores();
    const QUuid editor = subjectAt(0).id(), browser = subjectAt(1200).id();
    const QUuid chat = subjectAt(2400).id(), editorAgain = subjectAt(3600).id();
    const auto suggestFor = [&](const QList<QUuid>& selection) {
        select(selection);
        awaitTask(model.assign(catalog.c1, catalog.p1, true));
        ASSERT_TRUE(model.ruleSuggestion()) << "an assignment suggests a rule";
    };

    suggestFor({editor});
    select({editor});
    EXPECT_TRUE(model.ruleSuggestion()) << "the same work selected again";
    select({browser});
    // Selecting a block other than the corrected one discards the suggestion, and the next check
    // shows that reselecting the editor does not bring it back.
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt) << "another block: no rule for the editor";
    select({editor});
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt) << "a dropped suggestion stays dropped";

    suggestFor({editor, editorAgain});
    // Both editor blocks were assigned together, so the suggestion counts 2. Selecting only one of
    // them afterwards drops it.
    EXPECT_EQ(model.ruleSuggestion()->blockCount, 2);
    select({editor});
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt) << "half of the corrected work";

    suggestFor({chat});
    // From the chat block at 2400, the block at 3600 was already assigned earlier. The next
    // unresolved block going forward is therefore the browser block at 4800.
    model.selectNextUnresolved(+1);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{subjectAt(4800).id()});
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt) << "moving on to the next block drops it";

    // An edit that makes new work of the corrected block carries the suggestion to it.
    suggestFor({chat});
    // The description turns the chat block into a reviewed item with a new id. Selection moves to
    // that item and the suggestion follows it.
    awaitTask(model.setDescription(QStringLiteral("Standup")));
    ASSERT_EQ(model.selectedSubjectIDs().size(), 1);
    EXPECT_NE(*model.selectedSubjectIDs().cbegin(), chat) << "the block became a reviewed item";
    EXPECT_TRUE(model.ruleSuggestion());
    select({});
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt) << "nothing selected: nothing to suggest for";
}

// Counts mutations cumulatively across billable, describe, split, merge and ignore edits on one
// day, expecting the count to grow by exactly one per saving edit.
TEST_F(ReviewModelEditTest, EachEditIsExactlyOneMutation) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600), work(id(2), kA, 600, 1200), work(id(3), kA, 3000, 3600)});
    connectStores();
    // Segments 0-600 and 600-1200 touch and share the rule's assignment, so they join. Segment 3
    // at 3000 stays apart, giving two blocks.
    ASSERT_EQ(model.workBlocks().size(), 2) << "the two touching segments agree and join";
    const QUuid first = subjectAt(0).id(), later = subjectAt(3000).id();

    // Billable: reviews keep the rule's client and project.
    select({later});
    // Only the billable flag changes: the review stored for segment 3 keeps the rule's client and
    // project.
    awaitTask(model.setBillable(false));
    ASSERT_EQ(observed.mutations.size(), 1);
    EXPECT_EQ(observed.mutations.last().reviewUpserts.value(id(3)).assignment,
              (AttributionAssignment{catalog.c1, catalog.p1, false}));

    // Describing a block makes it a reviewed item, selected afterwards, and consumes the
    // reviews of the segments it covers.
    awaitTask(model.setDescription(QStringLiteral("  Release   notes ")));
    ASSERT_EQ(observed.mutations.size(), 2);
    EXPECT_EQ(observed.mutations.last().upserts.size(), 1);
    EXPECT_EQ(observed.mutations.last().consumedSegmentIDs, QList<QUuid>{id(3)});
    ASSERT_EQ(model.reviewedItems().size(), 1);
    const ReviewedWorkItem described = model.reviewedItems()[0];
    EXPECT_EQ(described.description(), QStringLiteral("Release notes"));
    EXPECT_EQ(described.assignment().isBillable, false);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{described.id()});
    EXPECT_TRUE(model.reviews().isEmpty());

    // The same description again saves nothing.
    awaitTask(model.setDescription(QStringLiteral("Release notes")));
    EXPECT_EQ(observed.mutations.size(), 2);

    // Split the first block into two items, then merge them back into one.
    select({first});
    // Splitting the derived 0-1200 block at 300 creates two new items and deletes nothing, because
    // nothing was stored for the block before. Both pieces end up selected.
    awaitTask(model.split(at(300)));
    ASSERT_EQ(observed.mutations.size(), 3);
    EXPECT_EQ(observed.mutations.last().upserts.size(), 2);
    EXPECT_TRUE(observed.mutations.last().deletions.isEmpty());
    ASSERT_EQ(model.selectedSubjectIDs().size(), 2);
    const QSet<QUuid> pieces = model.selectedSubjectIDs();

    // Merging the two selected pieces upserts one item and deletes exactly the piece ids. That
    // leaves the merged item plus the described one.
    awaitTask(model.mergeWithNext());
    ASSERT_EQ(observed.mutations.size(), 4);
    const ReviewedLayerMutation merge = observed.mutations.last();
    ASSERT_EQ(merge.upserts.size(), 1);
    EXPECT_EQ(QSet<QUuid>(merge.deletions.cbegin(), merge.deletions.cend()), pieces);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{merge.upserts[0].id()});
    EXPECT_EQ(model.reviewedItems().size(), 2);

    // Ignoring an observed item changes only its disposition.
    awaitTask(model.toggleIgnored());
    ASSERT_EQ(observed.mutations.size(), 5);
    ASSERT_EQ(observed.mutations.last().upserts.size(), 1);
    EXPECT_EQ(observed.mutations.last().upserts[0].disposition(), ReviewedItemDisposition::ignored);
    EXPECT_EQ(observed.mutations.last().upserts[0].assignment(), toP1);
    // A second toggle on the now-ignored item writes nothing, so the count stays at 5.
    awaitTask(model.toggleIgnored());
    EXPECT_EQ(observed.mutations.size(), 5) << "ignoring never restores";
    // Calls were cleared by connectStores, so five apply calls show that no save went to the store
    // outside the recorded mutations.
    EXPECT_EQ(observed.calls.count(QStringLiteral("applyReviewedLayerMutation")), 5);
}

// Ignoring a block that already has a review replaces it with a review that has no assignment. It
// also drops the rule suggestion and resolves the block as ignored.
TEST_F(ReviewModelEditTest, IgnoringABlockClearsItsAssignmentPerSegment) {
    save({work(id(1), kA, 0, 600)});
    saveReviews({{id(1), SegmentReview{toP1, false, true}}});
    connectStores();
    select({subjectAt(0).id()});
    // The suggestion is set by hand so that the test can see toggleIgnored clear it.
    model.setRuleSuggestion(
        RuleSuggestion{QUuid::createUuid(), appMatch(kA), catalog.c1, catalog.p1, {}, 1});
    awaitTask(model.toggleIgnored());
    ASSERT_EQ(observed.mutations.size(), 1);
    EXPECT_EQ(observed.mutations[0].reviewUpserts.value(id(1)),
              (SegmentReview{std::nullopt, true, false}));
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt);
    EXPECT_EQ(model.workBlocks()[0].resolution(), WorkBlock::Resolution::ignored);
}

TEST_F(ReviewModelEditTest, AFailedSaveKeepsTheDayAndShowsTheError) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    const QUuid block = subjectAt(0).id();
    select({block});
    // Naming the call in failing makes the store reject the save.
    observed.failing = {QStringLiteral("applyReviewedLayerMutation")};
    awaitTask(model.setDescription(QStringLiteral("Notes")));
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));
    // After the failure, the selection, the derived block and the empty store are all as before,
    // and editing is allowed again.
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{block});
    EXPECT_EQ(model.workBlocks().size(), 1);
    EXPECT_TRUE(storedItems().isEmpty());
    EXPECT_TRUE(model.canEdit()) << "the failed edit is over";
}

// Segment 1 is assigned by rule, segment 2 by review to P4, and segment 3 has a review without
// assignment. Marking the day ready makes items of the first two, keeps the third as a review, and
// stamps an approval.
TEST_F(ReviewModelEditTest, ReadyToBillConvertsBlocksAndTheDayReadsReady) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600), work(id(2), kC, 1200, 1800), work(id(3), kB, 3000, 3600)});
    saveReviews({{id(2), SegmentReview{toP4, false, false}},
                 {id(3), SegmentReview{std::nullopt, true, false}}});
    connectStores();
    ASSERT_EQ(model.workBlocks().size(), 3);
    // The user looks at the first block only.
    const QUuid firstBlock = model.workBlocks()[0].id;
    select({firstBlock});

    // Fixing the clock four hours after the day's zero time lets approvedAt be compared exactly.
    clock->set(at(4 * 3600));
    awaitTask(model.markReadyToBill());
    ASSERT_EQ(observed.mutations.size(), 1);
    const ReviewedLayerMutation saved = observed.mutations[0];
    ASSERT_EQ(saved.upserts.size(), 2) << "the block set aside is not made into work";
    ASSERT_TRUE(saved.approval);
    EXPECT_EQ(saved.approval->day, day);
    EXPECT_EQ(saved.approval->approvedAt, at(4 * 3600));
    EXPECT_EQ(QSet<QUuid>(saved.consumedSegmentIDs.cbegin(), saved.consumedSegmentIDs.cend()),
              (QSet<QUuid>{id(1), id(2)}));

    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::ready);
    // The stored revision must equal the one recomputed from the model's current items and blocks,
    // which ties the approval to the day's content.
    EXPECT_EQ(saved.approval->revision, dayRevision(model.reviewedItems(), model.workBlocks()));
    QSet<QUuid> made;
    for (const ReviewedWorkItem& item : saved.upserts)
        made.insert(item.id());
    // The timeline gives way to the completion state: nothing is selected, nothing to ignore.
    EXPECT_TRUE(model.selectedSubjectIDs().isEmpty());
    EXPECT_FALSE(model.canIgnoreSelection());
    EXPECT_EQ(review_day::content(model), ReviewContent::nothingNeedsReview);
    EXPECT_EQ(model.reviews().keys(), QList<QUuid>{id(3)}) << "the ignored block keeps its review";
    EXPECT_EQ(model.editNotice(), std::nullopt);

    // Reads the day back with dayReading straight from the underlying stores, bypassing the model
    // and the observer, to confirm that the ready state is persisted.
    DayReadingRepositories repositories;
    repositories.segments = memory.segments.get();
    repositories.segmentReviews = &reviewStore;
    repositories.rules = &reviewStore;
    repositories.reviewedRecords = &reviewStore;
    repositories.clients = &reviewStore;
    const DayReadingResult reading = awaitTask(dayReading(repositories, {day}, calendar()));
    ASSERT_EQ(reading.readings.size(), 1);
    EXPECT_TRUE(reading.readings[0].isReady);

    // A later edit makes the day not ready; marking it again stores a newer approval.
    select({made.values().first()});
    awaitTask(model.setDescription(QStringLiteral("Later")));
    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::notReady);
    clock->set(at(5 * 3600));
    awaitTask(model.markReadyToBill());
    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::ready);
    EXPECT_EQ(model.approval()->approvedAt, at(5 * 3600));
}

// --- Known faults ---------------------------------------------------------------------------

TEST_F(ReviewModelEditTest, EditsDoNothingWhileTheSelectedDayIsNotTheLoadedOne) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    const LocalDay next = calendar().nextDay(day);

    // The next day's load fails: the rows on screen are still today's.
    model.selectDay(next);
    observed.failing = {QStringLiteral("fetchClients")};
    reload();
    EXPECT_EQ(model.loadedDay(), day);
    EXPECT_FALSE(model.canEdit());
    select({model.subjects().first().id()});
    ASSERT_EQ(model.selectedSubjects().size(), 1);
    awaitTask(model.markReadyToBill());
    awaitTask(model.setDescription(QStringLiteral("Notes")));
    awaitTask(model.assign(catalog.c2, catalog.p4, true));
    EXPECT_TRUE(observed.mutations.isEmpty());
    EXPECT_EQ(awaitTask(reviewStore.approval(next)), std::nullopt);

    // The next day's load is held: still nothing may be edited until it arrives.
    observed.failing.clear();
    // Holding reviewedItems keeps the reload pending. Edits stay refused until the gate opens and
    // the next day finishes loading.
    observed.held = {QStringLiteral("reviewedItems")};
    auto pending = model.reload();
    EXPECT_FALSE(model.canEdit());
    awaitTask(model.markReadyToBill());
    EXPECT_TRUE(observed.mutations.isEmpty());
    observed.gate.open();
    awaitTask(std::move(pending));
    EXPECT_EQ(model.loadedDay(), next);
    EXPECT_TRUE(model.canEdit());
}

TEST_F(ReviewModelEditTest, ASecondEditWhileOneIsSavingDoesNothing) {
    ruleFor(kA, toP1);
    ruleFor(kC, toP1);
    save({work(id(1), kA, 0, 600), work(id(2), kC, 600, 1200)});
    connectStores();
    // Reviewed items first, so the merge of two items would delete them twice if repeated.
    awaitTask(model.markReadyToBill());
    ASSERT_EQ(model.reviewedItems().size(), 2);
    select({model.reviewedItems()[0].id(), model.reviewedItems()[1].id()});
    observed.mutations.clear();

    // The held save keeps the first merge in progress while a second merge and a description are
    // started.
    observed.held = {QStringLiteral("applyReviewedLayerMutation")};
    auto first = model.mergeWithNext();
    EXPECT_TRUE(model.isEditing());
    EXPECT_FALSE(model.canEdit());
    auto second = model.mergeWithNext();
    auto third = model.setDescription(QStringLiteral("Notes"));
    observed.gate.open();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));

    // Only the first merge saved, leaving one stored item, and the editing flag is cleared again
    // once it ends.
    EXPECT_EQ(observed.mutations.size(), 1);
    EXPECT_EQ(storedItems().size(), 1);
    EXPECT_FALSE(model.isEditing());
    EXPECT_TRUE(model.canEdit());
}

TEST_F(ReviewModelEditTest, ARepeatedDescriptionCommitMakesOneItem) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    const QUuid block = subjectAt(0).id();
    select({block});

    // Return commits, then focus loss commits the same text again before the reload.
    observed.held = {QStringLiteral("applyReviewedLayerMutation")};
    auto onReturn = model.setDescription(QStringLiteral("Notes"), QSet<QUuid>{block});
    auto onFocusLoss = model.setDescription(QStringLiteral("Notes "), QSet<QUuid>{block});
    observed.gate.open();
    awaitTask(std::move(onReturn));
    awaitTask(std::move(onFocusLoss));
    // And once more after the reload, for the block that is no longer derived.
    observed.held.clear();
    // This commit runs after the reload, when the block id no longer names a derived block, and it
    // must still add nothing.
    awaitTask(model.setDescription(QStringLiteral("Notes"), QSet<QUuid>{block}));

    EXPECT_EQ(observed.mutations.size(), 1);
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_EQ(storedItems()[0].description(), QStringLiteral("Notes"));
}

} // namespace
