/*
 * Checks ruleOverlaps, which maps each rule identifier to the set of rules it conflicts with, and
 * ruleListEntries, which gives the identifiers of rules to flag in a rule list. Two rules conflict
 * when their conditions can match the same activity and their targets differ by client, project or
 * effective billable flag. A rule with no billable override takes its project's default. The
 * tables build two-rule lists and check that a conflict is recorded on both sides, or that nothing
 * is recorded.
 */
#include "ReviewTestData.h"
#include "review/engine/RuleOverlaps.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

const QString kEditor = QStringLiteral("org.example.Editor");

// Builds a condition that needs both an application and a browser domain. It dereferences the
// result of make, so the inputs must form a valid match.
RuleMatch both(const QString& bundle, const QString& host) {
    return *RuleMatch::make(bundle, BrowserDomain::fromHost(host), std::nullopt);
}

} // namespace

TEST(RuleOverlaps, ConditionTestTable) {
    const Catalog cat;
    struct Case {
        const char* name;
        RuleMatch a;
        RuleMatch b;
        bool overlap;
    };
    // Application identifiers compare case-sensitively. A host overlaps itself and any
    // dot-separated subdomain, but not a name that only ends with the same letters. Title
    // fragments overlap when one contains the other, ignoring case and accents; for example,
    // "resume" fits inside "Résumé draft".
    const std::vector<Case> cases{
        {"same application", appMatch(kEditor), appMatch(kEditor), true},
        {"different applications", both(kEditor, QStringLiteral("b.c")),
         both(QStringLiteral("other"), QStringLiteral("b.c")), false},
        {"application case differs", appMatch(kEditor),
         appMatch(QStringLiteral("org.example.editor")), false},
        {"application and domain", appMatch(kEditor), domainMatch(QStringLiteral("x.org")), true},
        {"domain and subdomain", domainMatch(QStringLiteral("b.c")),
         domainMatch(QStringLiteral("a.b.c")), true},
        {"subdomain and domain", domainMatch(QStringLiteral("a.b.c")),
         domainMatch(QStringLiteral("b.c")), true},
        {"suffix without dot", domainMatch(QStringLiteral("b.c")),
         domainMatch(QStringLiteral("ab.c")), false},
        {"fragment inside title", titleMatch(QStringLiteral("report")),
         titleMatch(QStringLiteral("Monthly REPORT")), true},
        {"fragment with accents", titleMatch(QStringLiteral("Résumé draft")),
         titleMatch(QStringLiteral("resume")), true},
        {"unrelated fragments", titleMatch(QStringLiteral("report")),
         titleMatch(QStringLiteral("invoice")), false},
    };
    for (const Case& c : cases) {
        // The two rules target different projects, so any overlap of conditions is a conflict, and
        // only the conditions vary from case to case.
        const QList<AttributionRule> rules{rule(id(1), 0, c.a, cat.c1, cat.p1),
                                           rule(id(2), 1, c.b, cat.c1, cat.p2)};
        const auto table = ruleOverlaps(rules, cat.projects);
        if (c.overlap) {
            // An overlap is stored under both identifiers. A pair that does not overlap leaves the
            // table empty, with no keys holding empty sets.
            EXPECT_EQ(table.value(id(1)), QSet<QUuid>{id(2)}) << c.name;
            EXPECT_EQ(table.value(id(2)), QSet<QUuid>{id(1)}) << c.name;
        } else {
            EXPECT_TRUE(table.isEmpty()) << c.name;
        }
    }
}

TEST(RuleOverlaps, OnlyDifferentTargetsConflict) {
    Catalog cat;
    const RuleMatch m = appMatch(kEditor);
    struct Case {
        const char* name;
        AttributionRule second;
        bool conflict;
    };
    // In these cases p1's default is billable. An override of true therefore matches the first
    // rule's target, and false makes it different.
    const std::vector<Case> cases{
        {"same target", rule(id(2), 1, m, cat.c1, cat.p1), false},
        {"override equal to default", rule(id(2), 1, m, cat.c1, cat.p1, true), false},
        {"override against billable default", rule(id(2), 1, m, cat.c1, cat.p1, false), true},
        {"other project", rule(id(2), 1, m, cat.c1, cat.p2), true},
        {"other client", rule(id(2), 1, m, cat.c2, cat.p1), true},
    };
    for (const Case& c : cases) {
        const auto table =
            ruleOverlaps({rule(id(1), 0, m, cat.c1, cat.p1), c.second}, cat.projects);
        EXPECT_EQ(!table.isEmpty(), c.conflict) << c.name;
    }

    // A missing project counts as billable; an archived one still takes part.
    const QUuid gone = id(0xDEAD);
    // An unknown project is treated as billable: an override of true does not conflict, while
    // false does.
    EXPECT_TRUE(
        ruleOverlaps({rule(id(1), 0, m, cat.c1, gone), rule(id(2), 1, m, cat.c1, gone, true)},
                     cat.projects)
            .isEmpty());
    EXPECT_FALSE(
        ruleOverlaps({rule(id(1), 0, m, cat.c1, gone), rule(id(2), 1, m, cat.c1, gone, false)},
                     cat.projects)
            .isEmpty());
    // An archived project in the catalog still takes part in the check.
    cat.projects[1].isArchived = true;
    EXPECT_FALSE(
        ruleOverlaps({rule(id(1), 0, m, cat.c1, cat.p1), rule(id(2), 1, m, cat.c1, cat.p2)},
                     cat.projects)
            .isEmpty());

    // With a repeated project identifier the first entry decides the default.
    QList<Project> repeated{Project{cat.p3, cat.c1, QStringLiteral("First"), true, false},
                            Project{cat.p3, cat.c1, QStringLiteral("Second"), false, false}};
    EXPECT_TRUE(
        ruleOverlaps({rule(id(1), 0, m, cat.c1, cat.p3), rule(id(2), 1, m, cat.c1, cat.p3, true)},
                     repeated)
            .isEmpty());
}

TEST(RuleListEntries, LaterRuleInPrecedenceIsOutranked) {
    const Catalog cat;
    const RuleMatch m = appMatch(kEditor);
    // Listed first but with the larger priority: it is the one outranked.
    const auto late = rule(id(1), 5, m, cat.c1, cat.p1);
    const auto early = rule(id(2), 0, m, cat.c1, cat.p2);
    // Of two conflicting rules, the one with the larger priority number is listed, whatever its
    // place in the input.
    EXPECT_EQ(ruleListEntries({late, early}, cat.projects), QSet<QUuid>{id(1)});

    // At equal priority the larger identifier text loses.
    const auto a = rule(QUuid::fromString(QStringLiteral("0A000000-0000-4000-8000-000000000000")),
                        0, m, cat.c1, cat.p1);
    const auto b = rule(QUuid::fromString(QStringLiteral("B1000000-0000-4000-8000-000000000000")),
                        0, m, cat.c1, cat.p2);
    EXPECT_EQ(ruleListEntries({b, a}, cat.projects), QSet<QUuid>{b.id});

    // A chain: the middle rule conflicts with the first, the last only with the middle.
    const auto first = rule(id(1), 0, domainMatch(QStringLiteral("b.c")), cat.c1, cat.p1);
    const auto middle = rule(id(2), 1, domainMatch(QStringLiteral("a.b.c")), cat.c1, cat.p2);
    const auto last = rule(id(3), 2, titleMatch(QStringLiteral("x")), cat.c1, cat.p2);
    EXPECT_EQ(ruleListEntries({first, middle, last}, cat.projects), (QSet<QUuid>{id(2), id(3)}));
}

TEST(RuleListEntries, DisabledRulesAndTrivialListsHaveNoEntries) {
    const Catalog cat;
    const RuleMatch m = appMatch(kEditor);
    // The last argument turns the rule off.
    const auto disabled = rule(id(1), 5, m, cat.c1, cat.p1, std::nullopt, false);
    const auto enabled = rule(id(2), 0, m, cat.c1, cat.p2);
    // A disabled rule takes no part in overlaps, so it neither conflicts nor outranks anything.
    EXPECT_TRUE(ruleOverlaps({disabled, enabled}, cat.projects).isEmpty());
    EXPECT_TRUE(ruleListEntries({disabled, enabled}, cat.projects).isEmpty());
    // An empty list, or a single rule with no projects at all, gives nothing.
    EXPECT_TRUE(ruleListEntries({}, cat.projects).isEmpty());
    EXPECT_TRUE(ruleOverlaps({enabled}, {}).isEmpty());
}
