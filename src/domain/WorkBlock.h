#pragma once

#include "domain/ReviewedSourceSlice.h"
#include "domain/WorkBlockSegment.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace marrowby {

// Adjacent observed work that agrees on application, context and attribution and that nobody
// has turned into reviewed work yet. Built by the review engine whenever a day is loaded or
// edited; never stored.
struct WorkBlock {
    // Time spent in another application inside the block.
    struct ApplicationShare {
        ApplicationIdentity application;
        double duration = 0.0;
        bool operator==(const ApplicationShare&) const = default;
    };

    enum class Resolution { suggested, needsReview, unassigned, assignedInReview, ignored };

    QUuid id;
    Instant start;
    Instant end;
    QList<WorkBlockSegment> lineage; // in time order
    ApplicationIdentity application;
    AttributionEvaluation attribution;
    SegmentReview review;
    int reducedContextSegmentCount = 0;

    Resolution resolution() const;
    // The stored segment of every piece, in lineage order, duplicates kept.
    QList<QUuid> sourceSegmentIDs() const;
    // One slice per piece, in lineage order: the slices of a reviewed item made from the block.
    QList<ReviewedSourceSlice> sourceSlices() const;
    // Other applications' time inside the block, longest first.
    QList<ApplicationShare> applicationShares() const;
    // The first window or document title of a piece of the block's own application.
    std::optional<FocusedContext> primaryContext() const;
    // The pieces' contexts in order of first appearance, `none` included.
    QList<FocusedContext> distinctContexts() const;

    bool operator==(const WorkBlock&) const = default;
};

inline size_t qHash(const WorkBlock::ApplicationShare& share, size_t seed = 0) {
    return qHashMulti(seed, share.application, share.duration);
}

inline size_t qHash(WorkBlock::Resolution resolution, size_t seed = 0) {
    return qHash(int(resolution), seed);
}

size_t qHash(const WorkBlock& block, size_t seed = 0);

} // namespace marrowby
