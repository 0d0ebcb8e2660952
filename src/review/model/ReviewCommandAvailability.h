#pragma once

#include <QHash>

namespace marrowby {

// Which review commands can run now. The toolbar, the keyboard handling, the row context menu,
// the inspector and the application menu all read this one answer.
struct ReviewCommandAvailability {
    bool isReviewOnScreen = false;
    bool canGoToToday = false;
    bool canGoToUnresolved = false;
    bool canAddMissingWork = false;
    bool canSplit = false;
    bool canMergeWithNext = false;
    bool canIgnore = false;
    bool canMarkReadyToBill = false;
    bool canExport = false;

    bool operator==(const ReviewCommandAvailability&) const = default;
};

inline size_t qHash(const ReviewCommandAvailability& a, size_t seed = 0) {
    return qHashMulti(seed, a.isReviewOnScreen, a.canGoToToday, a.canGoToUnresolved,
                      a.canAddMissingWork, a.canSplit, a.canMergeWithNext, a.canIgnore,
                      a.canMarkReadyToBill, a.canExport);
}

} // namespace marrowby
