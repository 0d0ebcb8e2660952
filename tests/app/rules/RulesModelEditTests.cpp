/*
 * Tests the rules model's editing paths against the in-memory store: the new-rule draft and its
 * commit, moves, deletes, duplicates and saves. A draft lives only in the model, heads the list
 * with a priority one below the top rule, and reaches the store only through commitDraft, which
 * renumbers every stored rule densely from zero. Moves address rows as shown, so their indices
 * count the draft row when there is one. Failures injected through raw table access show that a
 * refused write leaves the stored priorities and the draft untouched, and leaves a problem message
 * that is still there after the reload that follows the write.
 */
#include "RulesModelFixture.h"

#include <limits>

using namespace marrowby;
using namespace marrowby::rulestest;
using Dimension = RuleConditionRow::Dimension;

namespace {

const QString kMail = QStringLiteral("org.example.mail");

// Builds the expected (identifier, priority) pairs in list order, the form storedOrder returns.
QList<std::pair<QUuid, int>> order(std::initializer_list<std::pair<QUuid, int>> entries) {
    return QList<std::pair<QUuid, int>>(entries);
}

} // namespace

TEST_F(RulesModelTest, NewRuleDraftStartsAboveEveryRuleAndCommitsToTheTop) {
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1),
          rule(id(2), 1, appMatch(QStringLiteral("b")), cat.c1, cat.p1),
          rule(id(3), 2, appMatch(QStringLiteral("c")), cat.c1, cat.p1)});
    load();
    ASSERT_TRUE(model.beginNewRuleDraft());
    const RuleDraft draft = *model.draft();
    // One below the top stored priority of 0.
    EXPECT_EQ(draft.priority, -1);
    // A new draft starts with a single empty window title row.
    EXPECT_EQ(draft.conditions,
              (QList<RuleConditionRow>{RuleConditionRow{Dimension::windowTitle, QString()}}));
    EXPECT_EQ(draft.clientID, cat.c1); // first client by name with an active project
    EXPECT_EQ(draft.projectID, cat.p1);
    EXPECT_FALSE(draft.billableOverride);
    EXPECT_TRUE(draft.isEnabled);
    EXPECT_EQ(draft.origin, RuleDraft::Origin::newRule());
    EXPECT_EQ(model.selectedRuleID(), draft.id);
    // An empty title gives no usable criterion, so the draft cannot be committed yet.
    EXPECT_FALSE(model.canCommitDraft());

    // A second New Rule reselects the same draft.
    model.setSelectedRuleID(id(2));
    ASSERT_TRUE(model.beginNewRuleDraft());
    EXPECT_EQ(model.draft(), draft);
    EXPECT_EQ(model.selectedRuleID(), draft.id);

    // Rows arrive in any order and are kept in dimension order.
    model.updateDraftConditions({RuleConditionRow{Dimension::domain, QStringLiteral("x.org")},
                                 RuleConditionRow{Dimension::application, kMail}});
    // The domain row was passed first, but the application row ends up first.
    EXPECT_EQ(model.draft()->conditions[0].dimension, Dimension::application);
    ASSERT_TRUE(model.canCommitDraft());
    test::awaitTask(model.commitDraft());
    EXPECT_FALSE(model.draft());
    EXPECT_EQ(model.selectedRuleID(), draft.id);
    // The commit puts the draft at priority 0 and shifts the three stored rules down to 1, 2 and
    // 3.
    EXPECT_EQ(storedOrder(), order({{draft.id, 0}, {id(1), 1}, {id(2), 2}, {id(3), 3}}));
    EXPECT_EQ(model.rules().size(), 4);
}

TEST_F(RulesModelTest, DraftPrioritySaturatesAtTheSmallestInteger) {
    save({rule(id(1), std::numeric_limits<int>::min(), appMatch(kMail), cat.c1, cat.p1)});
    load();
    // With the top rule at the smallest int, one below it would overflow, so the draft priority
    // stays at the minimum; with a top rule of 40 it is 39.
    EXPECT_EQ(model.topDraftPriority(), std::numeric_limits<int>::min());
    save({rule(id(1), 40, appMatch(kMail), cat.c1, cat.p1)});
    test::awaitTask(model.load());
    EXPECT_EQ(model.topDraftPriority(), 39);
}

TEST_F(RulesModelTest, DraftWithABadDomainCannotBeCommitted) {
    load();
    ASSERT_TRUE(model.beginNewRuleDraft());
    model.updateDraftConditions(
        {RuleConditionRow{Dimension::application, kMail},
         RuleConditionRow{Dimension::domain, QStringLiteral("https://example.com")}});
    // The domain has a scheme, so the conditions give no match and the commit is refused, even
    // though the application row alone would be usable.
    EXPECT_FALSE(model.canCommitDraft());
    // Committing anyway writes nothing and keeps the draft.
    test::awaitTask(model.commitDraft());
    EXPECT_TRUE(model.draft());
    EXPECT_TRUE(storedOrder().isEmpty());
}

TEST_F(RulesModelTest, FailedCommitKeepsTheDraftSelectedAndReportsAfterTheReload) {
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1)});
    load();
    ASSERT_TRUE(model.beginNewRuleDraft());
    model.updateDraftConditions({RuleConditionRow{Dimension::windowTitle, QStringLiteral("Q3")}});
    const RuleDraft draft = *model.draft();
    // Refuses writes to the rule table so that the commit fails.
    raw.refuseWrites(QStringLiteral("AttributionRuleEntity"));

    test::awaitTask(model.commitDraft());
    // The draft and its selection survive the failed commit unchanged, so the commit can be tried
    // again.
    EXPECT_EQ(model.draft(), draft);
    EXPECT_EQ(model.selectedRuleID(), draft.id);
    ASSERT_TRUE(model.problemMessage());
    EXPECT_EQ(storedOrder(), order({{id(1), 0}}));

    raw.allowWrites(QStringLiteral("AttributionRuleEntity"));
    // The retry succeeds and clears the problem message.
    test::awaitTask(model.commitDraft());
    EXPECT_FALSE(model.draft());
    EXPECT_FALSE(model.problemMessage());
    EXPECT_EQ(storedOrder(), order({{draft.id, 0}, {id(1), 1}}));
}

TEST_F(RulesModelTest, DraftTargetsAndProposals) {
    cat.projects[1].isArchived = true; // Two of client one
    test::awaitTask(store.saveProject(cat.projects[1]));
    load();
    // An archived project that still belongs to its client is kept.
    EXPECT_EQ(model.draftTarget(cat.c1, cat.p2), (RulesModel::Target{cat.c1, cat.p2}));
    // A project of another client gives way to the client's first active project by name.
    EXPECT_EQ(model.draftTarget(cat.c1, cat.p4), (RulesModel::Target{cat.c1, cat.p1}));
    // An unknown client gives no target at all.
    EXPECT_FALSE(model.draftTarget(id(0xDEAD), cat.p1));

    const RuleProposal proposal{QUuid::createUuid(),
                                *RuleMatch::make(kMail, std::nullopt, QStringLiteral("Budget")),
                                cat.c1,
                                cat.p2,
                                false,
                                4};
    // With no draft present, the proposal opens one under a fresh identifier, carrying over the
    // proposal's conditions, target and billable choice, and its last number as the correction
    // origin.
    model.takeProposal(proposal);
    ASSERT_TRUE(model.draft());
    const RuleDraft draft = *model.draft();
    EXPECT_NE(draft.id, proposal.id);
    EXPECT_EQ(draft.conditions, RuleConditionRow::rows(proposal.match));
    EXPECT_EQ(draft.projectID, cat.p2);
    EXPECT_EQ(draft.billableOverride, false);
    EXPECT_EQ(draft.origin, RuleDraft::Origin::correction(4));
    // The draft targets the archived project p2, so its row, first in the list, carries the
    // archived note.
    EXPECT_EQ(model.rows()[0].archivedTargetNote,
              QStringLiteral("Archived target \u2014 attributes nothing"));

    // With a draft present a proposal only reselects it.
    model.setSelectedRuleID(std::nullopt);
    model.takeProposal(
        RuleProposal{QUuid::createUuid(), appMatch(kMail), cat.c2, cat.p4, std::nullopt, 1});
    EXPECT_EQ(model.draft(), draft);
    EXPECT_EQ(model.selectedRuleID(), draft.id);
}

TEST_F(RulesModelTest, DraftEditsSelectionAndExitConfirmation) {
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1)});
    load();
    ASSERT_TRUE(model.beginNewRuleDraft());
    const QUuid draftID = model.draft()->id;
    // The outer optional says whether to change billability, and the inner false sets the rule
    // non-billable.
    model.updateDraftTarget(cat.c2, cat.p4, std::optional<std::optional<bool>>(false));
    EXPECT_EQ(model.draft()->billableOverride, false);
    // A nullopt client and project leave the target as it was, while an engaged outer optional
    // holding an empty inner one clears the billable override.
    model.updateDraftTarget(std::nullopt, std::nullopt,
                            std::optional<std::optional<bool>>(std::optional<bool>()));
    EXPECT_FALSE(model.draft()->billableOverride);
    EXPECT_EQ(model.draft()->clientID, cat.c2);

    // Leaving the selected draft, for another rule or for no selection, asks for confirmation;
    // reselecting the draft itself does not.
    EXPECT_TRUE(model.needsDraftExitConfirmation(id(1)));
    EXPECT_TRUE(model.needsDraftExitConfirmation(std::nullopt));
    EXPECT_FALSE(model.needsDraftExitConfirmation(draftID));
    model.setSelectedRuleID(id(1));
    // Once the draft is no longer selected, clearing the selection leaves nothing to confirm.
    EXPECT_FALSE(model.needsDraftExitConfirmation(std::nullopt));

    // Switching the draft off touches only the draft.
    test::awaitTask(model.setRuleEnabled(
        false, AttributionRule{draftID, true, 0, appMatch(kMail), cat.c1, cat.p1, std::nullopt}));
    EXPECT_FALSE(model.draft()->isEnabled);
    EXPECT_EQ(model.rules().size(), 1);

    model.cancelDraft(); // not selected: the selection stays
    EXPECT_FALSE(model.draft());
    EXPECT_EQ(model.selectedRuleID(), id(1));
}

TEST_F(RulesModelTest, MovesMapPastTheDraftRowAndRewriteEveryPriority) {
    save({rule(id(1), 5, appMatch(QStringLiteral("a")), cat.c1, cat.p1),
          rule(id(2), 5, appMatch(QStringLiteral("b")), cat.c1, cat.p1),
          rule(id(3), 9, appMatch(QStringLiteral("c")), cat.c1, cat.p1)});
    load();
    // Rows are 0 to 2, and destination 3 means after the last row. All priorities are rewritten as
    // 0, 1, 2, even though the stored ones were 5, 5 and 9.
    test::awaitTask(model.moveRules({0}, 3)); // first below the third
    EXPECT_EQ(storedOrder(), order({{id(2), 0}, {id(3), 1}, {id(1), 2}}));

    ASSERT_TRUE(model.beginNewRuleDraft());
    // The draft is now row 0, so id(1), the last stored rule in row 3, moved to destination 1
    // lands first among the stored rules.
    test::awaitTask(model.moveRules({3}, 1)); // with the draft row the same gesture is one lower
    EXPECT_EQ(storedOrder(), order({{id(1), 0}, {id(2), 1}, {id(3), 2}}));
    test::awaitTask(model.moveRules({0}, 3)); // only the draft row: nothing is written
    EXPECT_EQ(storedOrder(), order({{id(1), 0}, {id(2), 1}, {id(3), 2}}));
    // Dropping at index 0, above the draft, makes the moved rule the first stored rule.
    test::awaitTask(model.moveRules({2}, 0)); // onto the draft row: first stored rule
    EXPECT_EQ(storedOrder(), order({{id(2), 0}, {id(1), 1}, {id(3), 2}}));
}

TEST_F(RulesModelTest, MoveUpAndDownStepOnePlaceWithinTheStoredRules) {
    using Direction = RulesModel::MoveDirection;
    save({rule(id(1), 0, appMatch(QStringLiteral("a")), cat.c1, cat.p1),
          rule(id(2), 4, appMatch(QStringLiteral("b")), cat.c1, cat.p1),
          rule(id(3), 4, appMatch(QStringLiteral("c")), cat.c1, cat.p1)});
    load();
    struct Case {
        int rule;
        Direction direction;
        bool canMove;
        QList<std::pair<QUuid, int>> after;
    };
    // The cases run in turn on the same store, so each starts from the order the previous one
    // left.
    const Case cases[] = {
        {1, Direction::up, false, order({{id(1), 0}, {id(2), 4}, {id(3), 4}})},   // already first
        {3, Direction::down, false, order({{id(1), 0}, {id(2), 4}, {id(3), 4}})}, // already last
        {2, Direction::down, true, order({{id(1), 0}, {id(3), 1}, {id(2), 2}})},
        {2, Direction::up, true, order({{id(1), 0}, {id(2), 1}, {id(3), 2}})},
        {2, Direction::up, true, order({{id(2), 0}, {id(1), 1}, {id(3), 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(model.canMoveRule(id(c.rule), c.direction), c.canMove);
        test::awaitTask(model.moveRule(id(c.rule), c.direction));
        EXPECT_EQ(storedOrder(), c.after);
    }

    // Two presses before either has written move the rule two places.
    auto first = model.moveRule(id(2), Direction::down);
    test::awaitTask(model.moveRule(id(2), Direction::down));
    EXPECT_EQ(storedOrder(), order({{id(1), 0}, {id(3), 1}, {id(2), 2}}));
    Q_UNUSED(first);

    // Neither the draft nor a filtered list moves.
    ASSERT_TRUE(model.beginNewRuleDraft());
    EXPECT_FALSE(model.canMoveRule(model.draft()->id, Direction::down));
    EXPECT_TRUE(model.canMoveRule(id(3), Direction::up)); // the draft's row is not a place
    model.setSearchText(QStringLiteral("a"));
    // A search text filters the list, and moving is then refused.
    EXPECT_FALSE(model.canMoveRule(id(3), Direction::up));
}

TEST_F(RulesModelTest, FailedReorderChangesNoPriorityAndStaysReported) {
    save({rule(id(1), 0, appMatch(QStringLiteral("a")), cat.c1, cat.p1),
          rule(id(2), 1, appMatch(QStringLiteral("b")), cat.c1, cat.p1),
          rule(id(3), 2, appMatch(QStringLiteral("c")), cat.c1, cat.p1)});
    load();
    // The last of the three updates fails; the two before it must not survive.
    raw.execute(QStringLiteral(
        "CREATE TRIGGER refuse_last BEFORE UPDATE ON AttributionRuleEntity WHEN NEW.priority = 2 "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    test::awaitTask(model.moveRules({2}, 0));
    // All three writes are undone together, so the stored order is the one from before the move.
    EXPECT_EQ(storedOrder(), order({{id(1), 0}, {id(2), 1}, {id(3), 2}}));
    ASSERT_TRUE(model.problemMessage()); // shown after the reload that ended the move
    EXPECT_EQ(model.rules().size(), 3);
}

TEST_F(RulesModelTest, DeleteAndDuplicateKeepPrioritiesDense) {
    save({rule(id(1), 3, appMatch(QStringLiteral("a")), cat.c1, cat.p1),
          rule(id(2), 3, appMatch(QStringLiteral("b")), cat.c1, cat.p1),
          rule(id(3), 8, appMatch(QStringLiteral("c")), cat.c1, cat.p1)});
    load();
    model.setSelectedRuleID(id(2));
    // Deleting renumbers what remains, 3 and 8 becoming 0 and 1, and clears the selection because
    // it pointed at the deleted rule.
    test::awaitTask(model.deleteRule(id(2)));
    EXPECT_EQ(storedOrder(), order({{id(1), 0}, {id(3), 1}}));
    EXPECT_FALSE(model.selectedRuleID());

    // The copy of the last rule goes directly below it at priority 2, under a new identifier, and
    // becomes the selection.
    test::awaitTask(model.duplicateRule(model.rules().last()));
    const auto stored = storedOrder();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[1], std::make_pair(id(3), 1));
    EXPECT_EQ(stored[2].second, 2);
    EXPECT_EQ(model.selectedRuleID(), stored[2].first);

    // Duplicating a rule that is not stored adds nothing.
    test::awaitTask(model.duplicateRule(rule(id(0x99), 0, appMatch(kMail), cat.c1, cat.p1)));
    EXPECT_EQ(storedOrder().size(), 3);

    test::awaitTask(model.deleteRule(id(1)));
    test::awaitTask(model.deleteRule(id(3)));
    test::awaitTask(model.deleteRule(stored[2].first));
    EXPECT_TRUE(model.rules().isEmpty());
}

TEST_F(RulesModelTest, WritesStartedTogetherRunInTurnAndNeverUndoEachOther) {
    const auto first = rule(id(1), 0, appMatch(QStringLiteral("a")), cat.c1, cat.p1);
    const auto second = rule(id(2), 1, appMatch(QStringLiteral("b")), cat.c1, cat.p1);
    save({first, second});
    load();

    // A toggle, an edit made from the rule as shown before the toggle, and a reorder, all
    // started before any of them has written.
    auto toggle = model.setRuleEnabled(false, first);
    auto edit = model.editRule(id(1), [](AttributionRule& rule) { rule.billableOverride = false; });
    auto move = model.moveRules({1}, 0);
    // A delete, then an edit of the deleted rule from the list as it was shown.
    auto remove = model.deleteRule(id(2));
    // Saving the rule as it was shown before the delete must not bring it back.
    auto stale = model.saveRule(second);
    // Awaiting only the last write is enough here because the writes run in the order they were
    // started.
    test::awaitTask(std::move(stale));

    const auto stored = test::awaitTask(store.fetchAttributionRules());
    ASSERT_EQ(stored.size(), 1); // the deleted rule did not come back
    EXPECT_FALSE(stored[0].isEnabled);
    EXPECT_EQ(stored[0].billableOverride, false);
    // The reorder put id(2) first, but once id(2) is deleted the rule that remains is renumbered
    // to 0.
    EXPECT_EQ(stored[0].priority, 0);
    // After the writes the model's list matches what the store holds.
    EXPECT_EQ(model.rules(), stored);
    Q_UNUSED(toggle);
    Q_UNUSED(edit);
    Q_UNUSED(move);
    Q_UNUSED(remove);
}

TEST_F(RulesModelTest, FailedSaveKeepsTheRuleAndReportsIt) {
    const auto first = rule(id(1), 0, appMatch(QStringLiteral("a")), cat.c1, cat.p1);
    save({first});
    load();
    // Only updates are refused, so the existing rule cannot be changed.
    raw.refuseWrites(QStringLiteral("AttributionRuleEntity"), QStringLiteral("UPDATE"));
    test::awaitTask(model.setRuleEnabled(false, first));
    // The model keeps showing the stored state, with the rule still enabled.
    EXPECT_TRUE(model.rules().first().isEnabled);
    ASSERT_TRUE(model.problemMessage());
    raw.allowWrites(QStringLiteral("AttributionRuleEntity"), QStringLiteral("UPDATE"));
    test::awaitTask(model.load());
    // A successful load clears the earlier problem.
    EXPECT_FALSE(model.problemMessage());
}
