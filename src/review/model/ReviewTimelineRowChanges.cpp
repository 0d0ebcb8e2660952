#include "review/model/ReviewTimelineRowChanges.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace marrowby::review_timeline {

namespace {

// Each identifier's position; nothing when one appears twice.
std::optional<QHash<QUuid, int>> positions(const QList<QUuid>& ids) {
    QHash<QUuid, int> found;
    found.reserve(ids.size());
    for (qsizetype row = 0; row < ids.size(); ++row) {
        if (found.contains(ids[row]))
            return std::nullopt;
        found.insert(ids[row], int(row));
    }
    return found;
}

// Which entries of `values` (distinct, or -1 for none) form a longest increasing run of
// entries that are not -1, not necessarily adjacent.
QList<bool> longestIncreasing(const QList<int>& values) {
    QList<bool> chosen(values.size(), false);
    // ends[k]: the entry ending the best run of length k + 1 found so far (the one with the
    // smallest value); previous[i]: the entry before i in the run that i ends.
    QList<int> ends;
    QList<int> previous(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i] < 0)
            continue;
        const auto place =
            std::lower_bound(ends.begin(), ends.end(), values[i],
                             [&values](int entry, int value) { return values[entry] < value; });
        if (place != ends.begin())
            previous[i] = *(place - 1);
        if (place == ends.end())
            ends.append(int(i));
        else
            *place = int(i);
    }
    for (int i = ends.isEmpty() ? -1 : ends.constLast(); i >= 0; i = previous[i])
        chosen[i] = true;
    return chosen;
}

// Runs of adjacent positions where `marked` holds, in ascending order.
QList<RowChanges::Range> rangesOf(const QList<bool>& marked) {
    QList<RowChanges::Range> ranges;
    for (qsizetype row = 0; row < marked.size(); ++row) {
        if (!marked[row])
            continue;
        if (!ranges.isEmpty() && ranges.constLast().last == row - 1)
            ranges.last().last = int(row);
        else
            ranges.append({int(row), int(row)});
    }
    return ranges;
}

} // namespace

RowChanges rowChanges(const QList<QUuid>& before, const QList<QUuid>& after) {
    RowChanges changes;
    const std::optional<QHash<QUuid, int>> newPositions = positions(after);
    if (!newPositions || !positions(before)) {
        changes.replaceAll = true;
        return changes;
    }
    QList<int> newPositionOf(before.size(), -1);
    for (qsizetype row = 0; row < before.size(); ++row)
        newPositionOf[row] = newPositions->value(before[row], -1);
    const QList<bool> kept = longestIncreasing(newPositionOf);

    QList<bool> removed(before.size(), false);
    QList<bool> inserted(after.size(), true);
    for (qsizetype row = 0; row < before.size(); ++row) {
        if (kept[row])
            inserted[newPositionOf[row]] = false;
        else
            removed[row] = true;
    }
    changes.removals = rangesOf(removed);
    std::reverse(changes.removals.begin(), changes.removals.end());
    changes.insertions = rangesOf(inserted);
    return changes;
}

} // namespace marrowby::review_timeline
