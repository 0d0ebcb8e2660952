#pragma once

#include "rules/model/RuleConditionRow.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace marrowby {

// The one rule being composed and not yet stored. Its conditions are kept as edited, in
// dimension order, and may describe no criterion at all yet.
struct RuleDraft {
    // Where the draft came from: the New Rule command, or a correction made in the day review
    // covering some blocks.
    struct Origin {
        std::optional<int> correctionBlockCount; // absent: New Rule
        static Origin newRule() { return {}; }
        static Origin correction(int blockCount) { return {blockCount}; }
        bool operator==(const Origin&) const = default;
    };

    QUuid id; // fresh, so it never equals a stored rule's identifier
    QList<RuleConditionRow> conditions;
    QUuid clientID;
    QUuid projectID;
    std::optional<bool> billableOverride;
    bool isEnabled = true;
    int priority = -1; // below every stored rule: previewed as the top rule
    Origin origin;

    bool operator==(const RuleDraft&) const = default;
};

} // namespace marrowby
