#pragma once

#include "domain/Instant.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// The editable content of manual work (work capture never saw), as the missing-work and
// idle-conversion sheets hold it. A client and project must be chosen before it is saved.
struct ManualWorkDraft {
    Instant start;
    Instant end;
    std::optional<QUuid> clientID;
    std::optional<QUuid> projectID;
    bool billable = true;
    std::optional<QString> description;

    bool operator==(const ManualWorkDraft&) const = default;
};

inline size_t qHash(const ManualWorkDraft& draft, size_t seed = 0) {
    seed = qHashMulti(seed, draft.start, draft.end, draft.billable);
    seed = draft.clientID ? qHashMulti(seed, true, *draft.clientID) : qHash(false, seed);
    seed = draft.projectID ? qHashMulti(seed, true, *draft.projectID) : qHash(false, seed);
    return draft.description ? qHashMulti(seed, true, *draft.description) : qHash(false, seed);
}

} // namespace marrowby
