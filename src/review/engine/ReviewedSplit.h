#pragma once

#include "domain/DateInterval.h"
#include "domain/EditRefusal.h"
#include "domain/LocalDay.h"
#include "domain/ReviewSubject.h"
#include "domain/ReviewedLayerMutation.h"
#include "domain/ReviewedSourceSlice.h"
#include "domain/ReviewedWorkItem.h"

#include <QList>
#include <QUuid>
#include <optional>
#include <utility>

namespace marrowby {

// Splitting one row of the day review at an instant into two reviewed items. A derived block
// becomes a reviewed item first, so a split always leaves stored reviewed work whose slices
// divide the row's slices exactly at the split instant.
struct ReviewedSplit {
    struct Plan {
        ReviewedWorkItem first;  // from the row's start to the split instant
        ReviewedWorkItem second; // from the split instant to the row's end
        // The reviewed item the plan replaces; absent when the row was a derived block.
        std::optional<QUuid> consumed;

        // The edit that stores the plan: both halves upserted, the replaced item deleted.
        ReviewedLayerMutation mutation() const;

        bool operator==(const Plan&) const = default;
    };

    // Why `interval` cannot be split at `splitInstant`: splitPointNotInsideInterval unless the
    // instant lies strictly inside it, then splitPointOutsideDay unless it lies on the calendar
    // day of the interval's start. None when it can be split there.
    static std::optional<ReviewedEditProblem> pointProblem(const DateInterval& interval,
                                                           Instant splitInstant,
                                                           const CalendarContext& calendar);

    // The two items that replace `row` when it is split at `splitInstant`. Throws
    // ReviewedEditProblem (splitPointNotInsideInterval, then splitPointOutsideDay; for a block,
    // workHasNoAssignment) or the ReviewedItemProblem of a half, the first half checked first.
    // Both halves get new identifiers.
    static Plan plan(const ReviewSubject& row, Instant splitInstant,
                     const CalendarContext& calendar);

    // A new item from `base` over start..end with `slices`: a new identifier, the base's day
    // (not recomputed), origin, assignment, disposition and cleaned description. Throws the
    // ReviewedItemProblem of the reviewed-item checks.
    static ReviewedWorkItem cut(const ReviewedWorkItem& base, Instant start, Instant end,
                                QList<ReviewedSourceSlice> slices, const CalendarContext& calendar);

    // The slices before `instant` and those after it, each list in the input order. A slice
    // ending at or before the instant goes first, one starting at or after it second, and one
    // straddling it is divided between both with its segment identifier.
    static std::pair<QList<ReviewedSourceSlice>, QList<ReviewedSourceSlice>>
    divideSlices(const QList<ReviewedSourceSlice>& slices, Instant instant);
};

size_t qHash(const ReviewedSplit::Plan& plan, size_t seed = 0);

} // namespace marrowby
