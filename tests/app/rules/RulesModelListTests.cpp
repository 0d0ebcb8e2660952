/*
 * Tests what the rules model shows: rows in precedence order with summaries, loser marks and
 * archived notes, search filtering, application choices, conflicts between rules, the precedence
 * preview over recent work, and the behaviour of a failed or storeless load. Rules are saved
 * straight to the store and read back through load. The preview is checked against the review's
 * attribution engine so that both decide the same way.
 */
#include "RulesModelFixture.h"

#include "review/engine/AttributionEngine.h"

using namespace marrowby;
using namespace marrowby::rulestest;

namespace {

const QString kMail = QStringLiteral("org.example.mail");
const QString kEditor = QStringLiteral("org.example.editor");

// Identifiers of the rows in list order, so the whole order can be compared in one assertion.
QList<QUuid> ids(const QList<RuleRowValue>& rows) {
    QList<QUuid> result;
    for (const RuleRowValue& row : rows)
        result.append(row.id);
    return result;
}

} // namespace

TEST_F(RulesModelTest, FreshModelIsEmptyAndEqualAssignmentsStaySilent) {
    RulesModel fresh(calendar());
    EXPECT_TRUE(fresh.rules().isEmpty());
    EXPECT_FALSE(fresh.draft());
    EXPECT_FALSE(fresh.selectedRuleID());
    EXPECT_FALSE(fresh.problemMessage());
    EXPECT_TRUE(fresh.preview().countsByRule().isEmpty());
    EXPECT_TRUE(fresh.rows().isEmpty());

    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1)});
    load();
    SignalCount rulesSpy(&model, &RulesModel::rulesChanged);
    SignalCount searchSpy(&model, &RulesModel::searchTextChanged);
    SignalCount selectionSpy(&model, &RulesModel::selectedRuleIDChanged);
    SignalCount previewSpy(&model, &RulesModel::previewChanged);
    // Assigning the values the model already holds emits no change signal.
    model.setSearchText(QString());
    model.setSelectedRuleID(std::nullopt);
    test::awaitTask(model.load()); // the same rules again
    EXPECT_EQ(rulesSpy.count(), 0);
    EXPECT_EQ(searchSpy.count(), 0);
    EXPECT_EQ(selectionSpy.count(), 0);
    EXPECT_EQ(previewSpy.count(), 1); // recomputed, so always announced
}

TEST_F(RulesModelTest, RowsInPrecedenceOrderWithSentencesLoserMarksAndArchivedNotes) {
    naming->installed.insert(kMail, QStringLiteral("Mail"));
    cat.projects[1].isArchived = true; // Two
    test::awaitTask(store.saveProject(cat.projects[1]));
    const auto byTitle = rule(id(3), 0, titleMatch(QStringLiteral("Invoice")), cat.c2, cat.p4);
    const auto byApp = rule(id(2), 0, appMatch(kMail), cat.c1, cat.p3); // loses to byTitle
    const auto archived = rule(id(1), 5, appMatch(kEditor), cat.c1, cat.p2, false);
    const auto disabled = rule(id(4), -1, appMatch(kMail), cat.c2, cat.p4, std::nullopt, false);
    const auto orphan =
        rule(id(5), 9, domainMatch(QStringLiteral("example.com")), id(0xDEAD), id(0xBEEF));
    save({byTitle, byApp, archived, disabled, orphan});
    load();

    const auto rows = model.rows();
    // Lowest priority first: -1, then the tie at 0 settled by identifier, then 5 and 9.
    EXPECT_EQ(ids(rows), (QList<QUuid>{id(4), id(2), id(3), id(1), id(5)}));
    EXPECT_EQ(rows[0].summary,
              QStringLiteral("When using Mail \u2192 Client two \u00B7 Four, billable"));
    EXPECT_FALSE(rows[0].isEnabled);
    EXPECT_FALSE(rows[0].isLoser); // disabled rules never lose
    EXPECT_EQ(rows[1].summary,
              QStringLiteral("When using Mail \u2192 Client one \u00B7 Three, non-billable"));
    EXPECT_FALSE(rows[1].isLoser); // ties by identifier text: id(2) stands above id(3)
    EXPECT_TRUE(rows[2].isLoser);
    EXPECT_EQ(rows[3].archivedTargetNote,
              QStringLiteral("Archived target \u2014 attributes nothing"));
    // A rule whose client and project are both missing is summarized as unavailable and also gets
    // the archived note.
    EXPECT_EQ(rows[4].summary, QStringLiteral("When on example.com \u2192 an unavailable "
                                              "client/project, billable"));
    EXPECT_EQ(rows[4].archivedTargetNote,
              QStringLiteral("Archived target \u2014 attributes nothing"));
    EXPECT_FALSE(rows[2].archivedTargetNote);

    // The search is trimmed, ignores case and matches summary text such as the client name.
    model.setSearchText(QStringLiteral("  CLIENT TWO "));
    EXPECT_EQ(ids(model.rows()), (QList<QUuid>{id(4), id(3)}));
    // A search text of only whitespace shows every row.
    model.setSearchText(QStringLiteral("   "));
    EXPECT_EQ(model.rows().size(), 5);

    // The draft heads the list whatever its priority and survives every search.
    ASSERT_TRUE(model.beginNewRuleDraft());
    model.setSearchText(QStringLiteral("no such words"));
    const auto searched = model.rows();
    ASSERT_EQ(searched.size(), 1);
    EXPECT_TRUE(searched[0].isDraft);
    // The new draft has only an empty title row, summarized as "When nothing".
    EXPECT_EQ(searched[0].summary,
              QStringLiteral("When nothing \u2192 Client one \u00B7 One, billable"));
}

TEST_F(RulesModelTest, ApplicationChoicesOfferAnUnrecordedCurrentApplicationFirst) {
    record({work(id(0x51), kMail, 0, 600),
            work(id(0x52), QStringLiteral("org.example.notes"), 600, 900)});
    naming->installed.insert(kEditor, QStringLiteral("Editor"));
    load();
    // Without a current application, the choices are the two recorded applications.
    const auto observed = model.applicationChoices(std::nullopt);
    ASSERT_EQ(observed.size(), 2);
    // A current application that is already recorded is not offered twice.
    EXPECT_EQ(model.applicationChoices(kMail).size(), 2);
    for (const ApplicationChoice& choice : observed) {
        EXPECT_EQ(choice.name, choice.bundleIdentifier + QStringLiteral(" app")); // as recorded
        EXPECT_TRUE(choice.icon.isNull());                                        // not installed
    }
    // An unrecorded current application is put first and named from the installed list.
    const auto withCurrent = model.applicationChoices(kEditor);
    ASSERT_EQ(withCurrent.size(), 3);
    EXPECT_EQ(withCurrent[0].bundleIdentifier, kEditor);
    EXPECT_EQ(withCurrent[0].name, QStringLiteral("Editor"));
    // An application that is neither recorded nor installed is named by its identifier.
    EXPECT_EQ(model.applicationChoices(QStringLiteral("org.never.seen"))[0].name,
              QStringLiteral("org.never.seen"));

    RulesModel empty(calendar());
    EXPECT_TRUE(empty.applicationChoices(std::nullopt).isEmpty());
}

TEST_F(RulesModelTest, ConflictsListTheOtherRulesWithSummaryAndPositions) {
    const auto upper = rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1);
    const auto lower = rule(id(2), 1, titleMatch(QStringLiteral("Invoice")), cat.c2, cat.p4);
    const auto sameTarget = rule(id(3), 2, appMatch(kMail), cat.c1, cat.p1);
    const auto notBillable = rule(id(4), 3, appMatch(kMail), cat.c1, cat.p1, false);
    save({upper, lower, sameTarget, notBillable});
    load();

    // id(3) does not list upper, which has the same client, project and billability; notBillable
    // differs only in billability and is still listed.
    EXPECT_EQ(model.conflictingRules(id(2)),
              (QList<AttributionRule>{upper, sameTarget, notBillable}));
    EXPECT_EQ(model.conflictingRules(id(3)), (QList<AttributionRule>{lower, notBillable}));
    EXPECT_EQ(model.conflictSummary(upper),
              QStringLiteral("Also matched by: When using org.example.mail \u2192 Client one "
                             "\u00B7 One, billable"));
    EXPECT_LT(model.listPosition(id(1)), model.listPosition(id(2))); // the upper rule wins
    // An unknown identifier is placed after the four rules, at position 4.
    EXPECT_EQ(model.listPosition(id(0x99)), 4);
    EXPECT_TRUE(model.conflictingRules(id(0x99)).isEmpty());

    // A rule whose client is gone is summarized by its project alone.
    save({rule(id(5), 4, titleMatch(QStringLiteral("Invoice")), id(0xDEAD), cat.p3)});
    test::awaitTask(model.load());
    // The new rule is the last of id(1)'s conflicts, and without its client the summary ends with
    // the project name alone.
    EXPECT_TRUE(model.conflictSummary(model.conflictingRules(id(1)).last())
                    .endsWith(QStringLiteral("\u2192 Three, non-billable")));

    // Disabling the winner ends the conflict on both sides.
    test::awaitTask(model.setRuleEnabled(false, upper));
    EXPECT_TRUE(model.conflictingRules(id(1)).isEmpty());
    EXPECT_FALSE(model.conflictingRules(id(2)).contains(upper));
}

TEST_F(RulesModelTest, LoadPreviewsTheLastEightDaysOfWorkAndShadowedBlocks) {
    const double day = 86400;
    // Times are seconds from the fixed clock's reference: the segment at seven days and nine hours
    // back still falls in the window, while the one eight days back does not.
    record({work(id(0x51), kMail, -7 * day - 9 * 3600 - 60, -7 * day - 9 * 3600 + 600),
            work(id(0x52), kMail, -8 * day, -8 * day + 600), // before the window
            work(id(0x53), kMail, 0, 600), idle(id(0x54), 600, 900),
            work(id(0x55), kMail, 900, 1200)});
    const auto winner = rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1);
    const auto shadowed = rule(id(2), 1, appMatch(kMail), cat.c2, cat.p4);
    save({winner, shadowed});
    load();

    QList<QUuid> recent;
    for (const ActivitySegment& segment : model.recentSegments())
        recent.append(segment.id);
    // The idle segment 0x54 is left out, as is the one before the window.
    EXPECT_EQ(recent, (QList<QUuid>{id(0x51), id(0x53), id(0x55)}));
    // The first count is blocks the rule applies to and the second is blocks it matches but loses
    // to a higher rule, so winner takes all three and shadowed loses all three.
    EXPECT_EQ(model.preview().countsByRule().value(id(1)), (RulePrecedencePreview::Counts{3, 0}));
    EXPECT_EQ(model.preview().countsByRule().value(id(2)), (RulePrecedencePreview::Counts{0, 3}));

    // The preview decides exactly as the review's own engine does on the same segments.
    const AttributionEngine engine(AttributionEngine::precedenceOrder(model.rules()),
                                   AssignmentDirectory(model.clients(), model.projects()));
    for (const WorkBlock& block : model.preview().matchesByRule().value(id(1)).applied) {
        for (const ActivitySegment& segment : model.recentSegments()) {
            if (block.sourceSegmentIDs().contains(segment.id)) {
                EXPECT_EQ(engine.evaluate(segment).winningRuleID, id(1));
            }
        }
    }

    // A draft with a usable condition is previewed as the top rule under its own identifier.
    ASSERT_TRUE(model.beginNewRuleDraft());
    const QUuid draftID = model.draft()->id;
    EXPECT_FALSE(model.preview().countsByRule().contains(draftID)); // no condition yet
    model.updateDraftConditions(
        {RuleConditionRow{RuleConditionRow::Dimension::application, kMail}});
    // The draft ranks above id(1) with the same condition, so it takes the three blocks and id(1)
    // loses them.
    EXPECT_EQ(model.preview().countsByRule().value(draftID), (RulePrecedencePreview::Counts{3, 0}));
    EXPECT_EQ(model.preview().countsByRule().value(id(1)), (RulePrecedencePreview::Counts{0, 3}));
}

TEST_F(RulesModelTest, FailedLoadKeepsWhatCameBeforeAndNamesTheError) {
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1)});
    load();
    ASSERT_TRUE(model.beginNewRuleDraft());
    save({rule(id(2), 1, appMatch(kEditor), cat.c1, cat.p1)});
    // Corrupts a client's identifier so that reading clients fails after the rules have been read.
    raw.execute(QStringLiteral(
        "UPDATE ClientEntity SET id = 'not an identifier' WHERE name = 'Client two'"));

    test::awaitTask(model.load());
    EXPECT_EQ(model.rules().size(), 2); // read before the failure
    // The clients from the last good load are kept.
    EXPECT_EQ(model.clients(), cat.clients);
    ASSERT_TRUE(model.problemMessage());
    EXPECT_TRUE(model.problemMessage()->startsWith(
        QStringLiteral("A stored activity record could not be read (field: ")));
    EXPECT_EQ(model.selectedRuleID(), model.draft()->id); // untouched by a load
    // An exception other than a failure to read a record gets the generic message.
    EXPECT_EQ(RulesModel::reportLoadFailure(std::make_exception_ptr(std::runtime_error("x"))),
              QStringLiteral("Rules could not be read from the local store."));
}

TEST_F(RulesModelTest, WithoutStoresTheListIsEmptyAndNothingIsReported) {
    RulesModel bare(calendar());
    test::awaitTask(bare.loadObservedApplications());
    test::awaitTask(bare.load());
    EXPECT_TRUE(bare.rules().isEmpty());
    EXPECT_FALSE(bare.problemMessage());
    // With no store there is no default target, so no draft can be started.
    EXPECT_FALSE(bare.defaultRuleTarget());
    EXPECT_FALSE(bare.beginNewRuleDraft());
}
