#pragma once

#include "domain/LocalDay.h"
#include "review/model/ReviewCommandAvailability.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

namespace marrowby {

class ReviewWorkspace;

// The review toolbar's controls. The day navigation sits on the leading side (previous day,
// next day, the day picker), the review actions on the trailing side (next unresolved, add
// missing work, export, then the day action and the inspector toggle). The application menu
// carries the keyboard shortcuts; the toolbar has none of its own.
enum class ReviewToolbarCommand {
    previousDay,
    nextDay,
    dayPicker,
    nextUnresolved,
    addMissingWork,
    exportDay,
    showInspector
};

struct ReviewToolbarItem {
    ReviewToolbarCommand command;
    QString title;  // the day picker's is the selected day
    QString symbol; // empty: a text-only control
    QString help;
    bool isEnabled = true;
    bool operator==(const ReviewToolbarItem&) const = default;
};

// Every control in toolbar order, enabled as `availability` says. `dayTitle` is the day
// picker's title (reviewDayPickerTitle).
QList<ReviewToolbarItem> reviewToolbarItems(const ReviewCommandAvailability& availability,
                                            const QString& dayTitle);

// The day picker's title: weekday, day of month and month, abbreviated, in the locale's order
// ("Tue, Mar 10"), on the clock of the day's own zone.
QString reviewDayPickerTitle(const LocalDay& day, const QLocale& locale);
// The date the day picker shows for a day: its start's date in its own zone.
QDate reviewDayPickerDate(const LocalDay& day);
// Selects the day of `date` cut in the model calendar's current zone (nothing when it is the
// selected day already).
void pickReviewDay(ReviewWorkspace& workspace, QDate date);

// Runs a toolbar command other than the day picker, which only opens its popup. "Export" reads
// the availability again and does nothing when it no longer allows it.
void runReviewToolbarCommand(ReviewWorkspace& workspace, ReviewToolbarCommand command);

} // namespace marrowby
