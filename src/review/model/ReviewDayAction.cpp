/*
 * Chooses the review day's primary toolbar action and runs it. `runReviewDayAction` recomputes the
 * action when it is called, so it acts on the day's state at that moment rather than on what the
 * toolbar last showed.
 */
#include "review/model/ReviewDayAction.h"

#include "review/model/ReviewDayPresentation.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

namespace marrowby {

ReviewDayAction reviewDayAction(const ReviewWorkspace& workspace) {
    const ReviewCommandAvailability availability = workspace.commandAvailability();
    // Only the `changedSinceExport` state switches to "Export Again". Every other state offers
    // "Ready to Bill", enabled by `canMarkReadyToBill`.
    if (review_day::state(*workspace.model()) == ReviewDayState::changedSinceExport)
        return {ReviewDayAction::Kind::exportAgain, QStringLiteral("Export Again"),
                QStringLiteral("Preview and export reviewed work"), availability.canExport};
    return {ReviewDayAction::Kind::markReadyToBill, QStringLiteral("Ready to Bill"),
            QStringLiteral("Freeze this day's reviewed work and mark it ready"),
            availability.canMarkReadyToBill};
}

QCoro::Task<void> runReviewDayAction(ReviewWorkspace* workspace) {
    const ReviewDayAction action = reviewDayAction(*workspace);
    ReviewModel* model = workspace->model();
    if (action.kind == ReviewDayAction::Kind::exportAgain) {
        // The export sheet opens only when export is available; otherwise the call ends without
        // effect.
        if (action.isAvailable)
            workspace->setSheet(ReviewSheet::exportDay(model->selectedDay()));
        co_return;
    }
    // The marking task is handed to the workspace's `runCommand` and awaited there.
    QCoro::Task<void> mark = model->markReadyToBill();
    co_await workspace->runCommand(std::move(mark));
}

} // namespace marrowby
