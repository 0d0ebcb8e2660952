#include "review/engine/RuleOverlaps.h"

#include "review/engine/AttributionEngine.h"
#include "review/engine/RuleMatching.h"

#include <optional>

namespace marrowby {

namespace {

// A rule's target as the rules list compares it. Archiving and whether the project belongs to
// the client are left to evaluation; a project that is not listed counts as billable.
struct Target {
    QUuid clientID;
    QUuid projectID;
    bool isBillable = true;
    bool operator==(const Target&) const = default;
};

// One enabled rule with its folded title fragment, ready for the pairwise tests.
struct Candidate {
    const AttributionRule* rule = nullptr;
    std::optional<QString> foldedFragment;
    Target target;
};

bool domainsCanMeet(const QString& a, const QString& b) {
    return hostIsWithinDomain(a, b) || hostIsWithinDomain(b, a);
}

bool fragmentsCanMeet(const QString& a, const QString& b) {
    return foldedTextContains(a, b) || foldedTextContains(b, a);
}

// Whether one segment could satisfy both rules' conditions; an unset criterion passes.
bool conditionsCanHoldTogether(const Candidate& a, const Candidate& b) {
    const RuleMatch& x = a.rule->match;
    const RuleMatch& y = b.rule->match;
    if (x.applicationBundleIdentifier() && y.applicationBundleIdentifier() &&
        !bundleIdentifiersEqual(*x.applicationBundleIdentifier(), *y.applicationBundleIdentifier()))
        return false;
    if (x.browserDomain() && y.browserDomain() &&
        !domainsCanMeet(x.browserDomain()->host(), y.browserDomain()->host()))
        return false;
    if (a.foldedFragment && b.foldedFragment &&
        !fragmentsCanMeet(*a.foldedFragment, *b.foldedFragment))
        return false;
    return true;
}

} // namespace

QHash<QUuid, QSet<QUuid>> ruleOverlaps(const QList<AttributionRule>& rules,
                                       const QList<Project>& projects) {
    QHash<QUuid, const Project*> projectsByID; // the first of repeated identifiers wins
    for (const Project& project : projects) {
        if (!projectsByID.contains(project.id))
            projectsByID.insert(project.id, &project);
    }

    QList<Candidate> candidates;
    for (const AttributionRule& rule : rules) {
        if (!rule.isEnabled)
            continue;
        Candidate candidate;
        candidate.rule = &rule;
        if (rule.match.titleContains())
            candidate.foldedFragment = foldedForMatching(*rule.match.titleContains());
        const Project* project = projectsByID.value(rule.projectID, nullptr);
        candidate.target =
            Target{rule.clientID, rule.projectID,
                   rule.billableOverride.value_or(project ? project->defaultBillable : true)};
        candidates.append(candidate);
    }

    QHash<QUuid, QSet<QUuid>> overlaps;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        for (qsizetype k = i + 1; k < candidates.size(); ++k) {
            const Candidate& a = candidates[i];
            const Candidate& b = candidates[k];
            if (!conditionsCanHoldTogether(a, b) || a.target == b.target)
                continue;
            // Two enabled rules sharing one identifier are one rule as far as the table goes.
            if (a.rule->id == b.rule->id)
                continue;
            overlaps[a.rule->id].insert(b.rule->id);
            overlaps[b.rule->id].insert(a.rule->id);
        }
    }
    return overlaps;
}

QSet<QUuid> ruleListEntries(const QList<AttributionRule>& rules, const QList<Project>& projects) {
    const QHash<QUuid, QSet<QUuid>> overlaps = ruleOverlaps(rules, projects);
    const QList<AttributionRule> ordered = AttributionEngine::precedenceOrder(rules);
    QHash<QUuid, qsizetype> positions;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (!positions.contains(ordered[i].id))
            positions.insert(ordered[i].id, i);
    }
    QSet<QUuid> outranked;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const QUuid& id = ordered[i].id;
        const auto found = overlaps.constFind(id);
        if (found == overlaps.cend())
            continue;
        for (const QUuid& other : *found) {
            const auto position = positions.constFind(other);
            if (position != positions.cend() && *position < i) {
                outranked.insert(id);
                break;
            }
        }
    }
    return outranked;
}

} // namespace marrowby
