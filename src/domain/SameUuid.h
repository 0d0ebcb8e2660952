#pragma once

#include <QUuid>
#include <cstring>
#include <type_traits>

namespace marrowby {

// Whether two identifiers are equal, compared as their sixteen bytes at once. QUuid's own
// comparison goes through its last eight bytes one by one; the work blocks compare identifiers
// several times for every segment of a period.
inline bool sameUuid(const QUuid& a, const QUuid& b) {
    static_assert(std::has_unique_object_representations_v<QUuid>,
                  "equal identifiers have equal bytes");
    return std::memcmp(&a, &b, sizeof(QUuid)) == 0;
}

} // namespace marrowby
