#pragma once

#include "domain/DayRevision.h"
#include "domain/LocalDay.h"
#include "domain/ReviewedWorkItem.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// One day of the export period as the export model read it from the store.
struct ExportDayInput {
    LocalDay day;
    ReviewedDayRevision revision; // the day's current revision
    bool isReady = false;         // its stored approval matches the current revision
    QList<ReviewedWorkItem> items;
    std::optional<QString> notReadyReason;

    bool operator==(const ExportDayInput&) const = default;
};

inline size_t qHash(const ExportDayInput& input, size_t seed = 0) {
    seed = qHashMulti(seed, input.day, input.revision, input.isReady, input.items);
    return qHashOptional(input.notReadyReason, seed);
}

} // namespace marrowby
