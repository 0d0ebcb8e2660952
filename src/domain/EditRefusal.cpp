/*
 * Builds the sentences shown for refused edits of the reviewed layer. `of` makes a problem of any
 * kind but the one that carries a reason. `reasonText` turns an assignment-target problem into a
 * clause, and `errorDescription` picks one fixed sentence per kind, putting that clause inside the
 * sentence for a target that cannot receive new work. Both switches return an empty string only
 * for a value outside their listed cases.
 */
#include "domain/EditRefusal.h"

namespace marrowby {

// In a build where the assertion is compiled out, the reason-carrying kind still gets
// clientMissing, so errorDescription has a clause. Every other kind gets no reason, so two
// problems of the same kind compare and hash equal.
ReviewedEditProblem ReviewedEditProblem::of(Kind kind) {
    // A reason-carrying case without its reason would have no sentence to show.
    Q_ASSERT(kind != Kind::targetCannotReceiveNewWork);
    return ReviewedEditProblem(kind, kind == Kind::targetCannotReceiveNewWork
                                         ? std::optional(AssignmentTargetProblem::clientMissing)
                                         : std::nullopt);
}

// Each clause follows "cannot receive new work: " in lower case with no full stop, because
// errorDescription adds the stop.
QString reasonText(AssignmentTargetProblem problem) {
    switch (problem) {
    case AssignmentTargetProblem::clientMissing:
        return QStringLiteral("its client is no longer in the client list");
    case AssignmentTargetProblem::projectMissing:
        return QStringLiteral("its project is no longer in the client list");
    case AssignmentTargetProblem::clientArchived:
        return QStringLiteral("its client is archived");
    case AssignmentTargetProblem::projectArchived:
        return QStringLiteral("its project is archived");
    case AssignmentTargetProblem::projectBelongsToAnotherClient:
        return QStringLiteral("its project belongs to a different client");
    }
    // Reached only for a value outside the listed enumerators; the refusal then ends in an empty
    // clause.
    return {};
}

QString ReviewedEditProblem::errorDescription() const {
    switch (m_kind) {
    case Kind::targetCannotReceiveNewWork:
        // value_or falls back to clientMissing when no reason is set, the same fallback `of` uses.
        // With projectArchived the sentence reads "That client or project cannot receive new work:
        // its project is archived."
        return QStringLiteral("That client or project cannot receive new work: ") +
               reasonText(m_reason.value_or(AssignmentTargetProblem::clientMissing)) +
               QLatin1Char('.');
    case Kind::ignoredItemIsBusinessReadOnly:
        return QStringLiteral(
            "Work you marked as not work keeps the client, project, billable state and "
            "description it had, so restoring it brings back exactly what you set aside. Restore "
            "it to work first, then edit it.");
    case Kind::splitPointNotInsideInterval:
        return QStringLiteral("Choose a time inside the block, not at either end.");
    case Kind::splitPointOutsideDay:
        return QStringLiteral("A block cannot be split across a day boundary.");
    case Kind::mergeRequiresAdjacentIntervals:
        return QStringLiteral(
            "Only adjacent blocks with the same client and project can be merged.");
    case Kind::mergeRequiresOneDay:
        return QStringLiteral("Work in different days cannot be merged.");
    case Kind::mergeRejectsStructuralGap:
        return QStringLiteral("There is idle time or a capture gap between these, so they are not "
                              "one stretch of work.");
    case Kind::mergeRequiresSameAssignment:
        return QStringLiteral(
            "Work with different clients, projects or billable states cannot be merged.");
    case Kind::mergeRequiresSameProvenance:
        return QStringLiteral("Manual work and observed work cannot be merged.");
    case Kind::mergeRejectsIgnoredWork:
        return QStringLiteral(
            "Work you marked as not work cannot be merged. Restore it to work first.");
    case Kind::mergeWouldDiscardDescription:
        return QStringLiteral("Both parts have their own description. Clear one before merging.");
    case Kind::mergeRequiresAtLeastTwoItems:
        return QStringLiteral("Select two or more adjacent blocks to merge.");
    case Kind::workHasNoAssignment:
        return QStringLiteral(
            "Assign this work to a client and project before making it structural.");
    case Kind::manualWorkOverlapsIncludedWork:
        return QStringLiteral("That time is already accounted for. Split, ignore or adjust the "
                              "existing work first.");
    case Kind::manualIntervalInvalid:
        return QStringLiteral("Missing work must be a positive interval inside one day.");
    }
    return {};
}

} // namespace marrowby
