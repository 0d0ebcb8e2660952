/*
 * Deletes a scope of history, going through the capture writer barrier only when capture holds
 * unsaved evidence in the scope's interval; otherwise the store is called at once. Once the
 * barrier has been engaged, releaseAfterDeletion is awaited on every path: before a refusal is
 * thrown, and after the store returns or throws.
 */
#include "data/engine/ActivityDeletionCoordinator.h"

#include "data/engine/ActivityDeletionRefused.h"

#include <exception>

namespace marrowby {

ActivityDeletionCoordinator::ActivityDeletionCoordinator(ActivityDataRepository& store,
                                                         CaptureWriterBarrier* writer,
                                                         CalendarContext calendar)
    : m_store(store), m_writer(writer), m_calendar(std::move(calendar)) {}

QCoro::Task<ActivityDeletionSummary>
ActivityDeletionCoordinator::deleteActivity(ActivityDataScope scope) {
    // No capture, or nothing unsaved that reaches into this interval: the barrier is not touched.
    if (!m_writer || !m_writer->holdsUnsavedEvidence(scope.interval(m_calendar)))
        co_return co_await m_store.deleteActivity(scope, m_calendar);

    const CaptureWriterBarrierOutcome outcome = co_await m_writer->resolveEvidenceForDeletion();
    // Capture still holds unsaved intervals: release the hold, then refuse without calling the
    // store.
    if (outcome.kind == CaptureWriterBarrierOutcome::Kind::unresolved) {
        co_await m_writer->releaseAfterDeletion();
        throw ActivityDeletionRefused(outcome.unsavedSegmentCount);
    }
    // Capture is held until the store has finished, whatever the store answers.
    std::exception_ptr failure;
    ActivityDeletionSummary summary;
    try {
        summary = co_await m_store.deleteActivity(scope, m_calendar);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await m_writer->releaseAfterDeletion();
    if (failure)
        std::rethrow_exception(failure);
    co_return summary;
}

} // namespace marrowby
