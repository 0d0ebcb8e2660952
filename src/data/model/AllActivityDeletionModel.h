/*
 * Fills in the shared deletion sheet with the texts, button width and scope for deleting all
 * activity history. Its scope is always present, so deleteHistory never stops at the "Choose a
 * date range first." line and always reaches the deleter.
 */
#pragma once

#include "data/model/HistoryDeletionSheetModel.h"

namespace marrowby {

// The sheet that deletes all activity data.
class AllActivityDeletionModel final : public HistoryDeletionSheetModel {
    Q_OBJECT
public:
    using HistoryDeletionSheetModel::HistoryDeletionSheetModel;

    QString title() const override { return QStringLiteral("Delete all activity data?"); }
    QString subtitle() const override {
        return QStringLiteral("This removes retained activity data from this computer.");
    }
    QList<HistoryDeletionRow> rows() const override;
    QString deleteButtonTitle() const override {
        return QStringLiteral("Delete all activity data");
    }
    int deleteButtonWidth() const override { return 196; }

protected:
    // Never empty, unlike the selected-range sheet's scope.
    std::optional<ActivityDataScope> scope() const override {
        return ActivityDataScope::allHistory();
    }
    QString fallbackProblem() const override {
        return QStringLiteral("All activity data could not be deleted. Nothing was removed.");
    }
};

} // namespace marrowby
