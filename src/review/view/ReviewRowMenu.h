#pragma once

#include "review/model/ReviewRowMenuModel.h"

#include <QHash>
#include <QMenu>

class QAction;

namespace marrowby {

// The context menu of a block or reviewed-item row of the timeline: assigning, billable,
// split, merge, ignore, a rule from the selection and the source details. Its edits act on the
// selection; disabled items stay listed and still show their help.
class ReviewRowMenu final : public QMenu {
    Q_OBJECT
public:
    ReviewRowMenu(ReviewWorkspace& workspace, AppNavigation& navigation, ReviewSubject row,
                  QWidget* parent = nullptr);

    QAction* action(ReviewRowMenuModel::Command command) const { return m_actions.value(command); }
    QMenu* assignMenu() const { return m_assign; }

    // Opens the menu for `row` at `globalPos`; it deletes itself once closed.
    static ReviewRowMenu* popUp(ReviewWorkspace& workspace, AppNavigation& navigation,
                                ReviewSubject row, QPoint globalPos, QWidget* parent = nullptr);

    // The menu a timeline row asks for, opened at `globalPos` and deleted once closed: this menu
    // for a subject row, a one-item menu for manual work and idle time; null for rows that
    // offer none.
    static QMenu* popUpForRow(ReviewWorkspace& workspace, AppNavigation& navigation,
                              const ReviewTimelineItem& row, QPoint globalPos,
                              QWidget* parent = nullptr);

private:
    void buildAssignMenu();

    ReviewRowMenuModel m_model;
    QMenu* m_assign = nullptr;
    QHash<ReviewRowMenuModel::Command, QAction*> m_actions;
};

} // namespace marrowby
