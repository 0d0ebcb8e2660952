#pragma once

#include "domain/ReviewedInterval.h"

#include <QHash>
#include <QList>
#include <QString>

namespace marrowby {

// The fingerprint of everything decided about a day's work: 64 lower-case hexadecimal
// characters. Fingerprints are stored with approvals and exports and compared with fresh ones
// by later versions, so the canonical text they digest must never change.
struct ReviewedDayRevision {
    QString value;

    // The fingerprint of a day's included intervals, given in any order.
    static ReviewedDayRevision fingerprint(const QList<ReviewedInterval>& intervals);

    // The canonical text the fingerprint digests: one line per interval in interval order.
    static QString canonicalText(const QList<ReviewedInterval>& intervals);

    bool operator==(const ReviewedDayRevision&) const = default;
};

inline size_t qHash(const ReviewedDayRevision& revision, size_t seed = 0) {
    return qHash(revision.value, seed);
}

} // namespace marrowby
