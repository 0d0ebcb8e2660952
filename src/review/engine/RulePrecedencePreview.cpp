/*
 * Builds the rule preview. Blocks come from a WorkBlockBuilder driven by the enabled rules in
 * precedence order. Then every block is tested against each distinct given rule through its
 * lineage segments. A rule is recorded as applied when it is the block's winning rule, and as
 * shadowed when the winner stands earlier in precedence. The counts are derived from those lists
 * at the end.
 */
#include "review/engine/RulePrecedencePreview.h"

#include "review/engine/RuleMatching.h"
#include "review/engine/WorkBlockBuilder.h"

namespace marrowby {

// This is the default for the constructor's ownBundleIdentifier argument.
std::optional<QString> RulePrecedencePreview::defaultOwnBundleIdentifier() {
    return ownBundleIdentifier();
}

RulePrecedencePreview::RulePrecedencePreview(const QList<ActivitySegment>& segments,
                                             const QList<AttributionRule>& rules,
                                             const QList<Client>& clients,
                                             const QList<Project>& projects,
                                             const CalendarContext& calendarContext,
                                             const QList<ExclusionRule>& exclusionRules,
                                             const std::optional<QString>& ownBundleIdentifier)
    : m_rules(rules) {
    // The same ordered list feeds the attribution engine and the position table, so "earlier"
    // means the same thing in both.
    const QList<AttributionRule> ordered = AttributionEngine::precedenceOrder(rules);
    const WorkBlockBuilder builder(
        calendarContext, AttributionEngine(ordered, AssignmentDirectory(clients, projects)),
        ExclusionEngine(ExclusionEngine::precedenceOrder(exclusionRules)), ownBundleIdentifier);
    // Only the blocks of the build result are kept.
    m_blocks = builder.build(segments, {}, {}).blocks;

    // Only enabled rules have a position; a disabled rule never wins and is never shadowed.
    QHash<QUuid, qsizetype> positions;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // If enabled rules repeat an identifier, the earliest position stands for it.
        if (!positions.contains(ordered[i].id))
            positions.insert(ordered[i].id, i);
    }

    // Each identifier is recorded once, for its first occurrence in the given list.
    QList<std::pair<QUuid, PreparedRuleMatch>> given;
    for (const AttributionRule& rule : rules) {
        // A repeated identifier gets no second entry, so only its first rule's conditions are
        // tested.
        if (m_matchesByRule.contains(rule.id))
            continue;
        m_matchesByRule.insert(rule.id, Matches{});
        given.append({rule.id, PreparedRuleMatch(rule.match)});
    }

    for (const WorkBlock& block : std::as_const(m_blocks)) {
        const std::optional<QUuid>& winner = block.attribution.winningRuleID;
        // A block with no winner, or whose winner has no position, can shadow no rule.
        const auto winnerPosition = winner ? positions.constFind(*winner) : positions.cend();
        for (const auto& [id, match] : std::as_const(given)) {
            // A rule matches a block when any one segment of its lineage matches, not all of them.
            const bool matchesBlock = std::any_of(
                block.lineage.cbegin(), block.lineage.cend(),
                [&](const WorkBlockSegment& entry) { return match.matches(entry.segment); });
            if (!matchesBlock)
                continue;
            // Being recorded as applied needs both the winning identifier and a matching lineage
            // segment.
            if (winner == id) {
                m_matchesByRule[id].applied.append(block);
                continue;
            }
            const auto position = positions.constFind(id);
            // A rule with no position, which means it is disabled, is never shadowed, and a
            // matching rule ranked before the winner is not counted at all.
            if (winnerPosition != positions.cend() && position != positions.cend() &&
                *winnerPosition < *position)
                m_matchesByRule[id].shadowed.append(block);
        }
    }

    // Every identifier recorded above gets counts, including zero counts.
    for (auto it = m_matchesByRule.cbegin(); it != m_matchesByRule.cend(); ++it)
        m_countsByRule.insert(it.key(), Counts{int(it->applied.size()), int(it->shadowed.size())});
}

} // namespace marrowby
