#pragma once

#include "domain/ReviewSubject.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/WorkBlock.h"

#include <QHash>
#include <QString>

namespace marrowby {

// How a timeline row is tinted for its state; the row decides the colour of each case.
enum class ReviewRowTint { plain, orange, tint, tertiary };

inline size_t qHash(ReviewRowTint tint, size_t seed = 0) {
    return qHash(int(tint), seed);
}

// Where a piece of work stands, as the timeline row and the inspector show it: a symbol name,
// the short state word, the longer state text and the row tint.
struct ReviewStatePresentation {
    QString symbol;
    QString label;
    QString detail;
    ReviewRowTint rowTint = ReviewRowTint::plain;

    // By the block's resolution: ignored, confirmed, unassigned, needs review or suggested.
    static ReviewStatePresentation of(const WorkBlock& block);
    // Manual work first, then work set aside as not work, else confirmed.
    static ReviewStatePresentation of(const ReviewedWorkItem& item);

    bool operator==(const ReviewStatePresentation&) const = default;
};

inline size_t qHash(const ReviewStatePresentation& presentation, size_t seed = 0) {
    return qHashMulti(seed, presentation.symbol, presentation.label, presentation.detail,
                      presentation.rowTint);
}

// The inspector's state line of a block: like its row's detail, except that work the user
// assigned without confirming it reads "Manually assigned".
QString blockStateCaption(const WorkBlock& block);
// The inspector's state line of any subject.
QString reviewStateCaption(const ReviewSubject& subject);

} // namespace marrowby
