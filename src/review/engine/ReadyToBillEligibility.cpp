/*
 * Decides whether one day may be marked ready to bill, gives the reasons as text, and fingerprints
 * the day's included work. evaluate counts included reviewed items and non-ignored blocks, checks
 * included items for overlap with overlappingReviewedItemIDs, and checks blocks the user has not
 * assigned for missing or conflicting rule assignments. Blockers are appended in a fixed reporting
 * order, and reasonText joins their sentences. dayRevision puts included items and non-ignored
 * blocks into one list of intervals and fingerprints it.
 */
#include "review/engine/ReadyToBillEligibility.h"

#include "review/engine/ReviewedCoverage.h"
#include "review/engine/ReviewedItemsFromBlocks.h"

#include <QStringList>
#include <array>

namespace marrowby {

QString sentence(ReadyToBillBlocker blocker) {
    switch (blocker) {
    case ReadyToBillBlocker::noIncludedWork:
        return QStringLiteral("There is no work on this day to make ready.");
    case ReadyToBillBlocker::unassignedWork:
        return QStringLiteral("Some work has no client and project yet.");
    case ReadyToBillBlocker::conflictedWork:
        return QStringLiteral("Two rules disagree about some of this work.");
    case ReadyToBillBlocker::overlappingReviewedWork:
        return QStringLiteral(
            "Two reviewed items claim the same time, so this day cannot be totalled honestly.");
    }
    // Reached only if the value matches no enumerator; the sentence is then empty.
    return {};
}

const ReadyToBillEligibility& ReadyToBillEligibility::eligible() {
    // Built once on first call; its blockers list is empty, so isEligible is true.
    static const ReadyToBillEligibility value;
    return value;
}

ReadyToBillEligibility ReadyToBillEligibility::evaluate(const QList<WorkBlock>& blocks,
                                                        const QList<ReviewedWorkItem>& items) {
    QList<ReviewedWorkItem> included;
    for (const ReviewedWorkItem& item : items) {
        if (item.disposition() == ReviewedItemDisposition::included)
            included.append(item);
    }
    // Only included items are checked for overlap, so ignored items never block a day.
    const bool overlapping = !overlappingReviewedItemIDs(included).isEmpty();

    // The count starts from the included items and then adds each block that is not ignored. For
    // example, no items and two unignored blocks give 2, so the day still has work.
    qsizetype includedWork = included.size();
    bool unassigned = false;
    bool conflicted = false;
    for (const WorkBlock& block : blocks) {
        if (block.review.isIgnored)
            continue;
        ++includedWork;
        if (block.review.assignment)
            continue;
        // A block without a rule assignment counts as unassigned even if it lists conflicting
        // rules. It counts as conflicted only when the rules did assign it.
        if (!block.attribution.assignment)
            unassigned = true;
        else if (!block.attribution.conflictingRuleIDs.isEmpty())
            conflicted = true;
    }

    // This array, not the enum's declaration order, fixes the reporting order. For example, an
    // overlap together with an unassigned block yields [overlappingReviewedWork, unassignedWork].
    const std::array<std::pair<bool, ReadyToBillBlocker>, 4> reportingOrder{{
        {overlapping, ReadyToBillBlocker::overlappingReviewedWork},
        {unassigned, ReadyToBillBlocker::unassignedWork},
        {conflicted, ReadyToBillBlocker::conflictedWork},
        {includedWork == 0, ReadyToBillBlocker::noIncludedWork},
    }};
    ReadyToBillEligibility eligibility;
    for (const auto& [noted, blocker] : reportingOrder) {
        if (noted)
            eligibility.blockers.append(blocker);
    }
    return eligibility;
}

std::optional<QString>
ReadyToBillEligibility::reasonText(const ReadyToBillEligibility& eligibility) {
    if (eligibility.blockers.isEmpty())
        return std::nullopt;
    QStringList sentences;
    for (ReadyToBillBlocker blocker : eligibility.blockers)
        sentences << sentence(blocker);
    return sentences.join(QLatin1Char(' '));
}

ReviewedDayRevision dayRevision(const QList<ReviewedWorkItem>& items,
                                const QList<WorkBlock>& blocks) {
    QList<ReviewedInterval> intervals;
    // Sized for the upper bound; ignored items and blocks are skipped, so the list may end
    // shorter.
    intervals.reserve(items.size() + blocks.size());
    for (const ReviewedWorkItem& item : items) {
        if (item.disposition() != ReviewedItemDisposition::included)
            continue;
        intervals.append(ReviewedInterval{item.id(), item.start(), item.end(), item.origin(),
                                          item.assignment(), item.description(), item.slices()});
    }
    for (const WorkBlock& block : blocks) {
        if (block.review.isIgnored)
            continue;
        // Blocks enter as observedReviewed intervals without a description. Each carries its
        // effective assignment (the user's, else the rules'), which may be absent.
        intervals.append(
            ReviewedInterval{block.id, block.start, block.end, ReviewedItemOrigin::observedReviewed,
                             effectiveAssignment(block), std::nullopt, block.sourceSlices()});
    }
    return ReviewedDayRevision::fingerprint(intervals);
}

} // namespace marrowby
