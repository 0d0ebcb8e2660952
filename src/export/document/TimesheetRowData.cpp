/*
 * Gives the row's text for each cell and the name of its layout block. Only the duration is
 * formatted here; the other cells return stored text.
 */
#include "export/document/TimesheetRowData.h"

#include "billing/HoursMinutesText.h"

namespace marrowby {

QString TimesheetRowData::cellText(TimesheetCell cell) const {
    switch (cell) {
    case TimesheetCell::date:
        return dateText;
    case TimesheetCell::project:
        return project;
    case TimesheetCell::account:
        return account.isEmpty() ? project : account;
    case TimesheetCell::description:
        return description;
    case TimesheetCell::duration:
        return hoursMinutesText(duration);
    case TimesheetCell::rate:
        return rateText.value_or(QString());
    case TimesheetCell::amount:
        return amountText.value_or(QString());
    }
    // Reached only for a value outside the enum.
    return {};
}

QString TimesheetRowData::blockLabel() const {
    if (dateText.isEmpty())
        return project;
    return dateText + QStringLiteral(" — ") + description;
}

} // namespace marrowby
