/*
 * Hashes each of the segment's fields in declaration order. Optional members are folded in through
 * qHashOptional, so segments that compare equal also hash alike.
 */
#include "domain/ActivitySegment.h"

namespace marrowby {

size_t qHash(const ActivitySegment& s, size_t seed) {
    seed = qHashMulti(seed, s.id, s.start, s.end, s.kind);
    seed = qHashOptional(s.application, seed);
    seed = qHash(s.context, seed);
    seed = qHashOptional(s.browserDomain, seed);
    seed = qHashMulti(seed, s.evidence, s.origin, s.timeZone);
    return qHashOptional(s.gapReason, seed);
}

} // namespace marrowby
