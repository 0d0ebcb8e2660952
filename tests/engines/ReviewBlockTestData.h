/*
 * Builds hand-made work blocks and reviewed items for the reviewed-layer tests, on top of the
 * segment and calendar builders in ReviewTestData.h, and turns the two kinds of review failure
 * into values a test can compare. A block is made from a list of pieces, and each piece becomes
 * one lineage entry over an editor work segment. ignoredBlock returns a copy marked as ignored.
 * The two catch helpers run an operation and return the failure of the expected kind, and they
 * record a test failure when nothing is thrown or the other kind is.
 */
#pragma once

#include "ReviewTestData.h"
#include "domain/EditRefusal.h"
#include "domain/WorkBlock.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Hand-made derived blocks and reviewed items for the reviewed-layer tests. Times are seconds
// after the test base (see ReviewTestData.h).
namespace marrowby::reviewtest {

// One stretch of a source segment, in seconds after the test base; block() takes the first piece's
// from and the last piece's to as the block's bounds.
struct Piece {
    QUuid segmentID;
    double from;
    double to;
};

// A block over the pieces (from the first piece's start to the last one's end).
inline WorkBlock block(QUuid blockID, const QList<Piece>& pieces,
                       std::optional<AttributionAssignment> reviewAssignment = std::nullopt,
                       std::optional<AttributionAssignment> ruleAssignment = std::nullopt) {
    WorkBlock b;
    b.id = blockID;
    // The bounds follow list order, not the earliest and latest times, so pieces must come in time
    // order, and the list must not be empty, since first() and last() need an element.
    b.start = at(pieces.first().from);
    b.end = at(pieces.last().to);
    for (const Piece& piece : pieces) {
        WorkBlockSegment entry;
        // Each lineage entry gets a fresh editor work segment with the piece's own id and span,
        // and sourceSegmentID repeats that id: Piece{id(1), 0, 60} yields a segment from the base
        // to 60 s after it that traces back to id(1).
        entry.segment =
            work(piece.segmentID, QStringLiteral("org.example.Editor"), piece.from, piece.to);
        entry.sourceSegmentID = piece.segmentID;
        b.lineage.append(entry);
    }
    b.application = app(QStringLiteral("org.example.Editor"));
    // Rule and review assignments are kept apart, so a block can carry a rule result, a reviewed
    // choice, both or neither; both default to none.
    b.attribution.assignment = ruleAssignment;
    b.review.assignment = reviewAssignment;
    return b;
}

// Takes the block by value and returns the changed copy, so it can wrap a block() call directly.
inline WorkBlock ignoredBlock(WorkBlock b) {
    b.review.isIgnored = true;
    return b;
}

inline ReviewedWorkItem manualItem(QUuid itemID, double from, double to,
                                   const AttributionAssignment& assignment,
                                   std::optional<QString> description = std::nullopt) {
    const CalendarContext cal = calendar();
    // A manual item has no source slices (the empty list) and is placed on the calendar day of its
    // start.
    return ReviewedWorkItem(itemID, cal.day(at(from)), at(from), at(to), ReviewedItemOrigin::manual,
                            assignment, std::move(description), {},
                            ReviewedItemDisposition::included, cal);
}

inline ReviewedWorkItem describedItem(QUuid itemID, QUuid segmentID, double from, double to,
                                      const AttributionAssignment& assignment,
                                      std::optional<QString> description) {
    const CalendarContext cal = calendar();
    // Like reviewedItem in ReviewTestData.h but with a description; its single source slice spans
    // exactly the item's own start and end.
    return ReviewedWorkItem(
        itemID, cal.day(at(from)), at(from), at(to), ReviewedItemOrigin::observedReviewed,
        assignment, std::move(description), {ReviewedSourceSlice{segmentID, at(from), at(to)}},
        ReviewedItemDisposition::included, cal);
}

// The refusal `operation` throws; nothing (and a test failure) when it throws none or another
// kind of failure.
inline std::optional<ReviewedEditProblem::Kind>
editRefusal(const std::function<void()>& operation) {
    // An item problem here means the operation failed at a different check than expected.
    // ADD_FAILURE records this without ending the test, so the caller's check on the returned
    // nullopt fails as well.
    try {
        operation();
    } catch (const ReviewedEditProblem& problem) {
        return problem.kind();
    } catch (ReviewedItemProblem problem) {
        ADD_FAILURE() << "item problem " << problemName(problem).toStdString();
        return std::nullopt;
    }
    // Reached only when the operation returned normally; exception types other than the two caught
    // ones propagate to the test.
    ADD_FAILURE() << "no refusal";
    return std::nullopt;
}

inline std::optional<ReviewedItemProblem> itemProblem(const std::function<void()>& operation) {
    // Mirrors editRefusal with the two kinds swapped: an edit refusal is the unexpected one here.
    try {
        operation();
    } catch (ReviewedItemProblem problem) {
        return problem;
    } catch (const ReviewedEditProblem& problem) {
        ADD_FAILURE() << "edit refusal " << problem.message().toStdString();
        return std::nullopt;
    }
    ADD_FAILURE() << "no item problem";
    return std::nullopt;
}

} // namespace marrowby::reviewtest
