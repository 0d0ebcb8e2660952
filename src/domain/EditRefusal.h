#pragma once

#include "domain/AssignmentTargetProblem.h"
#include "domain/FailureText.h"

#include <QString>
#include <optional>

namespace marrowby {

// Why an edit of the reviewed layer was refused. The review screen shows the sentence in its
// notice line instead of applying the edit; nothing is stored.
class ReviewedEditProblem : public DescribedFailure {
public:
    enum class Kind {
        targetCannotReceiveNewWork,
        ignoredItemIsBusinessReadOnly,
        splitPointNotInsideInterval,
        splitPointOutsideDay,
        mergeRequiresAdjacentIntervals,
        mergeRequiresOneDay,
        mergeRejectsStructuralGap,
        mergeRequiresSameAssignment,
        mergeRequiresSameProvenance,
        mergeRejectsIgnoredWork,
        mergeWouldDiscardDescription,
        mergeRequiresAtLeastTwoItems,
        workHasNoAssignment,
        manualWorkOverlapsIncludedWork,
        manualIntervalInvalid,
    };

    static ReviewedEditProblem targetCannotReceiveNewWork(AssignmentTargetProblem reason) {
        return ReviewedEditProblem(Kind::targetCannotReceiveNewWork, reason);
    }
    // Any case but `targetCannotReceiveNewWork`, which needs its reason.
    static ReviewedEditProblem of(Kind kind);

    Kind kind() const { return m_kind; }
    // Only for `targetCannotReceiveNewWork`.
    std::optional<AssignmentTargetProblem> reason() const { return m_reason; }

    // The sentence shown to the user.
    QString errorDescription() const;
    QString message() const { return errorDescription(); }
    QString failureSentence() const override { return errorDescription(); }

    bool operator==(const ReviewedEditProblem&) const = default;

private:
    ReviewedEditProblem(Kind kind, std::optional<AssignmentTargetProblem> reason)
        : m_kind(kind), m_reason(reason) {}
    Kind m_kind;
    std::optional<AssignmentTargetProblem> m_reason;
};

// The words that name an assignment problem inside a refusal ("its client is archived").
QString reasonText(AssignmentTargetProblem problem);

inline size_t qHash(const ReviewedEditProblem& problem, size_t seed = 0) {
    seed = qHash(int(problem.kind()), seed);
    return problem.reason() ? qHash(*problem.reason(), seed) : seed;
}

} // namespace marrowby
