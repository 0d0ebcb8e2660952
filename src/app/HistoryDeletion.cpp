/*
 * Runs history deletions one after another. deleteActivityData waits for its turn on m_turns and
 * keeps it until deleteNow ends. deleteNow builds a fresh coordinator from the current store,
 * writer and calendar sources, and emits deleted only if the coordinator returns and this object
 * still exists.
 */
#include "app/HistoryDeletion.h"

#include "data/engine/ActivityDeletionCoordinator.h"
#include "data/engine/ActivityDeletionUnavailable.h"

#include <QPointer>

namespace marrowby {

HistoryDeletion::HistoryDeletion(Sources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)) {}

QCoro::Task<ActivityDeletionSummary> HistoryDeletion::deleteActivityData(ActivityDataScope scope) {
    QPointer<HistoryDeletion> self(this);
    co_await m_turns.begin();
    // The object may be destroyed while this call waits for its turn, so that case becomes
    // ActivityDeletionUnavailable instead of touching freed members.
    if (!self)
        throw ActivityDeletionUnavailable();
    // The turn passes on however this deletion ends, refused and failed ones included.
    const auto turn = m_turns.hold();
    co_return co_await deleteNow(scope);
}

QCoro::Task<ActivityDeletionSummary> HistoryDeletion::deleteNow(ActivityDataScope scope) {
    ActivityDataRepository* store = m_sources.store ? m_sources.store() : nullptr;
    if (!store)
        throw ActivityDeletionUnavailable();
    ActivityDeletionCoordinator coordinator(*store, m_sources.writer ? m_sources.writer() : nullptr,
                                            m_sources.calendar());
    QPointer<HistoryDeletion> self(this);
    const ActivityDeletionSummary summary = co_await coordinator.deleteActivity(scope);
    // This is checked after the await, so a deletion that outlives its owner still returns its
    // summary without emitting from a dead object.
    if (self)
        emit deleted(summary);
    co_return summary;
}

} // namespace marrowby
