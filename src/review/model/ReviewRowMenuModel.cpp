/*
 * Decides what a right click on a review timeline row offers, builds the full subject menu's items
 * and its "Assign" choices, and routes the chosen command to the workspace, the review model or
 * app navigation. The menu's row sets labels, some enabled states and the subject that "Split…"
 * opens; model edits act on the current selection and are started detached, so the menu never
 * waits for them. Manual-work and idle rows skip the full menu and get one item, which
 * `runSingleItem` turns straight into a sheet.
 */
#include "review/model/ReviewRowMenuModel.h"

#include "app/AppNavigation.h"
#include "app/DetachedTask.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

namespace marrowby {

ReviewRowMenuModel::ReviewRowMenuModel(ReviewWorkspace& workspace, AppNavigation& navigation,
                                       ReviewSubject row)
    : m_workspace(workspace), m_navigation(navigation), m_row(std::move(row)) {}

// A reviewed item is checked before a block, so a row carrying one is judged by its origin. Only
// idle segments get a menu of their own; any other segment, or an empty row, yields `none`.
ReviewRowMenuModel::RowMenuKind ReviewRowMenuModel::rowMenuKind(const ReviewTimelineItem& row) {
    if (const ReviewedWorkItem* item = row.reviewedItem())
        return item->origin() == ReviewedItemOrigin::manual ? RowMenuKind::editManualWork
                                                            : RowMenuKind::subject;
    if (row.workBlock())
        return RowMenuKind::subject;
    if (const ActivitySegment* segment = row.segment();
        segment && segment->kind == ActivityKind::idle)
        return RowMenuKind::convertIdleToWork;
    return RowMenuKind::none;
}

std::optional<ReviewSubject> ReviewRowMenuModel::subjectOf(const ReviewTimelineItem& row) {
    if (const ReviewedWorkItem* item = row.reviewedItem())
        return ReviewSubject::reviewed(*item);
    if (const WorkBlock* block = row.workBlock())
        return ReviewSubject::derived(*block);
    return std::nullopt;
}

QString ReviewRowMenuModel::singleItemTitle(RowMenuKind kind) {
    switch (kind) {
    case RowMenuKind::editManualWork:
        return QStringLiteral("Edit\u2026");
    case RowMenuKind::convertIdleToWork:
        return QStringLiteral("Convert to Work\u2026");
    case RowMenuKind::none:
    case RowMenuKind::subject:
        break;
    }
    return {};
}

// The kind is worked out again from the row, so `*row.reviewedItem()` is only dereferenced when
// `rowMenuKind` found a reviewed item of manual origin.
void ReviewRowMenuModel::runSingleItem(ReviewWorkspace& workspace, const ReviewTimelineItem& row) {
    switch (rowMenuKind(row)) {
    case RowMenuKind::editManualWork:
        workspace.setSheet(ReviewSheet::editManualWork(*row.reviewedItem()));
        return;
    case RowMenuKind::convertIdleToWork:
        // The draft spans exactly the idle row's start and end, so converting covers the whole
        // idle stretch unless the user changes it.
        workspace.setSheet(ReviewSheet::convertIdleToWork(ManualWorkDraft{
            row.start(), row.end(), std::nullopt, std::nullopt, true, std::nullopt}));
        return;
    case RowMenuKind::none:
    case RowMenuKind::subject:
        return;
    }
}

// An ignored observed row disables "Assign", the billable item and "Split…". "Split…" also needs
// exactly one selected subject, since it divides a single interval. Merge, Ignore and Create Rule
// follow the workspace's and model's view of the selection, not this row. "Show Source Details" is
// always enabled. The trailing `true` on "Split…" and "Create Rule…" sets `separatorBefore`.
QList<ReviewRowMenuModel::Item> ReviewRowMenuModel::items() const {
    const ReviewModel& model = *m_workspace.model();
    const bool rowEditable = !m_row.isIgnoredObservedItem();
    return {
        {Command::assign, QStringLiteral("Assign"), rowEditable,
         QStringLiteral("Assign this work to a client and project")},
        {Command::billable,
         m_row.isBillable() ? QStringLiteral("Non-billable") : QStringLiteral("Billable"),
         rowEditable, QStringLiteral("Whether this work is billable")},
        {Command::split, QStringLiteral("Split\u2026"),
         model.selectedSubjectIDs().size() == 1 && rowEditable,
         QStringLiteral("Divide this interval in two"), true},
        {Command::mergeWithNext, QStringLiteral("Merge with Next"),
         m_workspace.commandAvailability().canMergeWithNext, QString()},
        {Command::ignore, QStringLiteral("Ignore"), model.canIgnoreSelection(),
         QStringLiteral("Says this time was not work. The observed evidence stays recorded.")},
        {Command::createRuleFromSelection, QStringLiteral("Create Rule from Selection\u2026"),
         model.canCreateRuleFromSelection(),
         QStringLiteral(
             "Only available when the selection agrees on one assignment and one application"),
         true},
        {Command::showSourceDetails, QStringLiteral("Show Source Details"), true, QString()},
    };
}

// Archived clients are skipped, and so are archived projects. A client with no active project
// still appears, with an empty project list. Every project is scanned once per kept client.
QList<ReviewRowMenuModel::ClientChoice> ReviewRowMenuModel::assignClients() const {
    const ReviewModel& model = *m_workspace.model();
    QList<ClientChoice> clients;
    for (const Client& client : model.clients()) {
        if (client.isArchived)
            continue;
        ClientChoice choice{client.id, client.name, {}};
        for (const Project& project : model.projects()) {
            if (project.clientID == client.id && !project.isArchived)
                choice.projects << ProjectChoice{project.id, project.name};
        }
        clients << choice;
    }
    return clients;
}

// Archived clients count here, so when every client is archived the submenu has neither this
// heading nor any choice.
bool ReviewRowMenuModel::showsNoClientsYet() const {
    return m_workspace.model()->clients().isEmpty();
}

QString ReviewRowMenuModel::noClientsYetText() {
    return QStringLiteral("No clients yet");
}

void ReviewRowMenuModel::run(Command command) {
    ReviewModel& model = *m_workspace.model();
    switch (command) {
    case Command::assign:
        return;
    case Command::billable:
        // The row's own flag decides the value; it applies to the whole selection.
        startDetached(model.setBillable(!m_row.isBillable()), "Changing billable");
        return;
    // Opens the split sheet on the menu's own row, not on the selection.
    case Command::split:
        m_workspace.setSheet(ReviewSheet::split(m_row.id()));
        return;
    case Command::mergeWithNext:
        // Merging is started only while the workspace reports merge candidates; otherwise the
        // command does nothing.
        if (m_workspace.mergeCandidateIDs())
            startDetached(m_workspace.mergeWithNext(), "Merging with the next item");
        return;
    case Command::ignore:
        startDetached(m_workspace.runCommand(model.toggleIgnored()), "Ignoring");
        return;
    // Without a proposal for the selection nothing opens and nothing is reported.
    case Command::createRuleFromSelection:
        if (const std::optional<RuleSuggestion> suggestion = model.selectionRuleProposal())
            m_navigation.showRuleProposal(suggestion->proposal());
        return;
    case Command::showSourceDetails:
        m_workspace.setInspectorPresented(true);
        return;
    }
}

// The billable flag falls back to true when `projectID` matches no known project.
void ReviewRowMenuModel::assign(const QUuid& clientID, const QUuid& projectID) {
    ReviewModel& model = *m_workspace.model();
    bool billable = true;
    for (const Project& project : model.projects()) {
        if (project.id == projectID) {
            billable = project.defaultBillable;
            break;
        }
    }
    // Clears the dismissal before the edit, so a rule suggestion that follows from this correction
    // can show its card.
    m_workspace.setRuleSuggestionDismissed(false);
    startDetached(model.assign(clientID, projectID, billable), "Assigning");
}

} // namespace marrowby
