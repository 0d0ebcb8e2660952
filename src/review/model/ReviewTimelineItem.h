#pragma once

#include "domain/ActivitySegment.h"
#include "domain/BriefActivity.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/WorkBlock.h"

#include <variant>

namespace marrowby {

// One row of the day review timeline: a reviewed item, a derived block, an evidence segment
// (idle, a capture gap, or work an exclusion rule removed) or brief activity that no idle or
// gap row could host. Identified by the carried value's identifier.
class ReviewTimelineItem {
public:
    // In display rank: at equal starts a reviewed row comes first, brief activity last.
    enum class Kind { reviewed, block, evidence, briefActivity };

    static ReviewTimelineItem reviewed(ReviewedWorkItem item) { return {std::move(item)}; }
    static ReviewTimelineItem block(WorkBlock block) { return {std::move(block)}; }
    static ReviewTimelineItem evidence(ActivitySegment segment) { return {std::move(segment)}; }
    static ReviewTimelineItem briefActivity(BriefActivity activity) {
        return {std::move(activity)};
    }

    Kind kind() const { return Kind(m_value.index()); }
    // Null when the row is of another kind.
    const ReviewedWorkItem* reviewedItem() const { return std::get_if<ReviewedWorkItem>(&m_value); }
    const WorkBlock* workBlock() const { return std::get_if<WorkBlock>(&m_value); }
    const ActivitySegment* segment() const { return std::get_if<ActivitySegment>(&m_value); }
    const BriefActivity* brief() const { return std::get_if<BriefActivity>(&m_value); }

    QUuid id() const;
    Instant start() const;
    Instant end() const;

    // The one display order: earlier start, then kind rank, then identifier text.
    static bool timelineOrder(const ReviewTimelineItem& a, const ReviewTimelineItem& b);

    bool operator==(const ReviewTimelineItem&) const = default;

private:
    using Value = std::variant<ReviewedWorkItem, WorkBlock, ActivitySegment, BriefActivity>;
    ReviewTimelineItem(Value value) : m_value(std::move(value)) {}
    Value m_value;
};

size_t qHash(const ReviewTimelineItem& item, size_t seed = 0);

} // namespace marrowby
