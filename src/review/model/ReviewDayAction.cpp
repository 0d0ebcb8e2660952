#include "review/model/ReviewDayAction.h"

#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

namespace marrowby {

namespace {

// Marked ready to bill once, and no longer matching what the day holds now.
bool changedSinceMarked(const ReviewModel& model) {
    return model.dayStatus() != ReviewedDayStatus::ready && model.approval().has_value();
}

} // namespace

ReviewDayAction reviewDayAction(const ReviewWorkspace& workspace) {
    const ReviewCommandAvailability availability = workspace.commandAvailability();
    if (changedSinceMarked(*workspace.model()))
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
        if (action.isAvailable)
            workspace->setSheet(ReviewSheet::exportDay(model->selectedDay()));
        co_return;
    }
    QCoro::Task<void> mark = model->markReadyToBill();
    co_await workspace->runCommand(std::move(mark));
}

} // namespace marrowby
