/*
 * Keeps the one deletion request being shown and numbers each new one. Presenting replaces any
 * current request; finish clears it only for a matching id.
 */
#include "data/model/HistoryDeletionSheets.h"

namespace marrowby {

const HistoryDeletionRequest& HistoryDeletionSheets::presentSelectedRange(Instant from,
                                                                          Instant through) {
    return present({0, HistoryDeletionRequest::Kind::selectedRange, from, through});
}

const HistoryDeletionRequest& HistoryDeletionSheets::presentAllActivity() {
    return present({0, HistoryDeletionRequest::Kind::allActivity, Instant(), Instant()});
}

const HistoryDeletionRequest& HistoryDeletionSheets::present(HistoryDeletionRequest request) {
    // Ids start at 1, so the placeholder 0 that callers pass is never a live id.
    request.id = ++m_lastID;
    m_current = request;
    emit currentChanged();
    return *m_current;
}

void HistoryDeletionSheets::finish(quint64 requestID) {
    if (!m_current || m_current->id != requestID)
        return;
    m_current.reset();
    emit currentChanged();
}

} // namespace marrowby
