// Work capture never saw, added or edited by hand as manual reviewed items.

#include "review/model/ReviewModel.h"

#include "domain/AssignmentDirectory.h"
#include "review/engine/ReviewedCoverage.h"

#include <QDateTime>
#include <QPointer>

namespace marrowby {

namespace {

// Length added to a start to get the end of a proposed slot. The fallback draft and each hourly
// slot tried use this same span.
constexpr double kDraftLength = 1800.0;

// Turns a problem kind into its user-facing sentence by way of ReviewedEditProblem::of.
QString sentenceOf(ReviewedEditProblem::Kind kind) {
    return ReviewedEditProblem::of(kind).errorDescription();
}

} // namespace

// Gathers the spans that manual work must not overlap: every reviewed item that is not ignored,
// plus every work block not set aside. Ignored time is therefore free to fill. `excluding` drops
// one reviewed item by id, so an item being edited does not collide with its own old interval.
// Blocks are never excluded.
QList<DateInterval> ReviewModel::occupiedIntervals(const std::optional<QUuid>& excluding) const {
    QList<DateInterval> occupied;
    for (const ReviewedWorkItem& item : m_reviewedItems) {
        if (item.disposition() == ReviewedItemDisposition::ignored ||
            (excluding && item.id() == *excluding))
            continue;
        occupied << DateInterval{item.start(), item.end()};
    }
    for (const WorkBlock& block : m_workBlocks) {
        if (!block.review.isIgnored)
            occupied << DateInterval{block.start, block.end};
    }
    return occupied;
}

// Proposes a slot on the selected day by trying each whole hour from 8 to 20 in the calendar's
// time zone and taking the first one that overlaps nothing. For example, if a block covers
// 8:10–9:00, the 8:00 slot collides and 9:00 is tried next. If no hour is free, the draft stays at
// the start of the day, even when that overlaps.
ManualWorkDraft ReviewModel::missingWorkDraft() const {
    const Instant dayStart = m_selectedDay.start;
    const QList<DateInterval> occupied = occupiedIntervals();
    const QDate date = m_calendarContext.date(dayStart);
    const QTimeZone zone = m_calendarContext.timeZone();
    // Fallback values. Only start and end are replaced when a free slot is found; the other fields
    // keep these values.
    ManualWorkDraft draft{dayStart,    dayStart + kDraftLength, std::nullopt, std::nullopt, true,
                          std::nullopt};
    for (int hour = 8; hour <= 20; ++hour) {
        // A local hour that does not exist on this date, such as one skipped by a daylight-saving
        // change, gives an invalid QDateTime and is passed over.
        const QDateTime candidate(date, QTime(hour, 0), zone);
        if (!candidate.isValid())
            continue;
        const Instant start = Instant::fromDateTime(candidate);
        const DateInterval slot{start, start + kDraftLength};
        if (!overlapsAnyInterval(slot, occupied)) {
            draft.start = slot.start;
            draft.end = slot.end;
            break;
        }
    }
    return draft;
}

// Runs three checks in a fixed order and returns the first refusal text: the client/project
// target, then overlap with occupied time, then the interval's own bounds. Because of this order,
// a bad target is reported even when the interval also overlaps. Returns nullopt when all checks
// pass.
std::optional<QString>
ReviewModel::validateManualWork(Instant start, Instant end, const QUuid& clientID,
                                const QUuid& projectID, const LocalDay& itemDay,
                                const std::optional<QUuid>& excluding) const {
    if (const std::optional<AssignmentTargetProblem> problem =
            AssignmentDirectory(m_clients, m_projects).problem(clientID, projectID))
        return ReviewedEditProblem::targetCannotReceiveNewWork(*problem).errorDescription();
    if (overlapsAnyInterval(DateInterval{start, end}, occupiedIntervals(excluding)))
        return sentenceOf(ReviewedEditProblem::Kind::manualWorkOverlapsIncludedWork);
    // The day's upper bound is taken from the day that contains the item's start, as computed by
    // the calendar context. A start before that day, or an end not after the start (zero-length or
    // reversed), is refused.
    const Instant nextDayStart = m_calendarContext.endOfDay(m_calendarContext.day(itemDay.start));
    // An end exactly at the next midnight still belongs to the day.
    if (!(end > start) || start < itemDay.start || !(end - 0.001 < nextDayStart))
        return sentenceOf(ReviewedEditProblem::Kind::manualIntervalInvalid);
    return std::nullopt;
}

// Shared by add and update. If building the item throws, the refusal sentence is shown and nothing
// is written. Otherwise the item is saved as one upsert, and the same id is reselected afterwards.
QCoro::Task<void> ReviewModel::saveManualItem(QUuid id, LocalDay day, Instant start, Instant end,
                                              AttributionAssignment assignment,
                                              std::optional<QString> description) {
    std::optional<ReviewedWorkItem> item;
    try {
        // Included, without slices: an edit always leaves manual work included.
        item.emplace(id, day, start, end, ReviewedItemOrigin::manual, assignment, description,
                     QList<ReviewedSourceSlice>{}, ReviewedItemDisposition::included,
                     m_calendarContext);
    } catch (...) {
        setEditNotice(sentenceOf(ReviewedEditProblem::Kind::manualIntervalInvalid));
        co_return;
    }
    // Clears any earlier refusal before the write, so a stale notice does not outlive a successful
    // save.
    setEditNotice(std::nullopt);
    ReviewedLayerMutation mutation;
    mutation.upserts << *item;
    QSet<QUuid> reselection;
    reselection.insert(id);
    co_await applyMutation(std::move(mutation), reselection);
}

// Silently does nothing when editing is not allowed. Each new item gets a fresh id and belongs to
// the selected day. No item is excluded from the overlap check.
QCoro::Task<void> ReviewModel::addManualWork(Instant start, Instant end, QUuid clientID,
                                             QUuid projectID, bool billable,
                                             std::optional<QString> description) {
    if (!canEdit())
        co_return;
    // Created only after canEdit passes, and kept alive until the coroutine ends, including across
    // the awaited save.
    EditScope scope(this);
    if (const std::optional<QString> refusal =
            validateManualWork(start, end, clientID, projectID, m_selectedDay, std::nullopt)) {
        setEditNotice(refusal);
        co_return;
    }
    co_await saveManualItem(QUuid::createUuid(), m_selectedDay, start, end,
                            AttributionAssignment{clientID, projectID, billable}, description);
}

// Only items of manual origin can be changed. An unknown id or a captured item returns without any
// notice. The item keeps its original day, and it is excluded from its own overlap check.
QCoro::Task<void> ReviewModel::updateManualWork(QUuid itemID, Instant start, Instant end,
                                                QUuid clientID, QUuid projectID, bool billable,
                                                std::optional<QString> description) {
    if (!canEdit())
        co_return;
    const auto existing =
        std::find_if(m_reviewedItems.cbegin(), m_reviewedItems.cend(),
                     [&itemID](const ReviewedWorkItem& item) { return item.id() == itemID; });
    if (existing == m_reviewedItems.cend() || existing->origin() != ReviewedItemOrigin::manual)
        co_return;
    EditScope scope(this);
    // Validation uses the item's own day, not the currently selected day.
    const LocalDay itemDay = existing->day();
    if (const std::optional<QString> refusal =
            validateManualWork(start, end, clientID, projectID, itemDay, itemID)) {
        setEditNotice(refusal);
        co_return;
    }
    co_await saveManualItem(itemID, itemDay, start, end,
                            AttributionAssignment{clientID, projectID, billable}, description);
}

} // namespace marrowby
