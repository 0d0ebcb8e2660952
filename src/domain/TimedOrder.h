#pragma once

#include "domain/Instant.h"
#include "domain/TextFormats.h"

#include <QUuid>

namespace marrowby {

// The one order of timed values (segments, reviewed items, slices, brief activities): earlier
// start first, then earlier end, then the upper-case text of the identifier, so equal spans
// still sort the same way on every run and in every store.
inline bool timedOrderLess(Instant startA, Instant endA, const QUuid& idA, Instant startB,
                           Instant endB, const QUuid& idB) {
    if (startA != startB)
        return startA < startB;
    if (endA != endB)
        return endA < endB;
    return uuidTextLess(idA, idB);
}

// The same order for any value with public `start`, `end` and `id` members.
template <typename Timed> bool timedMembersLess(const Timed& a, const Timed& b) {
    return timedOrderLess(a.start, a.end, a.id, b.start, b.end, b.id);
}

// The same order for any value with `start()`, `end()` and `id()` accessors.
template <typename Timed> bool timedAccessorsLess(const Timed& a, const Timed& b) {
    return timedOrderLess(a.start(), a.end(), a.id(), b.start(), b.end(), b.id());
}

} // namespace marrowby
