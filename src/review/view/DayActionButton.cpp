/*
 * Keeps one toolbar button in step with the workspace's day action. Each change of command
 * availability, approval or day status asks reviewDayAction for the current action. The button is
 * then left alone, restyled in place or replaced, and a click starts the action without waiting
 * for it.
 */
#include "review/view/DayActionButton.h"

#include "app/DetachedTask.h"
#include "design/ToolbarButton.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

#include <QHBoxLayout>

namespace marrowby {

DayActionButton::DayActionButton(ReviewWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&workspace, &ReviewWorkspace::commandAvailabilityChanged, this,
            &DayActionButton::refresh);
    for (auto changed : {&ReviewModel::approvalChanged, &ReviewModel::dayStatusChanged})
        connect(workspace.model(), changed, this, &DayActionButton::refresh);
    refresh();
}

void DayActionButton::refresh() {
    const ReviewDayAction action = reviewDayAction(m_workspace);
    // An equal action needs no work, while the very first call always builds a button.
    if (m_button && action == m_action)
        return;
    // Another action, or the same one changing between available and not, is a new button.
    if (!m_button || action.kind != m_action.kind || action.isAvailable != m_action.isAvailable) {
        // On the first call this deletes a null pointer, which does nothing; the old button leaves
        // the layout before the new one is added, so the row holds one button.
        delete m_button;
        m_button = new ToolbarButton(action.title,
                                     action.isAvailable ? ToolbarButton::Prominence::primary
                                                        : ToolbarButton::Prominence::standard,
                                     std::nullopt, false, this);
        layout()->addWidget(m_button);
        connect(m_button, &QPushButton::clicked, this, [this] {
            startDetached(runReviewDayAction(&m_workspace), "Running the day's action");
        });
    }
    m_action = action;
    // Title and help can change without a new button, so they are set on every pass.
    m_button->setText(action.title);
    m_button->setToolTip(action.help);
    m_button->setEnabled(action.isAvailable);
}

} // namespace marrowby
