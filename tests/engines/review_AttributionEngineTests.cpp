/*
 * Tests how review rules are ordered, matched and applied to activity segments. Rules are first
 * sorted by AttributionEngine::precedenceOrder or ExclusionEngine::precedenceOrder. The sorted
 * list is handed to an engine, whose evaluate or excludes is then asked about one segment. The
 * matching helpers (matches, PreparedRuleMatch and the folding functions) are also checked on
 * their own. ReviewTestData supplies rules, segments and a catalog of clients and projects, whose
 * archived flags some tests change before building an engine.
 */
#include "ReviewTestData.h"
#include "review/engine/AttributionEngine.h"
#include "review/engine/ExclusionEngine.h"
#include "review/engine/RuleMatching.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

// Ids are kept in list order, so comparing them checks order as well as membership.
QList<QUuid> idsOf(const QList<AttributionRule>& rules) {
    QList<QUuid> ids;
    for (const AttributionRule& r : rules)
        ids << r.id;
    return ids;
}

// A one-minute editor segment with only its focused context replaced, for title matching.
ActivitySegment titled(FocusedContext context) {
    ActivitySegment s = work(id(1), QStringLiteral("org.example.Editor"), 0, 60);
    s.context = std::move(context);
    return s;
}

} // namespace

// Disabled rules are dropped even when their priority would put them first; the rest sort by
// ascending priority, so -5 comes before 0 and 1.
TEST(RulePrecedence, SmallerPriorityFirstDisabledDroppedNegativeBeforeZero) {
    const RuleMatch m = appMatch(QStringLiteral("x"));
    const QList<AttributionRule> rules{
        rule(id(1), 1, m, {}, {}),
        rule(id(2), 0, m, {}, {}),
        rule(id(3), -5, m, {}, {}),
        rule(id(4), -100, m, {}, {}, std::nullopt, /*enabled*/ false),
    };
    EXPECT_EQ(idsOf(AttributionEngine::precedenceOrder(rules)),
              (QList<QUuid>{id(3), id(2), id(1)}));
}

TEST(RulePrecedence, EqualPrioritiesOrderedByIdentifierText) {
    // QUuid's own order compares data1 as a number and would agree here; 0A... vs B1... is
    // the case where text order matters, and equal identifiers keep their input order.
    const QUuid b1 = QUuid::fromString(QStringLiteral("B1000000-0000-4000-8000-000000000000"));
    const QUuid a0 = QUuid::fromString(QStringLiteral("0A000000-0000-4000-8000-000000000000"));
    const QUuid lower = QUuid::fromString(QStringLiteral("0a000000-0000-4000-8000-000000000001"));
    const RuleMatch m = appMatch(QStringLiteral("x"));
    // Client ids tell apart the two rules that share a0, since their rule ids cannot.
    AttributionRule first = rule(b1, 3, m, id(10), {});
    AttributionRule twinA = rule(a0, 3, m, id(11), {});
    AttributionRule twinB = rule(a0, 3, m, id(12), {});
    AttributionRule third = rule(lower, 3, m, {}, {});
    // Input order puts twinA before twinB, and the expectations need that kept, so equal keys must
    // keep their input order.
    const auto ordered = AttributionEngine::precedenceOrder({first, twinA, third, twinB});
    ASSERT_EQ(ordered.size(), 4);
    // Both a0 rules come first (client 11 before 12), then lower, which differs from a0 only in
    // letter case and its final digit, then B1.
    EXPECT_EQ(ordered[0].clientID, id(11));
    EXPECT_EQ(ordered[1].clientID, id(12));
    EXPECT_EQ(ordered[2].id, lower);
    EXPECT_EQ(ordered[3].id, b1);

    // Exclusions order the same way: priority -1 leads whatever its id, then 0A... before B1... at
    // equal priority 0.
    const QList<ExclusionRule> exclusions{exclusion(b1, m, 0), exclusion(a0, m, 0),
                                          exclusion(id(9), m, -1)};
    const auto excluded = ExclusionEngine::precedenceOrder(exclusions);
    ASSERT_EQ(excluded.size(), 3);
    EXPECT_EQ(excluded[0].id, id(9));
    EXPECT_EQ(excluded[1].id, a0);
    EXPECT_EQ(excluded[2].id, b1);
}

// One row of the criteria table; name labels a failed expectation.
struct MatchCase {
    const char* name;
    RuleMatch match;
    ActivitySegment segment;
    bool holds;
};

// Domain rules hold on the same host or on a host ending in a dot plus the rule's domain, never on
// a bare suffix or on a parent. Title rules fold case and marks on both sides but keep full-width
// letters distinct. Bundle identifiers compare exactly, except for canonically equivalent forms.
TEST(RuleMatching, CriteriaTable) {
    const QString editor = QStringLiteral("org.example.Editor");
    auto onHost = [&](const char* host) {
        return work(id(1), editor, 0, 60, {}, QString::fromLatin1(host));
    };
    // An idle segment relabelled as work, giving a work segment with no application.
    ActivitySegment noApp = idle(id(2), 0, 60);
    noApp.kind = ActivityKind::work;
    const std::vector<MatchCase> cases{
        {"domain equal", domainMatch(QStringLiteral("b.c")), onHost("b.c"), true},
        {"subdomain", domainMatch(QStringLiteral("b.c")), onHost("m.b.c"), true},
        {"deep subdomain", domainMatch(QStringLiteral("b.c")), onHost("x.a.b.c"), true},
        {"suffix without dot", domainMatch(QStringLiteral("b.c")), onHost("mb.c"), false},
        {"parent of rule host", domainMatch(QStringLiteral("m.b.c")), onHost("b.c"), false},
        {"rule mb.c on b.c", domainMatch(QStringLiteral("mb.c")), onHost("b.c"), false},
        {"rule c on bc", domainMatch(QStringLiteral("c")), onHost("bc"), false},
        {"no domain", domainMatch(QStringLiteral("b.c")), work(id(1), editor, 0, 60), false},
        {"title any case", titleMatch(QStringLiteral("budget")),
         titled(FocusedContext::windowTitle(QStringLiteral("Q3 BUDGET report"))), true},
        {"document title", titleMatch(QStringLiteral("budget")),
         titled(FocusedContext::documentTitle(QStringLiteral("Budget review"))), true},
        {"diacritics in title", titleMatch(QStringLiteral("ecole")),
         titled(FocusedContext::windowTitle(QStringLiteral("École"))), true},
        {"diacritics both ways", titleMatch(QStringLiteral("résumé")),
         titled(FocusedContext::windowTitle(QStringLiteral("Resume notes"))), true},
        {"resume in Résumé notes", titleMatch(QStringLiteral("resume")),
         titled(FocusedContext::windowTitle(QStringLiteral("Résumé notes"))), true},
        {"decomposed title", titleMatch(QStringLiteral("resume")),
         titled(FocusedContext::windowTitle(QStringLiteral("Re\u0301sume\u0301"))), true},
        {"full-width stays different", titleMatch(QStringLiteral("abc")),
         titled(FocusedContext::windowTitle(QStringLiteral("\uFF41\uFF42\uFF43"))), false},
        {"no context", titleMatch(QStringLiteral("budget")), titled(FocusedContext::none()), false},
        {"bundle exact", appMatch(editor), work(id(1), editor, 0, 60), true},
        {"bundle case differs", appMatch(editor),
         work(id(1), QStringLiteral("org.example.editor"), 0, 60), false},
        {"bundle canonical twin", appMatch(QStringLiteral("org.caf\u00e9")),
         work(id(1), QStringLiteral("org.cafe\u0301"), 0, 60), true},
        {"no application", appMatch(editor), noApp, false},
        {"both app and domain hold",
         *RuleMatch::make(editor, BrowserDomain::fromHost(QStringLiteral("b.c")), std::nullopt),
         onHost("m.b.c"), true},
        {"app holds, domain fails",
         *RuleMatch::make(editor, BrowserDomain::fromHost(QStringLiteral("b.c")), std::nullopt),
         onHost("mb.c"), false},
    };
    // Each row is checked through both the one-off matches() and a PreparedRuleMatch, which must
    // agree.
    for (const MatchCase& c : cases) {
        EXPECT_EQ(matches(c.match, c.segment), c.holds) << c.name;
        EXPECT_EQ(PreparedRuleMatch(c.match).matches(c.segment), c.holds) << c.name;
    }
}

// Folding lowercases and strips combining marks but keeps compatibility characters, so full-width
// Ａ folds to full-width ａ rather than to a. An empty needle never matches.
TEST(RuleMatching, FoldingDropsMarksAndCaseButKeepsCompatibilityForms) {
    EXPECT_EQ(foldedForMatching(QStringLiteral("Résumé NOTES")), QStringLiteral("resume notes"));
    EXPECT_EQ(foldedForMatching(QStringLiteral("\uFF21")), QStringLiteral("\uFF41")); // Ａ → ａ
    EXPECT_NE(foldedForMatching(QStringLiteral("\uFF41")), QStringLiteral("a"));
    EXPECT_FALSE(foldedTextContains(QStringLiteral("anything"), QString()));
}

class AttributionEvaluationTest : public ::testing::Test {
protected:
    Catalog cat;
    const QString editor = QStringLiteral("org.example.Editor");
    ActivitySegment segment = work(id(1), editor, 0, 60, QStringLiteral("Plan"));

    // engineOf sorts the rules itself and builds the directory from cat when called, so any change
    // to cat must come before this call.
    AttributionEngine engineOf(QList<AttributionRule> rules) const {
        return AttributionEngine(AttributionEngine::precedenceOrder(rules),
                                 AssignmentDirectory(cat.clients, cat.projects));
    }
};

// The rules are given out of order. After sorting, rule 1 wins at priority 0. Rule 3 supports it
// because it names the same client and project, even though it matched on title. Rule 2 names
// another project and conflicts, and the rule for another app takes no part.
TEST_F(AttributionEvaluationTest, WinnerSupportersAndConflictsInPrecedenceOrder) {
    const auto a = rule(id(1), 0, appMatch(editor), cat.c1, cat.p1);
    const auto b = rule(id(2), 1, appMatch(editor), cat.c1, cat.p2);
    const auto c = rule(id(3), 2, titleMatch(QStringLiteral("plan")), cat.c1, cat.p1);
    const auto unrelated = rule(id(4), 3, appMatch(QStringLiteral("other")), cat.c2, cat.p4);
    const AttributionEvaluation evaluation = engineOf({c, unrelated, b, a}).evaluate(segment);
    EXPECT_EQ(evaluation.assignment, (AttributionAssignment{cat.c1, cat.p1, true}));
    EXPECT_EQ(evaluation.winningRuleID, id(1));
    EXPECT_EQ(evaluation.supportingRuleIDs, (QList<QUuid>{id(1), id(3)}));
    EXPECT_EQ(evaluation.conflictingRuleIDs, (QList<QUuid>{id(2)}));
}

// A rule with the same client and project but billable false conflicts with a billable winner,
// while an explicit true supports it. Alone, rule 2 yields billable false, and rule 5, given no
// flag, yields a non-billable assignment for p3.
TEST_F(AttributionEvaluationTest, BillableOverrideTheOtherWayConflicts) {
    const auto winner = rule(id(1), 0, appMatch(editor), cat.c1, cat.p1);
    const auto notBillable = rule(id(2), 1, appMatch(editor), cat.c1, cat.p1, false);
    const auto sameFlag = rule(id(3), 2, appMatch(editor), cat.c1, cat.p1, true);
    const auto evaluation = engineOf({winner, notBillable, sameFlag}).evaluate(segment);
    EXPECT_EQ(evaluation.supportingRuleIDs, (QList<QUuid>{id(1), id(3)}));
    EXPECT_EQ(evaluation.conflictingRuleIDs, (QList<QUuid>{id(2)}));

    const auto overridden = engineOf({notBillable}).evaluate(segment);
    EXPECT_EQ(overridden.assignment, (AttributionAssignment{cat.c1, cat.p1, false}));
    const auto byDefault = engineOf({rule(id(5), 0, appMatch(editor), cat.c1, cat.p3)});
    EXPECT_EQ(byDefault.evaluate(segment).assignment,
              (AttributionAssignment{cat.c1, cat.p3, false}));
}

// Rules whose project is archived, belongs to another client or is unknown are skipped entirely,
// so rule 4 wins and rule 5 conflicts. resolveAssignment returns nothing for the skipped ones.
// Once client two is archived, rule 5 alone leaves the segment unattributed.
TEST_F(AttributionEvaluationTest, TargetsThatCannotReceiveWorkTakeNoPart) {
    cat.projects[0].isArchived = true; // P1
    const auto archived = rule(id(1), 0, appMatch(editor), cat.c1, cat.p1);
    const auto otherClient = rule(id(2), 1, appMatch(editor), cat.c1, cat.p4);
    const auto missing = rule(id(3), 2, appMatch(editor), cat.c1, id(0xFFF));
    const auto live = rule(id(4), 3, appMatch(editor), cat.c1, cat.p2);
    const auto loser = rule(id(5), 4, appMatch(editor), cat.c2, cat.p4);
    const AttributionEngine engine = engineOf({archived, otherClient, missing, live, loser});
    const auto evaluation = engine.evaluate(segment);
    EXPECT_EQ(evaluation.winningRuleID, id(4));
    EXPECT_EQ(evaluation.supportingRuleIDs, (QList<QUuid>{id(4)}));
    EXPECT_EQ(evaluation.conflictingRuleIDs, (QList<QUuid>{id(5)}));
    EXPECT_EQ(engine.resolveAssignment(archived), std::nullopt);
    EXPECT_EQ(engine.resolveAssignment(otherClient), std::nullopt);
    EXPECT_EQ(engine.resolveAssignment(live), (AttributionAssignment{cat.c1, cat.p2, true}));

    cat.clients[1].isArchived = true;
    EXPECT_EQ(engineOf({loser}).evaluate(segment), AttributionEvaluation::unattributed());
}

// An empty rule list and a list with no matching rule give the same unattributed evaluation.
TEST_F(AttributionEvaluationTest, NoRulesOrNoMatchIsUnattributed) {
    EXPECT_EQ(engineOf({}).evaluate(segment), AttributionEvaluation::unattributed());
    const auto elsewhere = rule(id(1), 0, appMatch(QStringLiteral("other")), cat.c1, cat.p1);
    EXPECT_EQ(engineOf({elsewhere}).evaluate(segment), AttributionEvaluation::unattributed());
}

// An application rule excludes the chat app whatever its title or host, and a title rule excludes
// any app whose title contains its text in any case. A default engine and a disabled rule exclude
// nothing.
TEST(ExclusionEngine, ApplicationRuleExcludesWhateverTheContext) {
    const QString chat = QStringLiteral("org.example.Chat");
    const ExclusionEngine engine(
        ExclusionEngine::precedenceOrder({exclusion(id(1), appMatch(chat)),
                                          exclusion(id(2), titleMatch(QStringLiteral("secret")))}));
    EXPECT_TRUE(engine.excludes(
        work(id(1), chat, 0, 10, QStringLiteral("Anything"), QStringLiteral("x.org"))));
    EXPECT_TRUE(engine.excludes(work(id(1), chat, 0, 10)));
    EXPECT_TRUE(
        engine.excludes(work(id(1), QStringLiteral("ed"), 0, 10, QStringLiteral("Top SECRET"))));
    EXPECT_FALSE(engine.excludes(work(id(1), QStringLiteral("ed"), 0, 10, QStringLiteral("Plan"))));
    EXPECT_FALSE(ExclusionEngine().excludes(work(id(1), chat, 0, 10)));

    ExclusionRule disabled = exclusion(id(3), appMatch(chat));
    disabled.isEnabled = false;
    EXPECT_FALSE(ExclusionEngine(ExclusionEngine::precedenceOrder({disabled}))
                     .excludes(work(id(1), chat, 0, 10)));
}
