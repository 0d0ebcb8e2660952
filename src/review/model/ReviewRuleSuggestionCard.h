#pragma once

#include "review/model/RuleSuggestion.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace marrowby {

class AppNavigation;
class ReviewModel;
class ReviewWorkspace;

// The card the inspector shows after a correction, offering the rule it suggests.

// Whether the card shows: a suggestion is pending and the user has not put it aside.
std::optional<RuleSuggestion> visibleRuleSuggestion(const ReviewWorkspace& workspace);

// "When using Mail → Acme · Website, billable"; the match phrase alone while the suggested
// client and project cannot receive work.
QString ruleSuggestionSentence(const ReviewModel& model, const RuleSuggestion& suggestion);
// "Your correction covered 2 blocks."; none for fewer than two.
std::optional<QString> ruleSuggestionCoverage(int blockCount);

// "Preview…": opens the preview sheet for the suggestion's match; the card stays.
void previewRuleSuggestion(ReviewWorkspace& workspace, const RuleSuggestion& suggestion);
// "Not Now": hides the card and drops the suggestion.
void dismissRuleSuggestion(ReviewWorkspace& workspace);
// Opens the rules screen on a proposal made from the suggestion, then hides the card.
void openRuleProposal(ReviewWorkspace& workspace, AppNavigation& navigation,
                      const RuleSuggestion& suggestion);

// "Create Rule": saves the suggested rule, ranked after every stored rule. A client or project
// that can no longer receive work is refused in the command notice and nothing is saved. The
// card hides at once; a save that fails brings it back with the suggestion kept.
QCoro::Task<void> createRuleFromSuggestion(ReviewWorkspace* workspace, RuleSuggestion suggestion);

} // namespace marrowby
