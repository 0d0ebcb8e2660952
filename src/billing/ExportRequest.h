#pragma once

#include "billing/ExportFieldSet.h"
#include "billing/ExportFormat.h"
#include "billing/ExportMode.h"
#include "domain/LocalDay.h"

#include <QUuid>
#include <optional>

namespace marrowby {

// What to export and how. The export model compares requests to tell a stale preview, so
// every field takes part in equality.
struct ExportRequest {
    LocalDay rangeStart;
    LocalDay rangeEnd; // inclusive; readers needing an ordered period order the two by start
    std::optional<QUuid> clientFilterID;
    std::optional<QUuid> projectFilterID;
    ExportMode mode = ExportMode::detailed;
    ExportFormat format = ExportFormat::detailedCSV;
    ExportFieldSet fields;

    bool operator==(const ExportRequest&) const = default;
};

inline size_t qHash(const ExportRequest& r, size_t seed = 0) {
    seed = qHashMulti(seed, r.rangeStart, r.rangeEnd);
    seed = qHashOptional(r.clientFilterID, seed);
    seed = qHashOptional(r.projectFilterID, seed);
    return qHashMulti(seed, r.mode, r.format, r.fields);
}

} // namespace marrowby
