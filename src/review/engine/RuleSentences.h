#pragma once

#include "domain/AssignmentTargetProblem.h"
#include "domain/AttributionAssignment.h"
#include "domain/RuleMatch.h"
#include "review/engine/RulePrecedencePreview.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace marrowby {

// The words that describe a rule: shown in the rules list, its dialogs and its inspector, and
// by the day review's suggestions, so none of them depends on the rules screen.

// "using Mail on example.com", "example.com page in Mail contains “Invoice”", "nothing". An
// application without an entry in `applicationNames` is named by its bundle identifier.
QString ruleMatchDescription(const RuleMatch& match,
                             const QHash<QString, QString>& applicationNames);

// The subject of a title condition: "a window title", "example.com page",
// "example.com page in Mail", "Mail window".
QString matchKindPhrase(const std::optional<QString>& applicationName,
                        const std::optional<QString>& domainHost);

// "Acme · Website, billable"; "an unavailable client/project, non-billable" without names.
QString ruleTargetDescription(const AttributionAssignment& assignment,
                              const std::optional<QString>& clientName,
                              const std::optional<QString>& projectName);

// Why a rule's target takes no work, followed by what happens to the rule.
QString archivedTargetExplanation(const std::optional<QString>& clientName,
                                  const std::optional<QString>& projectName,
                                  AssignmentTargetProblem problem);

// A rule's preview counts over a window of days, in words.
struct RulePreviewSummary {
    RulePrecedencePreview::Counts counts;
    int windowDays = 7;

    // "Applies to 3 blocks in the last 7 days." and, when some matches lose to a rule above,
    // "2 more match but a rule above wins.".
    QStringList text() const;

    bool operator==(const RulePreviewSummary&) const = default;
};

inline size_t qHash(const RulePreviewSummary& summary, size_t seed = 0) {
    return qHashMulti(seed, summary.counts, summary.windowDays);
}

} // namespace marrowby
