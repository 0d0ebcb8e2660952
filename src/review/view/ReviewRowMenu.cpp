/*
 * Builds a QMenu from the row menu model's items: each item becomes an action that calls the
 * model's run with its command, except the assign command, which becomes a submenu of clients,
 * each holding its projects, wired to the model's assign. Actions are kept by command so callers
 * can look them up, and each shows its help as a tooltip, or its title when there is no help. The
 * static openers create menus that delete themselves on close; rows that are not subjects get a
 * one-item plain menu or none at all.
 */
#include "review/view/ReviewRowMenu.h"

namespace marrowby {

using Command = ReviewRowMenuModel::Command;

ReviewRowMenu::ReviewRowMenu(ReviewWorkspace& workspace, AppNavigation& navigation,
                             ReviewSubject row, QWidget* parent)
    : QMenu(parent), m_model(workspace, navigation, std::move(row)) {
    setToolTipsVisible(true);
    for (const ReviewRowMenuModel::Item& item : m_model.items()) {
        if (item.separatorBefore)
            addSeparator();
        QAction* action = nullptr;
        // The assign item is a submenu, so its enabled state and tooltip are set on the submenu's
        // own action.
        if (item.command == Command::assign) {
            m_assign = addMenu(item.title);
            action = m_assign->menuAction();
            buildAssignMenu();
        } else {
            action = addAction(item.title);
            connect(action, &QAction::triggered, this,
                    [this, command = item.command] { m_model.run(command); });
        }
        // Disabled actions still get their tooltip below, since tooltips are turned on for the
        // whole menu.
        action->setEnabled(item.isEnabled);
        action->setToolTip(item.help.isEmpty() ? item.title : item.help);
        m_actions.insert(item.command, action);
    }
}

void ReviewRowMenu::buildAssignMenu() {
    m_assign->setToolTipsVisible(true);
    // A disabled line explains the empty list instead of leaving the submenu blank.
    if (m_model.showsNoClientsYet())
        m_assign->addAction(ReviewRowMenuModel::noClientsYetText())->setEnabled(false);
    for (const ReviewRowMenuModel::ClientChoice& client : m_model.assignClients()) {
        QMenu* projects = m_assign->addMenu(client.name);
        for (const ReviewRowMenuModel::ProjectChoice& project : client.projects) {
            connect(projects->addAction(project.name), &QAction::triggered, this,
                    [this, clientID = client.id, projectID = project.id] {
                        m_model.assign(clientID, projectID);
                    });
        }
    }
}

ReviewRowMenu* ReviewRowMenu::popUp(ReviewWorkspace& workspace, AppNavigation& navigation,
                                    ReviewSubject row, QPoint globalPos, QWidget* parent) {
    auto* menu = new ReviewRowMenu(workspace, navigation, std::move(row), parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return menu;
}

QMenu* ReviewRowMenu::popUpForRow(ReviewWorkspace& workspace, AppNavigation& navigation,
                                  const ReviewTimelineItem& row, QPoint globalPos,
                                  QWidget* parent) {
    using Kind = ReviewRowMenuModel::RowMenuKind;
    const Kind kind = ReviewRowMenuModel::rowMenuKind(row);
    if (kind == Kind::none)
        return nullptr;
    if (kind == Kind::subject)
        return popUp(workspace, navigation, *ReviewRowMenuModel::subjectOf(row), globalPos, parent);
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(menu->addAction(ReviewRowMenuModel::singleItemTitle(kind)),
                     &QAction::triggered, menu,
                     [&workspace, row] { ReviewRowMenuModel::runSingleItem(workspace, row); });
    menu->popup(globalPos);
    return menu;
}

} // namespace marrowby
