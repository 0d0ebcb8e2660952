#pragma once

#include "domain/Instant.h"

#include <QHash>

namespace marrowby {

// A pause of capture the user asked for, kept across a restart: until the user resumes, or
// until a deadline, remembering the length that was chosen.
struct CapturePause {
    enum class Kind { indefinite, until };
    Kind kind = Kind::indefinite;
    Instant deadline;    // only for `until`
    double length = 0.0; // seconds, only for `until`

    static CapturePause indefinite() { return {}; }
    static CapturePause until(Instant deadline, double length) {
        return {Kind::until, deadline, length};
    }

    bool operator==(const CapturePause& other) const {
        if (kind != other.kind)
            return false;
        return kind == Kind::indefinite || (deadline == other.deadline && length == other.length);
    }
};

inline size_t qHash(const CapturePause& pause, size_t seed = 0) {
    seed = qHash(int(pause.kind), seed);
    if (pause.kind == CapturePause::Kind::indefinite)
        return seed;
    // Equal numbers hash alike: negative zero is hashed as zero.
    const double length = pause.length == 0.0 ? 0.0 : pause.length;
    const double deadline = pause.deadline.secondsSinceReferenceDate == 0.0
                                ? 0.0
                                : pause.deadline.secondsSinceReferenceDate;
    return qHashMulti(seed, deadline, length);
}

} // namespace marrowby
