#pragma once

#include "review/model/ReviewCommandAvailability.h"

#include <QCoroTask>
#include <QString>

namespace marrowby {

class ReviewWorkspace;

// The day's primary action in the review toolbar: "Export Again" once the day was marked ready
// to bill and has changed since, otherwise "Ready to Bill".
struct ReviewDayAction {
    enum class Kind { markReadyToBill, exportAgain };
    Kind kind = Kind::markReadyToBill;
    QString title;
    QString help;
    bool isAvailable = false;
    bool operator==(const ReviewDayAction&) const = default;
};

ReviewDayAction reviewDayAction(const ReviewWorkspace& workspace);

// Runs the action the day offers now: opens the export sheet for the day, or marks the day
// ready to bill and shows any refusal (or clears an older notice) in the command notice.
QCoro::Task<void> runReviewDayAction(ReviewWorkspace* workspace);

} // namespace marrowby
