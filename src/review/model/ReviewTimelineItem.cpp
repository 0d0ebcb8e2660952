/*
 * Gives uniform access to the id, start and end of a timeline item whatever it wraps, defines the
 * timeline order, and hashes items. Reviewed items expose these through methods and the other
 * alternatives through public fields, so each accessor branches on the held type at compile time.
 */
#include "review/model/ReviewTimelineItem.h"

#include "domain/TextFormats.h"

namespace marrowby {

QUuid ReviewTimelineItem::id() const {
    return std::visit(
        [](const auto& value) -> QUuid {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, ReviewedWorkItem>)
                return value.id();
            else
                return value.id;
        },
        m_value);
}

Instant ReviewTimelineItem::start() const {
    return std::visit(
        [](const auto& value) -> Instant {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, ReviewedWorkItem>)
                return value.start();
            else
                return value.start;
        },
        m_value);
}

Instant ReviewTimelineItem::end() const {
    return std::visit(
        [](const auto& value) -> Instant {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, ReviewedWorkItem>)
                return value.end();
            else
                return value.end;
        },
        m_value);
}

// Example: two items starting at the same instant order by kind, then by the text form of their
// ids, so ties still get a fixed order.
bool ReviewTimelineItem::timelineOrder(const ReviewTimelineItem& a, const ReviewTimelineItem& b) {
    const Instant startA = a.start(), startB = b.start();
    if (startA != startB)
        return startA < startB;
    if (a.kind() != b.kind())
        return a.kind() < b.kind();
    return uuidText(a.id()) < uuidText(b.id());
}

size_t qHash(const ReviewTimelineItem& item, size_t seed) {
    // The kind is folded into the seed before the payload's own hash.
    seed = qHash(int(item.kind()), seed);
    if (const ReviewedWorkItem* reviewed = item.reviewedItem())
        return qHash(*reviewed, seed);
    if (const WorkBlock* block = item.workBlock())
        return qHash(*block, seed);
    if (const ActivitySegment* segment = item.segment())
        return qHash(*segment, seed);
    // An item that is none of the three kinds above is taken to be brief and dereferenced without
    // a check.
    return qHash(*item.brief(), seed);
}

} // namespace marrowby
