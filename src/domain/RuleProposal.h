#pragma once

#include "domain/RuleMatch.h"

#include <QUuid>
#include <optional>

namespace marrowby {

// A rule the day review proposes to the rules screen, made from a correction or a selection of
// blocks. Every proposal gets its own new identifier, so two proposals made from the same
// suggestion are different values. Never stored.
struct RuleProposal {
    QUuid id;
    RuleMatch match;
    QUuid clientID;
    QUuid projectID;
    std::optional<bool> billableOverride; // absent: the project's default applies
    int blockCount = 0;                   // how many blocks the correction covered

    bool operator==(const RuleProposal&) const = default;
};

inline size_t qHash(const RuleProposal& proposal, size_t seed = 0) {
    seed = qHashMulti(seed, proposal.id, proposal.match, proposal.clientID, proposal.projectID);
    seed = qHashOptional(proposal.billableOverride, seed);
    return qHash(proposal.blockCount, seed);
}

} // namespace marrowby
