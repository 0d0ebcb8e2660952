#pragma once

#include "domain/Decimal.h"
#include "export/document/TimesheetCell.h"

#include <QString>
#include <optional>

namespace marrowby {

// One table row of the timesheet as texts; the preview table shows the same rows.
struct TimesheetRowData {
    QString dateText;
    QString project;
    QString account;
    QString description;
    Decimal duration; // billed seconds
    std::optional<QString> rateText;
    std::optional<QString> amountText;

    // The text of one cell: the account falls back to the project when empty, the duration is
    // written as hours and minutes, and an absent rate or amount is the empty text.
    QString cellText(TimesheetCell cell) const;

    // What the row's layout block is called: "date — description", or the project without a
    // date.
    QString blockLabel() const;

    bool operator==(const TimesheetRowData&) const = default;
};

inline size_t qHash(const TimesheetRowData& r, size_t seed = 0) {
    seed = qHashMulti(seed, r.dateText, r.project, r.account, r.description, r.duration);
    seed = qHashOptional(r.rateText, seed);
    return qHashOptional(r.amountText, seed);
}

} // namespace marrowby
