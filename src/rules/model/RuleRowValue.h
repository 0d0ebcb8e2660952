#pragma once

#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// One row of the rules list: a stored rule, or the unsaved draft at the top.
struct RuleRowValue {
    QUuid id;
    QString summary; // "When <match> → <target>"
    bool isEnabled = true;
    bool isDraft = false;
    bool isLoser = false; // loses a conflict to an enabled rule above it
    std::optional<QString> archivedTargetNote;

    bool operator==(const RuleRowValue&) const = default;
};

inline size_t qHash(const RuleRowValue& row, size_t seed = 0) {
    seed = qHashMulti(seed, row.id, row.summary, row.isEnabled, row.isDraft, row.isLoser);
    return row.archivedTargetNote ? qHashMulti(seed, true, *row.archivedTargetNote)
                                  : ::qHash(false, seed);
}

} // namespace marrowby
