#pragma once

#include "review/model/ReviewDayAction.h"

#include <QWidget>

namespace marrowby {

class ReviewWorkspace;
class ToolbarButton;

// The day's primary action for the review toolbar: "Ready to Bill", or "Export Again" once a
// day marked ready has changed. Drawn prominent while the action can run, plain and disabled
// otherwise, with its help as tooltip either way.
class DayActionButton : public QWidget {
    Q_OBJECT
public:
    explicit DayActionButton(ReviewWorkspace& workspace, QWidget* parent = nullptr);

    ToolbarButton* button() const { return m_button; }
    const ReviewDayAction& action() const { return m_action; }

private:
    void refresh();

    ReviewWorkspace& m_workspace;
    ReviewDayAction m_action;
    ToolbarButton* m_button = nullptr;
};

} // namespace marrowby
