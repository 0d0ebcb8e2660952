/*
 * Plans and records merging neighbouring review rows into one reviewed item; each row holds either
 * a derived block or a stored item, and the helpers here read whichever is present. plan sorts the
 * rows and checks each adjacent pair for day, adjacency and structural gaps. It then checks
 * ignored work, provenance, assignment and description, and builds the merged item from all rows'
 * slices. mutation turns the result into one upsert plus deletions of the stored rows.
 */
#include "review/engine/ReviewedMerge.h"

#include "domain/EditRefusal.h"
#include "domain/TextFormats.h"
#include "review/engine/ReviewedItemsFromBlocks.h"

#include <algorithm>

namespace marrowby {

namespace {

[[noreturn]] void refuse(ReviewedEditProblem::Kind kind) {
    throw ReviewedEditProblem::of(kind);
}

bool isIgnored(const ReviewSubject& row) {
    if (const WorkBlock* block = row.block())
        return block->review.isIgnored;
    // A row that is not a block is read as an item.
    return row.item()->disposition() == ReviewedItemDisposition::ignored;
}

bool isManual(const ReviewSubject& row) {
    const ReviewedWorkItem* item = row.item();
    return item && item->origin() == ReviewedItemOrigin::manual;
}

std::optional<AttributionAssignment> rowAssignment(const ReviewSubject& row) {
    if (const WorkBlock* block = row.block())
        return effectiveAssignment(*block);
    return row.item()->assignment();
}

QList<ReviewedSourceSlice> rowSlices(const ReviewSubject& row) {
    if (const WorkBlock* block = row.block())
        return block->sourceSlices();
    return row.item()->slices();
}

} // namespace

ReviewedWorkItem ReviewedMerge::plan(const QList<ReviewSubject>& rows,
                                     const QList<ActivitySegment>& segments,
                                     const CalendarContext& calendar) {
    using Kind = ReviewedEditProblem::Kind;
    if (rows.size() < 2)
        refuse(Kind::mergeRequiresAtLeastTwoItems);

    QList<ReviewSubject> sorted = rows;
    // The stable sort keeps the given order of rows with equal start and equal identifier text.
    std::stable_sort(sorted.begin(), sorted.end(), subjectPrecedes);

    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const ReviewSubject& earlier = sorted[i - 1];
        const ReviewSubject& later = sorted[i];
        // Days compare the calendar dates of the starts, so rows at 23:30 and at 0:00 the next day
        // are refused even when they touch.
        if (calendar.date(earlier.start()) != calendar.date(later.start()))
            refuse(Kind::mergeRequiresOneDay);
        // Rows must touch exactly, so any hole or overlap is refused. Only a hole containing a
        // non-work segment gets the structural-gap refusal, because hasStructuralGap returns false
        // for an overlap.
        if (earlier.end() != later.start()) {
            refuse(hasStructuralGap(earlier.end(), later.start(), segments)
                       ? Kind::mergeRejectsStructuralGap
                       : Kind::mergeRequiresAdjacentIntervals);
        }
    }

    if (std::any_of(sorted.cbegin(), sorted.cend(), isIgnored))
        refuse(Kind::mergeRejectsIgnoredWork);

    const qsizetype manualCount = std::count_if(sorted.cbegin(), sorted.cend(), isManual);
    // The rows must be all manual or none manual: one manual row out of three is refused, while
    // zero or three pass.
    if (manualCount != 0 && manualCount != sorted.size())
        refuse(Kind::mergeRequiresSameProvenance);

    const std::optional<AttributionAssignment> assignment = rowAssignment(sorted.first());
    for (const ReviewSubject& row : std::as_const(sorted)) {
        if (rowAssignment(row) != assignment)
            refuse(Kind::mergeRequiresSameAssignment);
    }
    // Reached when every row agrees on having no assignment, which the equality loop lets through.
    if (!assignment)
        refuse(Kind::mergeRequiresSameAssignment);

    // Several rows may carry one description; two different ones would lose one of them.
    std::optional<QString> description;
    for (const ReviewSubject& row : std::as_const(sorted)) {
        // Block rows carry no description, so only reviewed items can supply one.
        const ReviewedWorkItem* item = row.item();
        if (!item || !item->description())
            continue;
        if (!description)
            description = item->description();
        else if (*description != *item->description())
            refuse(Kind::mergeWouldDiscardDescription);
    }

    QList<ReviewedSourceSlice> slices;
    // Every row's slices are kept, so the merged item keeps the recorded time of all its parts.
    for (const ReviewSubject& row : std::as_const(sorted))
        slices.append(rowSlices(row));
    const ReviewedItemOrigin origin = manualCount == sorted.size()
                                          ? ReviewedItemOrigin::manual
                                          : ReviewedItemOrigin::observedReviewed;
    // The merged item runs from the first row's start to the last row's end, on the calendar day
    // of that start.
    const Instant start = sorted.first().start();
    return ReviewedWorkItem(QUuid::createUuid(), calendar.day(start), start, sorted.last().end(),
                            origin, *assignment, description, std::move(slices),
                            ReviewedItemDisposition::included, calendar);
}

ReviewedLayerMutation ReviewedMerge::mutation(const QList<ReviewSubject>& rows,
                                              const ReviewedWorkItem& merged) {
    ReviewedLayerMutation mutation;
    // The merged item has a new identifier, so the upsert overwrites nothing; the old items leave
    // only through the deletions.
    mutation.upserts = {merged};
    for (const ReviewSubject& row : rows) {
        if (const ReviewedWorkItem* item = row.item())
            mutation.deletions.append(item->id());
    }
    return mutation;
}

bool ReviewedMerge::subjectPrecedes(const ReviewSubject& a, const ReviewSubject& b) {
    if (a.start() != b.start())
        return a.start() < b.start();
    return uuidTextLess(a.id(), b.id());
}

bool ReviewedMerge::hasStructuralGap(Instant holeStart, Instant holeEnd,
                                     const QList<ActivitySegment>& segments) {
    if (!(holeEnd > holeStart))
        return false;
    return std::any_of(segments.cbegin(), segments.cend(), [&](const ActivitySegment& segment) {
        // Any non-work segment overlapping the hole by a positive length counts, even one reaching
        // beyond it; work segments never count.
        return segment.kind != ActivityKind::work && segment.start < holeEnd &&
               segment.end > holeStart;
    });
}

} // namespace marrowby
