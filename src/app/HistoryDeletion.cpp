#include "app/HistoryDeletion.h"

#include "data/ActivityDeletionCoordinator.h"
#include "data/ActivityDeletionUnavailable.h"

namespace marrowby {

HistoryDeletion::HistoryDeletion(Sources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)) {}

QCoro::Task<ActivityDeletionSummary> HistoryDeletion::deleteActivityData(ActivityDataScope scope) {
    // A named lambda: GCC 12 destroys one written inside a co_await expression twice.
    auto operation = [this, scope] { return deleteNow(scope); };
    co_return co_await m_turns.run(std::move(operation));
}

QCoro::Task<ActivityDeletionSummary> HistoryDeletion::deleteNow(ActivityDataScope scope) {
    ActivityDataRepository* store = m_sources.store ? m_sources.store() : nullptr;
    if (!store)
        throw ActivityDeletionUnavailable();
    ActivityDeletionCoordinator coordinator(*store, m_sources.writer ? m_sources.writer() : nullptr,
                                            m_sources.calendar());
    const ActivityDeletionSummary summary = co_await coordinator.deleteActivity(scope);
    emit deleted(summary);
    co_return summary;
}

} // namespace marrowby
