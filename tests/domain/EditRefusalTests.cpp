/*
 * Pins the exact sentence a user sees for each refusal an edit of reviewed work can meet, and
 * checks how refusal values compare. A table pairs each refusal with its sentence; a refusal is
 * built either from a kind alone or from a target problem. Target refusals share one opening and
 * differ only in the reason after the colon. A second test checks that equality and hashing take
 * that reason into account.
 */
#include "domain/EditRefusal.h"

#include <gtest/gtest.h>

using namespace marrowby;
using Kind = ReviewedEditProblem::Kind;

TEST(EditRefusal, EveryCaseHasItsExactSentence) {
    // Each row is compared in full, so any change of wording, punctuation or spacing fails here
    // and must be made in the expected text as well.
    const std::pair<ReviewedEditProblem, const char*> cases[] = {
        {ReviewedEditProblem::targetCannotReceiveNewWork(AssignmentTargetProblem::clientMissing),
         "That client or project cannot receive new work: its client is no longer in the client "
         "list."},
        {ReviewedEditProblem::targetCannotReceiveNewWork(AssignmentTargetProblem::projectMissing),
         "That client or project cannot receive new work: its project is no longer in the client "
         "list."},
        {ReviewedEditProblem::targetCannotReceiveNewWork(AssignmentTargetProblem::clientArchived),
         "That client or project cannot receive new work: its client is archived."},
        {ReviewedEditProblem::targetCannotReceiveNewWork(AssignmentTargetProblem::projectArchived),
         "That client or project cannot receive new work: its project is archived."},
        {ReviewedEditProblem::targetCannotReceiveNewWork(
             AssignmentTargetProblem::projectBelongsToAnotherClient),
         "That client or project cannot receive new work: its project belongs to a different "
         "client."},
        {ReviewedEditProblem::of(Kind::ignoredItemIsBusinessReadOnly),
         "Work you marked as not work keeps the client, project, billable state and description "
         "it had, so restoring it brings back exactly what you set aside. Restore it to work "
         "first, then edit it."},
        {ReviewedEditProblem::of(Kind::splitPointNotInsideInterval),
         "Choose a time inside the block, not at either end."},
        {ReviewedEditProblem::of(Kind::splitPointOutsideDay),
         "A block cannot be split across a day boundary."},
        {ReviewedEditProblem::of(Kind::mergeRequiresAdjacentIntervals),
         "Only adjacent blocks with the same client and project can be merged."},
        {ReviewedEditProblem::of(Kind::mergeRequiresOneDay),
         "Work in different days cannot be merged."},
        {ReviewedEditProblem::of(Kind::mergeRejectsStructuralGap),
         "There is idle time or a capture gap between these, so they are not one stretch of "
         "work."},
        {ReviewedEditProblem::of(Kind::mergeRequiresSameAssignment),
         "Work with different clients, projects or billable states cannot be merged."},
        {ReviewedEditProblem::of(Kind::mergeRequiresSameProvenance),
         "Manual work and observed work cannot be merged."},
        {ReviewedEditProblem::of(Kind::mergeRejectsIgnoredWork),
         "Work you marked as not work cannot be merged. Restore it to work first."},
        {ReviewedEditProblem::of(Kind::mergeWouldDiscardDescription),
         "Both parts have their own description. Clear one before merging."},
        {ReviewedEditProblem::of(Kind::mergeRequiresAtLeastTwoItems),
         "Select two or more adjacent blocks to merge."},
        {ReviewedEditProblem::of(Kind::workHasNoAssignment),
         "Assign this work to a client and project before making it structural."},
        {ReviewedEditProblem::of(Kind::manualWorkOverlapsIncludedWork),
         "That time is already accounted for. Split, ignore or adjust the existing work first."},
        {ReviewedEditProblem::of(Kind::manualIntervalInvalid),
         "Missing work must be a positive interval inside one day."},
    };
    // The expected sentence is streamed on failure, which names the row that broke.
    for (const auto& [problem, sentence] : cases)
        EXPECT_EQ(problem.errorDescription(), QString::fromUtf8(sentence)) << sentence;
    // The length of the longest sentence, 189 UTF-16 units, is checked on its own. This catches a
    // difference such as one extra space, which is hard to see in printed strings.
    EXPECT_EQ(
        ReviewedEditProblem::of(Kind::ignoredItemIsBusinessReadOnly).errorDescription().size(),
        189);
}

TEST(EditRefusal, TargetRefusalsAreEqualOnlyWithEqualReasons) {
    const auto archived =
        ReviewedEditProblem::targetCannotReceiveNewWork(AssignmentTargetProblem::clientArchived);
    // Two target refusals are equal only when their target problems match, even though both are of
    // the target kind.
    EXPECT_EQ(archived, ReviewedEditProblem::targetCannotReceiveNewWork(
                            AssignmentTargetProblem::clientArchived));
    EXPECT_NE(archived, ReviewedEditProblem::targetCannotReceiveNewWork(
                            AssignmentTargetProblem::clientMissing));
    // Refusals of two different plain kinds are unequal as well.
    EXPECT_NE(ReviewedEditProblem::of(Kind::mergeRequiresOneDay),
              ReviewedEditProblem::of(Kind::mergeRequiresSameProvenance));
    // Equal refusals must hash alike, so they can be used as keys in Qt's hashed containers.
    EXPECT_EQ(qHash(archived), qHash(ReviewedEditProblem::targetCannotReceiveNewWork(
                                   AssignmentTargetProblem::clientArchived)));
}
