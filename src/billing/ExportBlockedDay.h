#pragma once

#include "domain/LocalDay.h"
#include "domain/RawEnum.h"

#include <QString>
#include <optional>

namespace marrowby {

// A day that stops the export, with the not-ready reason shown to the user.
struct ExportBlockedDay {
    LocalDay day;
    std::optional<QString> reason;

    bool operator==(const ExportBlockedDay&) const = default;
};

inline size_t qHash(const ExportBlockedDay& blocked, size_t seed = 0) {
    return qHashOptional(blocked.reason, qHash(blocked.day, seed));
}

} // namespace marrowby
