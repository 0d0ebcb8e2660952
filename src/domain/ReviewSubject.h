#pragma once

#include "domain/ReviewedWorkItem.h"
#include "domain/WorkBlock.h"

#include <variant>

namespace marrowby {

// One row of the day review: a derived block or a reviewed item. What the user selects,
// inspects and edits; identified by the carried value's identifier.
class ReviewSubject {
public:
    static ReviewSubject derived(WorkBlock block) { return ReviewSubject(std::move(block)); }
    static ReviewSubject reviewed(ReviewedWorkItem item) { return ReviewSubject(std::move(item)); }

    bool isDerived() const { return std::holds_alternative<WorkBlock>(m_value); }
    bool isReviewed() const { return !isDerived(); }
    // Null when the subject is of the other kind.
    const WorkBlock* block() const { return std::get_if<WorkBlock>(&m_value); }
    const ReviewedWorkItem* item() const { return std::get_if<ReviewedWorkItem>(&m_value); }

    QUuid id() const;
    Instant start() const;
    Instant end() const;
    double duration() const { return end() - start(); }
    // An item's own flag; for a block the user's assignment, else the rules', else false.
    bool isBillable() const;
    // Only an observed reviewed item set aside as not work.
    bool isIgnoredObservedItem() const;

    bool operator==(const ReviewSubject&) const = default;

private:
    explicit ReviewSubject(std::variant<WorkBlock, ReviewedWorkItem> value)
        : m_value(std::move(value)) {}
    std::variant<WorkBlock, ReviewedWorkItem> m_value;
};

size_t qHash(const ReviewSubject& subject, size_t seed = 0);

} // namespace marrowby
