#pragma once

#include <QHash>

namespace marrowby {

using ::qHash;

// Why a document cannot be exported.
enum class ExportBlock { daysNotReady, noIncludedWork };

inline size_t qHash(ExportBlock block, size_t seed = 0) {
    return qHash(int(block), seed);
}

} // namespace marrowby
