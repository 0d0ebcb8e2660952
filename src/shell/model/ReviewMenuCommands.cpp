/*
 * Maps each review menu command to one call on the review workspace or its model, and reports
 * whether the command belonged to the review; a command that gets false is left for the caller to
 * pass on. Edits that change stored data are handed to startDetached and not awaited here.
 */
#include "shell/model/ReviewMenuCommands.h"

#include "app/DetachedTask.h"
#include "domain/LocalDay.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewSheet.h"
#include "review/model/ReviewWorkspace.h"

namespace marrowby {

bool runReviewMenuCommand(ReviewWorkspace& workspace, ApplicationCommand command,
                          const TimeSource& clock) {
    // The workspace must hold a model, because it is dereferenced without a check.
    ReviewModel& model = *workspace.model();
    switch (command) {
    case ApplicationCommand::previousDay:
        model.moveDay(-1);
        return true;
    case ApplicationCommand::nextDay:
        model.moveDay(+1);
        return true;
    case ApplicationCommand::today: {
        // A plain assignment: selecting the day already shown changes nothing, and the
        // selection and notices stay.
        const CalendarContext& calendar = model.calendarContext();
        model.setSelectedDay(calendar.day(clock.now()));
        return true;
    }
    case ApplicationCommand::nextUnresolved:
        workspace.goToUnresolved(+1);
        return true;
    case ApplicationCommand::previousUnresolved:
        workspace.goToUnresolved(-1);
        return true;
    case ApplicationCommand::addMissingWork:
        workspace.setSheet(ReviewSheet::addMissingWork(model.missingWorkDraft()));
        return true;
    case ApplicationCommand::split:
        workspace.beginSplit();
        return true;
    case ApplicationCommand::mergeWithNext:
        // True here means the command belonged to the review, not that the edit succeeded; the
        // task's result is never looked at.
        startDetached(workspace.mergeWithNext(), "Merging with the next item");
        return true;
    case ApplicationCommand::ignore:
        startDetached(workspace.runCommand(model.toggleIgnored()), "Ignoring");
        return true;
    case ApplicationCommand::markReadyToBill:
        startDetached(workspace.runCommand(model.markReadyToBill()),
                      "Marking the day ready to bill");
        return true;
    case ApplicationCommand::exportDay:
        // Checked again: the day may have changed since the menu was built.
        if (workspace.commandAvailability().canExport)
            workspace.setSheet(ReviewSheet::exportDay(model.selectedDay()));
        // True even when export is unavailable, so the command is consumed and not passed on to
        // another handler.
        return true;
    case ApplicationCommand::find:
        workspace.requestSearchFocus();
        return true;
    case ApplicationCommand::showInspector:
        workspace.toggleInspector();
        return true;
    // Every other command leaves the workspace untouched.
    default:
        return false;
    }
}

} // namespace marrowby
