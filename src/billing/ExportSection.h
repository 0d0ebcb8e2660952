#pragma once

#include "billing/ExportLine.h"

#include <QList>

namespace marrowby {

// The lines of one client and project, grouped by their names.
struct ExportSection {
    QString clientName;
    QString projectName;
    std::optional<QString> currencyCode;
    QList<ExportLine> lines; // in document order

    bool operator==(const ExportSection&) const = default;
};

inline size_t qHash(const ExportSection& s, size_t seed = 0) {
    seed = qHashMulti(seed, s.clientName, s.projectName);
    seed = qHashOptional(s.currencyCode, seed);
    return qHash(s.lines, seed);
}

} // namespace marrowby
