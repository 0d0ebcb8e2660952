#pragma once

#include "domain/ActivitySegment.h"
#include "domain/AttributionRule.h"
#include "domain/Client.h"
#include "domain/ExclusionRule.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "domain/WorkBlock.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>

namespace marrowby {

// For every attribution rule, the recent work it would decide and the work it matches but
// loses to a rule higher in the list. Blocks are built exactly as the review builds them but
// with no review decisions and no reviewed work, so every block reflects the rules alone.
class RulePrecedencePreview {
public:
    struct Counts {
        int applies = 0;  // blocks the rule decides
        int shadowed = 0; // blocks it matches while an earlier rule decides them
        bool operator==(const Counts&) const = default;
    };
    struct Matches {
        QList<WorkBlock> applied;  // in block order
        QList<WorkBlock> shadowed; // in block order
        bool operator==(const Matches&) const = default;
    };

    // No blocks and no rules.
    RulePrecedencePreview() = default;
    // `ownBundleIdentifier` is this program's own application identifier, as for the review.
    RulePrecedencePreview(
        const QList<ActivitySegment>& segments, const QList<AttributionRule>& rules,
        const QList<Client>& clients, const QList<Project>& projects,
        const CalendarContext& calendarContext, const QList<ExclusionRule>& exclusionRules,
        const std::optional<QString>& ownBundleIdentifier = defaultOwnBundleIdentifier());

    const QList<WorkBlock>& blocks() const { return m_blocks; }
    const QList<AttributionRule>& rules() const { return m_rules; }
    // One entry for every given rule.
    const QHash<QUuid, Counts>& countsByRule() const { return m_countsByRule; }
    const QHash<QUuid, Matches>& matchesByRule() const { return m_matchesByRule; }

    bool operator==(const RulePrecedencePreview&) const = default;

private:
    static std::optional<QString> defaultOwnBundleIdentifier();

    QList<WorkBlock> m_blocks;
    QList<AttributionRule> m_rules;
    QHash<QUuid, Counts> m_countsByRule;
    QHash<QUuid, Matches> m_matchesByRule;
};

inline size_t qHash(const RulePrecedencePreview::Counts& counts, size_t seed = 0) {
    return qHashMulti(seed, counts.applies, counts.shadowed);
}

inline size_t qHash(const RulePrecedencePreview::Matches& matches, size_t seed = 0) {
    return qHashMulti(seed, matches.applied, matches.shadowed);
}

} // namespace marrowby
