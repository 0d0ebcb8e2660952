/*
 * Builds the review toolbar's controls and carries out their commands on the workspace and its
 * model. `reviewToolbarItems` returns a fixed list whose enabled flags come from a
 * ReviewCommandAvailability. The day-picker helpers read a LocalDay on the clock of its own stored
 * zone, and `pickReviewDay` and `runReviewToolbarCommand` turn user actions into model or
 * workspace calls.
 */
#include "review/model/ReviewToolbarItems.h"

#include "domain/SkeletonDateText.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

#include <QDateTime>

namespace marrowby {

QList<ReviewToolbarItem> reviewToolbarItems(const ReviewCommandAvailability& availability,
                                            const QString& dayTitle) {
    using C = ReviewToolbarCommand;
    // Items given no availability flag keep isEnabled's default of true; the day picker has an
    // empty symbol and shows only the day title.
    return {
        {C::previousDay, QStringLiteral("Previous Day"), QStringLiteral("chevron.left"),
         QStringLiteral("Previous day")},
        {C::nextDay, QStringLiteral("Next Day"), QStringLiteral("chevron.right"),
         QStringLiteral("Next day")},
        {C::dayPicker, dayTitle, QString(), QStringLiteral("Choose the day to review")},
        {C::nextUnresolved, QStringLiteral("Next Unresolved"), QStringLiteral("arrow.down.circle"),
         QStringLiteral("Select the next block that still needs a decision"),
         availability.canGoToUnresolved},
        {C::addMissingWork, QStringLiteral("Add Missing Work"), QStringLiteral("plus"),
         QStringLiteral("Record work that was not observed"), availability.canAddMissingWork},
        {C::exportDay, QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"),
         QStringLiteral("Preview and export reviewed work"), availability.canExport},
        {C::showInspector, QStringLiteral("Show Inspector"), QStringLiteral("sidebar.trailing"),
         QStringLiteral("Show or hide the inspector")},
    };
}

QString reviewDayPickerTitle(const LocalDay& day, const QLocale& locale) {
    // The zone comes from the day's stored identifier, not the process's zone, so the title names
    // the day the review is about.
    return skeletonDateText(day.start, u"EEEdMMM", locale,
                            QTimeZone(day.timeZoneIdentifier.toUtf8()));
}

QDate reviewDayPickerDate(const LocalDay& day) {
    // Converting before taking the date matters: a day starting at 00:00 in a zone ten hours ahead
    // of UTC starts at 14:00 of the previous date in UTC.
    return day.start.toDateTime().toTimeZone(QTimeZone(day.timeZoneIdentifier.toUtf8())).date();
}

void pickReviewDay(ReviewWorkspace& workspace, QDate date) {
    ReviewModel& model = *workspace.model();
    // The date is cut into a day by the calendar context currently set on the model, not by the
    // zone of the selected day.
    model.selectDay(model.calendarContext().dayOfDate(date));
}

void runReviewToolbarCommand(ReviewWorkspace& workspace, ReviewToolbarCommand command) {
    ReviewModel& model = *workspace.model();
    switch (command) {
    case ReviewToolbarCommand::previousDay:
        model.moveDay(-1);
        return;
    case ReviewToolbarCommand::nextDay:
        model.moveDay(+1);
        return;
    case ReviewToolbarCommand::dayPicker:
        return;
    case ReviewToolbarCommand::nextUnresolved:
        // Always forward; goToUnresolved checks the availability itself and does nothing when no
        // block is unresolved.
        workspace.goToUnresolved(+1);
        return;
    case ReviewToolbarCommand::addMissingWork:
        // Opens with the model's current missing-work draft; unlike export, this branch does not
        // re-check availability.
        workspace.setSheet(ReviewSheet::addMissingWork(model.missingWorkDraft()));
        return;
    case ReviewToolbarCommand::exportDay:
        if (workspace.commandAvailability().canExport)
            workspace.setSheet(ReviewSheet::exportDay(model.selectedDay()));
        return;
    case ReviewToolbarCommand::showInspector:
        // Flips through the setter, not toggleInspector, which emits its signal unconditionally.
        workspace.setInspectorPresented(!workspace.isInspectorPresented());
        return;
    }
}

} // namespace marrowby
