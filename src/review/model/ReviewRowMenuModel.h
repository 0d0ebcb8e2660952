#pragma once

#include "domain/ReviewSubject.h"
#include "review/model/ReviewTimelineItem.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace marrowby {

class AppNavigation;
class ReviewWorkspace;

// The context menu of one subject row of the review timeline. Its edits act on the selection,
// which need not hold the row the menu was opened on; the row itself decides only the title of
// the billable item, whether "Assign", the billable item and "Split…" are enabled, and which
// subject "Split…" opens. Built afresh each time the menu opens.
class ReviewRowMenuModel {
public:
    enum class Command {
        assign,
        billable,
        split,
        mergeWithNext,
        ignore,
        createRuleFromSelection,
        showSourceDetails
    };

    struct Item {
        Command command;
        QString title;
        bool isEnabled = false;
        QString help; // empty: the item has none
        bool separatorBefore = false;
        bool operator==(const Item&) const = default;
    };

    struct ProjectChoice {
        QUuid id;
        QString name;
        bool operator==(const ProjectChoice&) const = default;
    };
    struct ClientChoice {
        QUuid id;
        QString name;
        QList<ProjectChoice> projects; // active projects, in the model's order
        bool operator==(const ClientChoice&) const = default;
    };

    ReviewRowMenuModel(ReviewWorkspace& workspace, AppNavigation& navigation, ReviewSubject row);

    // What a timeline row offers on a right click: this menu for blocks and observed reviewed
    // items, a single "Edit…" for manual work, a single "Convert to Work…" for idle time, and
    // nothing for other evidence and brief activity.
    enum class RowMenuKind { none, subject, editManualWork, convertIdleToWork };
    static RowMenuKind rowMenuKind(const ReviewTimelineItem& row);
    // The subject of a block or reviewed row; none for other rows.
    static std::optional<ReviewSubject> subjectOf(const ReviewTimelineItem& row);
    // The one item of the manual-work and idle menus, and the sheet it opens.
    static QString singleItemTitle(RowMenuKind kind);
    static void runSingleItem(ReviewWorkspace& workspace, const ReviewTimelineItem& row);

    const ReviewSubject& row() const { return m_row; }
    // Top to bottom, disabled items included.
    QList<Item> items() const;
    // "Assign": the active clients, each with its active projects.
    QList<ClientChoice> assignClients() const;
    // "No clients yet" heads the "Assign" submenu only while there are no clients at all.
    bool showsNoClientsYet() const;
    static QString noClientsYetText();

    // Runs a command (not `assign`, which needs a project) without waiting for its edit.
    void run(Command command);
    // Assigns the selection to `projectID` of `clientID`, billable as the project's default.
    void assign(const QUuid& clientID, const QUuid& projectID);

private:
    ReviewWorkspace& m_workspace;
    AppNavigation& m_navigation;
    ReviewSubject m_row;
};

} // namespace marrowby
