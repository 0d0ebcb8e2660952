#pragma once

#include "domain/DayRevision.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/WorkBlock.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

using ::qHash;

// A reason a day cannot be marked ready to bill, in declaration order. Reported in another
// order: see ReadyToBillEligibility.
enum class ReadyToBillBlocker {
    noIncludedWork,
    unassignedWork,
    conflictedWork,
    overlappingReviewedWork,
};

// The sentence shown for a blocker.
QString sentence(ReadyToBillBlocker blocker);

inline size_t qHash(ReadyToBillBlocker blocker, size_t seed = 0) {
    return qHash(int(blocker), seed);
}

// Whether a day may be marked ready to bill: it may exactly when nothing blocks it.
struct ReadyToBillEligibility {
    // Each blocker at most once, in the reporting order: overlapping reviewed work, unassigned
    // work, conflicted work, no included work.
    QList<ReadyToBillBlocker> blockers;

    // Nothing blocks: what the review screen holds before its first day is evaluated.
    static const ReadyToBillEligibility& eligible();

    // The blockers of one day's derived blocks and reviewed items. Ignored blocks and items are
    // not looked at; a block the user assigned is neither unassigned nor conflicted whatever its
    // rules say.
    static ReadyToBillEligibility evaluate(const QList<WorkBlock>& blocks,
                                           const QList<ReviewedWorkItem>& items);

    // The blockers' sentences in list order, joined with one space; absent without a blocker.
    static std::optional<QString> reasonText(const ReadyToBillEligibility& eligibility);

    bool isEligible() const { return blockers.isEmpty(); }

    bool operator==(const ReadyToBillEligibility&) const = default;
};

inline size_t qHash(const ReadyToBillEligibility& eligibility, size_t seed = 0) {
    return qHash(eligibility.blockers, seed);
}

// The fingerprint of a day's included work: its included reviewed items as stored, and its
// derived blocks not set aside, each with the assignment it carries now (absent when it has
// none). Any change of that work (identifiers, bounds, assignment, description, slices, origin,
// work added or set aside) changes the revision; the order of the two lists does not.
ReviewedDayRevision dayRevision(const QList<ReviewedWorkItem>& items,
                                const QList<WorkBlock>& blocks);

} // namespace marrowby
