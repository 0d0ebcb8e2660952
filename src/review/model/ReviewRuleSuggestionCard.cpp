/*
 * Drives the rule suggestion card. Its state is a dismissal flag on the workspace together with
 * the suggestion held by the review model. The card shows only when both allow it. Its actions
 * open a preview sheet, drop the suggestion, open a proposal on the rules screen, or save the rule
 * and restore the card when the save fails.
 */
#include "review/model/ReviewRuleSuggestionCard.h"

#include "app/AppNavigation.h"
#include "domain/AssignmentDirectory.h"
#include "domain/EditRefusal.h"
#include "review/engine/RuleSentences.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

#include <QPointer>

namespace marrowby {

std::optional<RuleSuggestion> visibleRuleSuggestion(const ReviewWorkspace& workspace) {
    if (workspace.isRuleSuggestionDismissed())
        return std::nullopt;
    return workspace.model()->ruleSuggestion();
}

// When the directory reports a problem with the suggested client and project, only the match
// phrase is returned. Otherwise an explicit billable override wins over the project's default.
QString ruleSuggestionSentence(const ReviewModel& model, const RuleSuggestion& suggestion) {
    const QString matchPhrase = ruleMatchDescription(suggestion.match, model.names().names);
    const AssignmentDirectory directory(model.clients(), model.projects());
    if (directory.problem(suggestion.clientID, suggestion.projectID))
        return matchPhrase;
    const bool billable = suggestion.billableOverride.value_or(
        directory.projectsByID().value(suggestion.projectID).defaultBillable);
    const AttributionAssignment assignment{suggestion.clientID, suggestion.projectID, billable};
    return QStringLiteral("When ") + matchPhrase + QStringLiteral(" \u2192 ") +
           ruleTargetDescription(assignment, model.clientName(suggestion.clientID),
                                 model.projectName(suggestion.projectID));
}

// A single block gives no text; three give "Your correction covered 3 blocks."
std::optional<QString> ruleSuggestionCoverage(int blockCount) {
    if (blockCount < 2)
        return std::nullopt;
    return QStringLiteral("Your correction covered %1 blocks.").arg(blockCount);
}

void previewRuleSuggestion(ReviewWorkspace& workspace, const RuleSuggestion& suggestion) {
    workspace.setSheet(ReviewSheet::rulePreview(suggestion.id, suggestion.match));
}

// Both steps are needed: the flag hides the card, and clearing the model's suggestion keeps a
// stale one from coming back later.
void dismissRuleSuggestion(ReviewWorkspace& workspace) {
    workspace.setRuleSuggestionDismissed(true);
    workspace.model()->setRuleSuggestion(std::nullopt);
}

void openRuleProposal(ReviewWorkspace& workspace, AppNavigation& navigation,
                      const RuleSuggestion& suggestion) {
    // The proposal is built before dismissing drops the model's suggestion.
    navigation.showRuleProposal(suggestion.proposal());
    dismissRuleSuggestion(workspace);
}

// The suggestion is taken by value so it outlives the suspension at the save. `self` tracks the
// workspace, so nothing touches it after a destruction that happens while the save is running.
QCoro::Task<void> createRuleFromSuggestion(ReviewWorkspace* workspace, RuleSuggestion suggestion) {
    QPointer<ReviewWorkspace> self(workspace);
    ReviewModel* model = workspace->model();
    // The target is checked before anything is hidden, so a refused target leaves the card showing
    // with the notice.
    if (const std::optional<AssignmentTargetProblem> problem =
            AssignmentDirectory(model->clients(), model->projects())
                .problem(suggestion.clientID, suggestion.projectID)) {
        workspace->setCommandNotice(
            ReviewedEditProblem::targetCannotReceiveNewWork(*problem).errorDescription());
        co_return;
    }
    const AttributionRule rule = model->ruleFromSuggestion(suggestion);
    workspace->setRuleSuggestionDismissed(true);
    const bool saved = co_await model->saveRule(rule);
    // The card comes back only when the save failed and the model still holds this same
    // suggestion; a newer suggestion is never uncovered by an older failed save.
    if (self && !saved && self->model()->ruleSuggestion() == suggestion)
        self->setRuleSuggestionDismissed(false);
}

} // namespace marrowby
