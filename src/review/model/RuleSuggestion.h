#pragma once

#include "domain/RuleMatch.h"
#include "domain/RuleProposal.h"

#include <QUuid>
#include <optional>

namespace marrowby {

// A rule the review suggests after the user corrected the client and project of some blocks,
// or derives from the selected blocks. Each suggestion gets a fresh identifier, so two made
// from the same blocks are never equal.
struct RuleSuggestion {
    QUuid id;
    RuleMatch match;
    QUuid clientID;
    QUuid projectID;
    std::optional<bool> billableOverride; // absent when the project's default already fits
    int blockCount = 0;                   // the blocks the suggestion was made from

    // The proposal handed to the rules screen: the same rule under a new identifier.
    RuleProposal proposal() const {
        return RuleProposal{QUuid::createUuid(), match,     clientID, projectID,
                            billableOverride,    blockCount};
    }

    bool operator==(const RuleSuggestion&) const = default;
};

inline size_t qHash(const RuleSuggestion& suggestion, size_t seed = 0) {
    seed = qHashMulti(seed, suggestion.id, suggestion.match, suggestion.clientID,
                      suggestion.projectID);
    seed = qHashOptional(suggestion.billableOverride, seed);
    return qHash(suggestion.blockCount, seed);
}

} // namespace marrowby
