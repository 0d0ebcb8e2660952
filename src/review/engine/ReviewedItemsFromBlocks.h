#pragma once

#include "domain/AttributionAssignment.h"
#include "domain/LocalDay.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/WorkBlock.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// The assignment a derived block carries: the user's from its review, else the rules', else
// none.
std::optional<AttributionAssignment> effectiveAssignment(const WorkBlock& block);

// One derived block as stored reviewed work: an observed reviewed item with the block's bounds
// and one slice per piece of its lineage, on the calendar's day of the block's start (in the
// calendar's current zone, not the zone the work was recorded in). `assignmentOverride` wins
// over the block's own assignment; the description is cleaned like captured text. The item
// always gets `itemID`, never the block's derived identifier.
//
// Throws ReviewedEditProblem (workHasNoAssignment) when no assignment is at hand, which is
// tested before anything else, then ReviewedItemProblem from the item's checks.
ReviewedWorkItem
reviewedItemFromBlock(const WorkBlock& block,
                      const std::optional<AttributionAssignment>& assignmentOverride,
                      const std::optional<QString>& description, const QUuid& itemID,
                      const CalendarContext& calendar);

// Every block not set aside as not work, as a reviewed item with a new random identifier, in
// block order: what a day marked ready to bill is stored as. The first failure ends the walk
// and is thrown unchanged; no partial list is returned.
QList<ReviewedWorkItem> reviewedItemsForDerivedBlocks(const QList<WorkBlock>& blocks,
                                                      const CalendarContext& calendar);

} // namespace marrowby
