/*
 * Supplies the two fixed rows of the all-activity deletion sheet, a scope row and a confirmation
 * row; neither row depends on any state.
 */
#include "data/model/AllActivityDeletionModel.h"

namespace marrowby {

QList<HistoryDeletionRow> AllActivityDeletionModel::rows() const {
    return {{QStringLiteral("Scope"), QStringLiteral("All retained activity data."),
             QStringLiteral("All history")},
            {QStringLiteral("Confirmation"), QStringLiteral("Review this scope before deleting."),
             QStringLiteral("Destructive")}};
}

} // namespace marrowby
