#pragma once

#include "domain/DateInterval.h"

#include <QCoroTask>
#include <optional>

namespace marrowby {

// Whether capture's unsaved evidence was saved before a deletion of history.
struct CaptureWriterBarrierOutcome {
    enum class Kind { resolved, unresolved };
    Kind kind = Kind::resolved;
    long unsavedSegmentCount = 0; // only for `unresolved`

    static CaptureWriterBarrierOutcome resolved() { return {}; }
    static CaptureWriterBarrierOutcome unresolved(long count) { return {Kind::unresolved, count}; }
    bool operator==(const CaptureWriterBarrierOutcome&) const = default;
};

// How history deletion keeps capture from writing into the range it deletes. The deleting side
// asks `holdsUnsavedEvidence` for its range; when true it calls `resolveEvidenceForDeletion`.
// On `unresolved` it calls `releaseAfterDeletion` and refuses with the count; on `resolved` it
// deletes and then calls `releaseAfterDeletion`, whether the delete succeeded or failed.
// All three are called on the main thread.
class CaptureWriterBarrier {
public:
    virtual ~CaptureWriterBarrier() = default;
    // `interval` absent means all history.
    virtual bool holdsUnsavedEvidence(const std::optional<DateInterval>& interval) const = 0;
    virtual QCoro::Task<CaptureWriterBarrierOutcome> resolveEvidenceForDeletion() = 0;
    virtual QCoro::Task<> releaseAfterDeletion() = 0;
};

} // namespace marrowby
