#pragma once

#include "domain/AttributionAssignment.h"
#include "domain/LocalDay.h"
#include "domain/ReviewedItemDisposition.h"
#include "domain/ReviewedItemOrigin.h"
#include "domain/ReviewedItemProblem.h"
#include "domain/ReviewedSourceSlice.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// A stretch of one day the user has decided about: confirmed as work (or set aside as not
// work) with its client, project, billable flag and description. Made from observed segments,
// whose covered parts it records as slices, or added by hand. Every item is validated on
// construction, so an item that exists always keeps its invariants.
class ReviewedWorkItem {
public:
    // Throws ReviewedItemProblem when the values break an invariant. `calendar` cuts the day.
    // The slices are stored sorted into slice order and the description is cleaned like
    // captured context text.
    ReviewedWorkItem(QUuid id, LocalDay day, Instant start, Instant end, ReviewedItemOrigin origin,
                     AttributionAssignment assignment, std::optional<QString> description,
                     QList<ReviewedSourceSlice> slices, ReviewedItemDisposition disposition,
                     const CalendarContext& calendar);

    // A description edit: nothing keeps the current description, an absent one clears it.
    using DescriptionEdit = std::optional<std::optional<QString>>;

    // The item with a new assignment, description or disposition; absent arguments keep the
    // current value. Throws ReviewedEditProblem when an ignored item would change its
    // assignment or description, else ReviewedItemProblem from the validation.
    ReviewedWorkItem revised(const std::optional<AttributionAssignment>& assignment,
                             const DescriptionEdit& description,
                             std::optional<ReviewedItemDisposition> disposition,
                             const CalendarContext& calendar) const;

    const QUuid& id() const { return m_id; }
    const LocalDay& day() const { return m_day; }
    Instant start() const { return m_start; }
    Instant end() const { return m_end; }
    ReviewedItemOrigin origin() const { return m_origin; }
    const AttributionAssignment& assignment() const { return m_assignment; }
    const std::optional<QString>& description() const { return m_description; }
    const QList<ReviewedSourceSlice>& slices() const { return m_slices; }
    ReviewedItemDisposition disposition() const { return m_disposition; }

    double duration() const { return m_end - m_start; }

    bool operator==(const ReviewedWorkItem&) const = default;

private:
    QUuid m_id;
    LocalDay m_day;
    Instant m_start;
    Instant m_end;
    ReviewedItemOrigin m_origin = ReviewedItemOrigin::manual;
    AttributionAssignment m_assignment;
    std::optional<QString> m_description;
    QList<ReviewedSourceSlice> m_slices;
    ReviewedItemDisposition m_disposition = ReviewedItemDisposition::included;
};

size_t qHash(const ReviewedWorkItem& item, size_t seed = 0);

} // namespace marrowby
