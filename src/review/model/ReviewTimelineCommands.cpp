/*
 * Implements the timeline list's behaviour apart from drawing, over the workspace's model. It
 * filters rows by search text, handles three keys, and composes the day strip label for one row.
 * visibleItems and dayStripLabel only read the model. handleKey changes the selection, presents
 * the inspector, or starts the ignore command without waiting for it.
 */
#include "review/model/ReviewTimelineCommands.h"

#include "app/DetachedTask.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewRowContent.h"
#include "review/model/ReviewTextFormatting.h"
#include "review/model/ReviewWorkspace.h"

namespace marrowby::review_timeline {

QList<ReviewTimelineItem> visibleItems(const ReviewModel& model, const QString& searchText,
                                       const QLocale& locale) {
    // Trimming makes whitespace-only search show every row, and the trimmed text is what
    // matchesSearch receives.
    const QString query = searchText.trimmed();
    if (query.isEmpty())
        return model.items();
    QList<ReviewTimelineItem> visible;
    for (const ReviewTimelineItem& item : model.items()) {
        if (model.matchesSearch(item, query, locale))
            visible << item;
    }
    return visible;
}

bool handleKey(ReviewWorkspace& workspace, Key key) {
    switch (key) {
    case Key::escape:
        workspace.model()->setSelectedSubjectIDs({});
        return true;
    case Key::enter:
        workspace.setInspectorPresented(true);
        workspace.presentInspector();
        return true;
    case Key::deleteBackward:
        // Returning false when ignoring is unavailable lets the caller pass the key on.
        if (!workspace.commandAvailability().canIgnore)
            return false;
        // Runs on; the notice is set once the edit is over.
        startDetached(workspace.runCommand(workspace.model()->toggleIgnored()), "Ignoring");
        return true;
    }
    return false;
}

QString dayStripLabel(const ReviewModel& model, const QUuid& id, const QLocale& locale,
                      const QTimeZone& timeZone) {
    const QList<ReviewTimelineItem>& items = model.items();
    const auto found =
        std::find_if(items.cbegin(), items.cend(),
                     [&](const ReviewTimelineItem& item) { return item.id() == id; });
    if (found == items.cend())
        return {};
    const QString range = reviewTimeRange(found->start(), found->end(), locale, timeZone);
    const QString unassigned = range + QStringLiteral(" \u00B7 Unassigned");
    std::optional<AttributionAssignment> assignment;
    // A reviewed item uses its own assignment. A block with an unassigned or needs-review
    // resolution reads "Unassigned" whatever it carries; otherwise the review's assignment wins
    // over the attribution's. Segments and brief rows set none, so they read "Unassigned".
    if (const ReviewedWorkItem* item = found->reviewedItem()) {
        assignment = item->assignment();
    } else if (const WorkBlock* block = found->workBlock()) {
        const WorkBlock::Resolution resolution = block->resolution();
        if (resolution == WorkBlock::Resolution::unassigned ||
            resolution == WorkBlock::Resolution::needsReview)
            return unassigned;
        assignment =
            block->review.assignment ? block->review.assignment : block->attribution.assignment;
    }
    if (!assignment)
        return unassigned;
    const std::optional<QString> client = model.clientName(assignment->clientID);
    const std::optional<QString> project = model.projectName(assignment->projectID);
    // If either name cannot be resolved, the row reads "Unassigned" rather than showing a partial
    // label.
    if (!client || !project)
        return unassigned;
    return range + QStringLiteral(" \u00B7 ") + *client + QStringLiteral(" \u00B7 ") + *project;
}

} // namespace marrowby::review_timeline
