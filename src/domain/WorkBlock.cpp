/*
 * Derives views of a work block from its lineage of source pieces, its rule attribution and the
 * user's review. resolution ranks the review above the attribution. The other methods walk lineage
 * in order, so their lists follow that order unless they sort.
 */
#include "domain/WorkBlock.h"

#include <algorithm>

namespace marrowby {

// Order matters: ignoring beats a review assignment, a review assignment hides any rule conflict,
// and conflicts only count once the attribution has an assignment.
WorkBlock::Resolution WorkBlock::resolution() const {
    if (review.isIgnored)
        return Resolution::ignored;
    if (review.assignment)
        return Resolution::assignedInReview;
    if (!attribution.assignment)
        return Resolution::unassigned;
    if (!attribution.conflictingRuleIDs.isEmpty())
        return Resolution::needsReview;
    return Resolution::suggested;
}

QList<QUuid> WorkBlock::sourceSegmentIDs() const {
    QList<QUuid> ids;
    ids.reserve(lineage.size());
    for (const WorkBlockSegment& piece : lineage)
        ids << piece.sourceSegmentID;
    return ids;
}

QList<ReviewedSourceSlice> WorkBlock::sourceSlices() const {
    QList<ReviewedSourceSlice> slices;
    slices.reserve(lineage.size());
    for (const WorkBlockSegment& piece : lineage)
        slices << ReviewedSourceSlice{piece.sourceSegmentID, piece.segment.start,
                                      piece.segment.end};
    return slices;
}

// Sums durations per application, drops the block's own application, then sorts longest first.
// stable_sort keeps first-appearance order among equal totals, so two applications of 30 s each
// stay in the order they first appeared.
QList<WorkBlock::ApplicationShare> WorkBlock::applicationShares() const {
    QList<ApplicationShare> shares; // in order of first appearance
    for (const WorkBlockSegment& piece : lineage) {
        // Pieces with no application contribute to no share.
        if (!piece.segment.application)
            continue;
        auto found = std::find_if(shares.begin(), shares.end(), [&](const ApplicationShare& s) {
            return s.application == *piece.segment.application;
        });
        if (found == shares.end())
            shares << ApplicationShare{*piece.segment.application, piece.segment.duration()};
        else
            found->duration += piece.segment.duration();
    }
    shares.removeIf([&](const ApplicationShare& s) { return s.application == application; });
    std::stable_sort(shares.begin(), shares.end(),
                     [](const ApplicationShare& a, const ApplicationShare& b) {
                         return a.duration > b.duration;
                     });
    return shares;
}

// The first piece, in lineage order, with the block's own application and some context; nothing
// when no such piece exists.
std::optional<FocusedContext> WorkBlock::primaryContext() const {
    for (const WorkBlockSegment& piece : lineage) {
        if (piece.segment.application == application && !piece.segment.context.isNone())
            return piece.segment.context;
    }
    return std::nullopt;
}

// Each context appears once, in first-appearance order, including a none context; contains scans
// the list, so cost grows with the square of the distinct count.
QList<FocusedContext> WorkBlock::distinctContexts() const {
    QList<FocusedContext> contexts;
    for (const WorkBlockSegment& piece : lineage) {
        if (!contexts.contains(piece.segment.context))
            contexts << piece.segment.context;
    }
    return contexts;
}

size_t qHash(const WorkBlock& block, size_t seed) {
    return qHashMulti(seed, block.id, block.start, block.end, block.lineage, block.application,
                      block.attribution, block.review, block.reducedContextSegmentCount);
}

} // namespace marrowby
