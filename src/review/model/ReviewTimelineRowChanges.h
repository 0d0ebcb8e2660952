#pragma once

#include <QList>
#include <QUuid>

namespace marrowby::review_timeline {

// How the list of rows shown (by identifier) becomes another, as a list view is told: rows
// that stay keep their place among themselves and are never removed, so the view keeps their
// selection, its current row and its scroll position; whether a kept row's content changed is
// the caller's to compare.
struct RowChanges {
    // Rows first..last, both included.
    struct Range {
        int first = 0;
        int last = 0;
        bool operator==(const Range&) const = default;
    };
    // Positions in the list as it stands, last range first, so each removal leaves the
    // positions of the ones after it valid.
    QList<Range> removals;
    // Positions in the new list, first range first, applied after the removals.
    QList<Range> insertions;
    // An identifier appears twice in one of the lists: the rows cannot be matched, so the
    // list is replaced as a whole.
    bool replaceAll = false;

    bool operator==(const RowChanges&) const = default;
};

// The fewest removals and insertions that turn `before` into `after` while every kept row
// stays: the rows only one list has, and of the rows that changed order among themselves, the
// fewest (removed and inserted at their new place).
RowChanges rowChanges(const QList<QUuid>& before, const QList<QUuid>& after);

} // namespace marrowby::review_timeline
