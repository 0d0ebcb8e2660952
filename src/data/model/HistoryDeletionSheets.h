#pragma once

#include "domain/Instant.h"

#include <QObject>
#include <optional>

namespace marrowby {

// Which deletion sheet is open, as the pane that presents them sees it. Each request gets its
// own identity, so a sheet that finishes late (closed long ago, or replaced by a newer one)
// can only clear the request that opened it, never the one now showing.
struct HistoryDeletionRequest {
    enum class Kind { selectedRange, allActivity };
    quint64 id = 0;
    Kind kind = Kind::allActivity;
    Instant from;    // selectedRange: the first day's start
    Instant through; // selectedRange: the last day's start
    bool operator==(const HistoryDeletionRequest&) const = default;
};

class HistoryDeletionSheets : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<HistoryDeletionRequest>& current() const { return m_current; }
    const HistoryDeletionRequest& presentSelectedRange(Instant from, Instant through);
    const HistoryDeletionRequest& presentAllActivity();
    // Clears the current request when it is the one with `requestID`; ignores any other.
    void finish(quint64 requestID);

signals:
    void currentChanged();

private:
    const HistoryDeletionRequest& present(HistoryDeletionRequest request);

    std::optional<HistoryDeletionRequest> m_current;
    quint64 m_lastID = 0;
};

} // namespace marrowby
