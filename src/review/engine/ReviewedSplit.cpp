/*
 * Turns one review row into two reviewed items that meet at a split instant. plan checks the
 * instant with pointProblem and takes the row's stored item, or converts its derived block into
 * one. It divides that base's source slices with divideSlices and builds each half with cut.
 * Plan::mutation then turns the result into two upserts plus at most one deletion, and qHash
 * combines both halves with the consumed identifier.
 */
#include "review/engine/ReviewedSplit.h"

#include "domain/EditRefusal.h"
#include "review/engine/ReviewedItemsFromBlocks.h"

namespace marrowby {

ReviewedLayerMutation ReviewedSplit::Plan::mutation() const {
    ReviewedLayerMutation mutation;
    mutation.upserts = {first, second};
    // A deletion is added only when the row was a stored reviewed item; splitting a derived block
    // only adds.
    if (consumed)
        mutation.deletions = {*consumed};
    return mutation;
}

std::optional<ReviewedEditProblem> ReviewedSplit::pointProblem(const DateInterval& interval,
                                                               Instant splitInstant,
                                                               const CalendarContext& calendar) {
    // Instants equal to either end are refused, since one half would be empty: for 9:00–10:00, a
    // split at 9:00 gives splitPointNotInsideInterval.
    if (!(splitInstant > interval.start) || !(splitInstant < interval.end))
        return ReviewedEditProblem::of(ReviewedEditProblem::Kind::splitPointNotInsideInterval);
    // Only the start's date is compared, so for 23:00–01:00 a split at 00:30 lies inside the
    // interval but is still refused as outside the day.
    if (calendar.date(interval.start) != calendar.date(splitInstant))
        return ReviewedEditProblem::of(ReviewedEditProblem::Kind::splitPointOutsideDay);
    return std::nullopt;
}

ReviewedSplit::Plan ReviewedSplit::plan(const ReviewSubject& row, Instant splitInstant,
                                        const CalendarContext& calendar) {
    // The first problem found is thrown, so the inside-interval check wins over the day check.
    if (const std::optional<ReviewedEditProblem> problem =
            pointProblem(DateInterval{row.start(), row.end()}, splitInstant, calendar))
        throw *problem;

    std::optional<QUuid> consumed;
    std::optional<ReviewedWorkItem> base;
    // When the row has no item, the code dereferences row.block(), so such a row must carry a
    // block.
    if (const ReviewedWorkItem* item = row.item()) {
        base = *item;
        // The stored item is replaced rather than edited: cut gives both halves fresh identifiers,
        // so neither equals consumed.
        consumed = item->id();
    } else {
        // The base item's identifier is temporary: each half gets its own new one.
        base = reviewedItemFromBlock(*row.block(), std::nullopt, std::nullopt, QUuid::createUuid(),
                                     calendar);
    }

    // For slices 9:00–9:40 and 9:40–10:00 split at 9:30, before is [9:00–9:30] and after is
    // [9:30–9:40, 9:40–10:00].
    auto [before, after] = divideSlices(base->slices(), splitInstant);
    // The first half is built first, so its validation problem is thrown before any problem of the
    // second.
    ReviewedWorkItem first = cut(*base, base->start(), splitInstant, std::move(before), calendar);
    ReviewedWorkItem second = cut(*base, splitInstant, base->end(), std::move(after), calendar);
    return Plan{std::move(first), std::move(second), consumed};
}

ReviewedWorkItem ReviewedSplit::cut(const ReviewedWorkItem& base, Instant start, Instant end,
                                    QList<ReviewedSourceSlice> slices,
                                    const CalendarContext& calendar) {
    return ReviewedWorkItem(QUuid::createUuid(), base.day(), start, end, base.origin(),
                            base.assignment(), base.description(), std::move(slices),
                            base.disposition(), calendar);
}

std::pair<QList<ReviewedSourceSlice>, QList<ReviewedSourceSlice>>
ReviewedSplit::divideSlices(const QList<ReviewedSourceSlice>& slices, Instant instant) {
    QList<ReviewedSourceSlice> before;
    QList<ReviewedSourceSlice> after;
    for (const ReviewedSourceSlice& slice : slices) {
        // This test runs first, so a zero-length slice sitting exactly at the instant goes to the
        // first list.
        if (slice.end <= instant) {
            before.append(slice);
        } else if (slice.start >= instant) {
            after.append(slice);
        } else {
            before.append(ReviewedSourceSlice{slice.segmentID, slice.start, instant});
            after.append(ReviewedSourceSlice{slice.segmentID, instant, slice.end});
        }
    }
    return {std::move(before), std::move(after)};
}

size_t qHash(const ReviewedSplit::Plan& plan, size_t seed) {
    seed = qHashMulti(seed, plan.first, plan.second);
    return qHashOptional(plan.consumed, seed);
}

} // namespace marrowby
