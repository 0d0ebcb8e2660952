/*
 * Checks RulePrecedencePreview, which builds blocks from activity segments and records, for each
 * rule, the blocks it decides (applied) and the blocks it matches where a higher rule decides
 * (shadowed), with counts in that order. The fixture holds a catalog and five segments: an X
 * piece, idle time, a Y piece, idle time and another X piece. Each separated work piece becomes a
 * block under its segment's identifier. Tests replace the segments or archive projects before
 * calling preview.
 */
#include "ReviewTestData.h"
#include "review/engine/RulePrecedencePreview.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

const QString kX = QStringLiteral("org.example.X");
const QString kY = QStringLiteral("org.example.Y");

class RulePrecedencePreviewTest : public ::testing::Test {
protected:
    // The catalog is not const, so a test can archive a project before building the preview.
    Catalog cat;
    // Two X blocks and one Y block, separated by idle time.
    QList<ActivitySegment> segments{
        work(id(1), kX, 0, 600, QStringLiteral("Draft")), idle(id(2), 600, 900),
        work(id(3), kY, 900, 1500, QStringLiteral("Mail")), idle(id(4), 1500, 1800),
        work(id(5), kX, 1800, 2400, QStringLiteral("Notes"))};

    // Passes the fixture segments and catalog with the default calendar, the given exclusions and
    // nullopt as the last argument.
    RulePrecedencePreview preview(const QList<AttributionRule>& rules,
                                  const QList<ExclusionRule>& exclusions = {}) const {
        return RulePrecedencePreview(segments, rules, cat.clients, cat.projects, calendar(),
                                     exclusions, std::nullopt);
    }
    // Collects block identifiers in order, so tests compare plain lists.
    static QList<QUuid> blockIDs(const QList<WorkBlock>& blocks) {
        QList<QUuid> ids;
        for (const WorkBlock& block : blocks)
            ids << block.id;
        return ids;
    }
};

} // namespace

TEST_F(RulePrecedencePreviewTest, HigherRuleAppliesLowerOneIsShadowed) {
    const auto first = rule(id(0x101), 0, appMatch(kX), cat.c1, cat.p1);
    const auto second = rule(id(0x102), 1, appMatch(kX), cat.c1, cat.p2);
    // The second rule is listed first, but priority 0 beats 1, so the first rule decides both X
    // blocks and the second is shadowed on both. rules() keeps the order as given.
    const auto result = preview({second, first});
    EXPECT_EQ(result.blocks().size(), 3);
    EXPECT_EQ(result.rules(), (QList<AttributionRule>{second, first}));
    EXPECT_EQ(result.countsByRule().value(first.id), (RulePrecedencePreview::Counts{2, 0}));
    EXPECT_EQ(result.countsByRule().value(second.id), (RulePrecedencePreview::Counts{0, 2}));
    EXPECT_EQ(blockIDs(result.matchesByRule().value(first.id).applied),
              (QList<QUuid>{id(1), id(5)}));
    EXPECT_EQ(blockIDs(result.matchesByRule().value(second.id).shadowed),
              (QList<QUuid>{id(1), id(5)}));
}

TEST_F(RulePrecedencePreviewTest, ArchivedTargetRecordsNothingAndLetsTheNextRuleApply) {
    cat.projects[0].isArchived = true; // P1
    const auto first = rule(id(0x101), 0, appMatch(kX), cat.c1, cat.p1);
    const auto second = rule(id(0x102), 1, appMatch(kX), cat.c1, cat.p2);
    const auto result = preview({first, second});
    // A rule whose target is archived counts neither applied nor shadowed, and the next matching
    // rule decides the block.
    EXPECT_EQ(result.countsByRule().value(first.id), (RulePrecedencePreview::Counts{0, 0}));
    EXPECT_EQ(result.countsByRule().value(second.id), (RulePrecedencePreview::Counts{2, 0}));

    // Shadowed all the same when a rule above it decides the block.
    const auto top = rule(id(0x100), -1, appMatch(kX), cat.c2, cat.p4);
    // A higher rule at priority -1 decides the X blocks, and both lower rules count as shadowed,
    // the archived one included.
    const auto withTop = preview({first, second, top});
    EXPECT_EQ(withTop.countsByRule().value(first.id), (RulePrecedencePreview::Counts{0, 2}));
    EXPECT_EQ(withTop.countsByRule().value(second.id), (RulePrecedencePreview::Counts{0, 2}));
}

TEST_F(RulePrecedencePreviewTest, CatchAllRuleIsShadowedWhereOthersDecideAndAppliesElsewhere) {
    const auto specific = rule(id(0x101), 0, appMatch(kX), cat.c1, cat.p1);
    // Matches every titled segment: the lowest rule in the list.
    const auto catchAll = rule(id(0x102), 9, titleMatch(QStringLiteral("a")), cat.c2, cat.p4);
    const auto result = preview({catchAll, specific});
    EXPECT_EQ(blockIDs(result.matchesByRule().value(catchAll.id).shadowed),
              (QList<QUuid>{id(1)})); // "Notes" has no "a"
    EXPECT_EQ(blockIDs(result.matchesByRule().value(catchAll.id).applied), QList<QUuid>{id(3)});
}

TEST_F(RulePrecedencePreviewTest, ARuleMatchingOnePieceOfALargerBlockIsShadowedOnce) {
    // Three adjacent X pieces with no idle time between them form a single block.
    segments = {work(id(1), kX, 0, 300, QStringLiteral("Draft")),
                work(id(2), kX, 300, 330, QStringLiteral("Budget")),
                work(id(3), kX, 330, 630, QStringLiteral("Draft"))};
    const auto top = rule(id(0x101), 0, appMatch(kX), cat.c1, cat.p1);
    const auto budget = rule(id(0x102), 1, titleMatch(QStringLiteral("budget")), cat.c1, cat.p2);
    const auto result = preview({top, budget});
    ASSERT_EQ(result.blocks().size(), 1);
    // The budget rule matches only the middle piece, so it is shadowed once per block, not once
    // per segment.
    EXPECT_EQ(result.countsByRule().value(budget.id), (RulePrecedencePreview::Counts{0, 1}));
}

TEST_F(RulePrecedencePreviewTest, DisabledRulesExclusionsAndEmptyInput) {
    const auto disabled = rule(id(0x101), -5, appMatch(kX), cat.c1, cat.p1, std::nullopt, false);
    const auto live = rule(id(0x102), 0, appMatch(kX), cat.c1, cat.p2);
    auto result = preview({disabled, live});
    // A disabled rule records nothing even with the best priority, -5, and the live rule decides
    // both X blocks.
    EXPECT_EQ(result.countsByRule().value(disabled.id), (RulePrecedencePreview::Counts{0, 0}));
    EXPECT_EQ(result.matchesByRule().value(disabled.id), RulePrecedencePreview::Matches{});
    EXPECT_EQ(result.countsByRule().value(live.id), (RulePrecedencePreview::Counts{2, 0}));

    // Excluding X leaves only the Y block, which the X rule cannot match.
    result = preview({live}, {exclusion(id(0x201), appMatch(kX))});
    EXPECT_EQ(blockIDs(result.blocks()), QList<QUuid>{id(3)});
    EXPECT_EQ(result.countsByRule().value(live.id), (RulePrecedencePreview::Counts{0, 0}));

    segments.clear();
    result = preview({live, disabled});
    EXPECT_TRUE(result.blocks().isEmpty());
    // With no segments, each given rule still gets an entry with zero counts, the disabled one
    // included.
    EXPECT_EQ(result.countsByRule().size(), 2);
    EXPECT_EQ(result.countsByRule().value(live.id), (RulePrecedencePreview::Counts{0, 0}));

    const RulePrecedencePreview empty;
    EXPECT_TRUE(empty.blocks().isEmpty());
    EXPECT_TRUE(empty.countsByRule().isEmpty());
    // A default-constructed preview equals one built from all-empty inputs.
    EXPECT_EQ(RulePrecedencePreview({}, {}, {}, {}, calendar(), {}), empty);
}
