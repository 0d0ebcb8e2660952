/*
 * Builds the inspector's action buttons for one or several selected subjects, and runs split, rule
 * creation and description saving. Button states come from the model's selection queries and the
 * workspace's command availability; the merge help text is replaced by the model's merge problem
 * when there is one. `commitDescription` is a coroutine: it waits out a running edit and checks
 * that the workspace and model still exist after suspending.
 */
#include "review/model/ReviewInspectorActions.h"

#include "app/AppNavigation.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewRuleSuggestionCard.h"
#include "review/model/ReviewWorkspace.h"

#include <QPointer>
#include <chrono>
#include <qcorotimer.h>

namespace marrowby {

namespace {

const QString kIgnoreHelp = QStringLiteral("Says this time was not work. The observed evidence "
                                           "stays recorded, and you can restore it to work at "
                                           "any time.");

QString sentenceOf(ReviewedEditProblem::Kind kind) {
    // Turns a problem kind into its user-facing sentence, for help texts that explain a rule
    // rather than a current failure.
    return ReviewedEditProblem::of(kind).errorDescription();
}

} // namespace

OneSubjectActions oneSubjectActions(const ReviewWorkspace& workspace) {
    const ReviewModel& model = *workspace.model();
    const QList<ReviewSubject> selected = model.selectedSubjects();
    // Only a single selected subject that is an ignored observed item counts as not work; it
    // disables Split and swaps in the restore hint.
    const bool notWork = selected.size() == 1 && selected.first().isIgnoredObservedItem();
    OneSubjectActions actions;
    actions.split = {QStringLiteral("Split\u2026"), !selected.isEmpty() && !notWork,
                     notWork ? QStringLiteral("Restore this work before splitting it")
                             : QStringLiteral("Divide this interval in two")};
    actions.mergeWithNext = {QStringLiteral("Merge with Next"),
                             workspace.commandAvailability().canMergeWithNext,
                             QStringLiteral("Join this interval with the next one")};
    // Enabled follows command availability; the help text changes only when there are merge
    // candidates and the model reports a problem merging them.
    if (const std::optional<QList<QUuid>> candidates = workspace.mergeCandidateIDs()) {
        if (const std::optional<ReviewedEditProblem> problem =
                model.mergeProblem(QSet<QUuid>(candidates->cbegin(), candidates->cend())))
            actions.mergeWithNext.help = problem->errorDescription();
    }
    actions.ignore = {QStringLiteral("Ignore"), model.canIgnoreSelection(), kIgnoreHelp};
    return actions;
}

SeveralSubjectsActions severalSubjectsActions(const ReviewWorkspace& workspace) {
    const ReviewModel& model = *workspace.model();
    SeveralSubjectsActions actions;
    actions.ignoreAll = {QStringLiteral("Ignore All"), model.canIgnoreSelection(), kIgnoreHelp};
    actions.createRule = {
        QStringLiteral("Create Rule from Selection\u2026"), model.canCreateRuleFromSelection(),
        QStringLiteral(
            "Only available when the selection agrees on one assignment and one application")};
    const std::optional<ReviewedEditProblem> problem =
        model.mergeProblem(model.selectedSubjectIDs());
    // Merge is enabled exactly when the model finds no problem. When enabled, its help still
    // explains that only adjacent intervals merge.
    actions.merge = {QStringLiteral("Merge"), !problem,
                     problem
                         ? problem->errorDescription()
                         : sentenceOf(ReviewedEditProblem::Kind::mergeRequiresAdjacentIntervals)};
    return actions;
}

void splitSelectedSubject(ReviewWorkspace& workspace) {
    const QList<ReviewSubject> selected = workspace.model()->selectedSubjects();
    // Repeats the button's conditions, so a stale call with zero, several or one ignored subject
    // does nothing.
    if (selected.size() == 1 && !selected.first().isIgnoredObservedItem())
        workspace.setSheet(ReviewSheet::split(selected.first().id()));
}

void createRuleFromSelection(ReviewWorkspace& workspace, AppNavigation& navigation) {
    // Nothing opens when the model offers no rule proposal for the selection.
    if (const std::optional<RuleSuggestion> proposal = workspace.model()->selectionRuleProposal())
        openRuleProposal(workspace, navigation, *proposal);
}

QCoro::Task<void> commitDescription(ReviewWorkspace* workspace, QUuid subjectID,
                                    std::optional<QString> text) {
    // The coroutine suspends below, and the workspace or model may be destroyed meanwhile;
    // `QPointer` turns that into a null check.
    QPointer<ReviewWorkspace> self(workspace);
    // Reset before any waiting, so the suggestion shows again even if the save is later abandoned.
    workspace->setRuleSuggestionDismissed(false);
    QPointer<ReviewModel> model(workspace->model());
    // Another edit saving now would make this one a no-op; wait for it (at most ten seconds,
    // polled, since the model may report several changes while it finishes).
    for (int attempt = 0; attempt < 500 && model && model->isEditing(); ++attempt) {
        // After 500 polls of 20 ms the save goes ahead even if the model still reports an edit in
        // progress.
        QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await std::move(pause);
    }
    // If either object was destroyed while waiting, the typed text is dropped.
    if (!self || !model)
        co_return;
    // The target is `subjectID` alone rather than the current selection, so the text lands on the
    // work it was typed for.
    QSet<QUuid> target;
    target.insert(subjectID);
    co_await model->setDescription(std::move(text), target);
}

} // namespace marrowby
