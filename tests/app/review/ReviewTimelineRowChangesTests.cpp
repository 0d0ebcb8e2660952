#include "review/model/ReviewTimelineRowChanges.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::review_timeline;

namespace {

using Range = RowChanges::Range;

// One identifier per letter, so a case reads as the rows it lists.
QList<QUuid> rows(const char* letters) {
    QList<QUuid> ids;
    for (const char* letter = letters; *letter; ++letter)
        ids << QUuid(uint(*letter), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return ids;
}

// The list a view holds after it was told the changes, step by step.
QList<QUuid> applied(QList<QUuid> shown, const RowChanges& changes, const QList<QUuid>& after) {
    for (const Range& range : changes.removals)
        shown.remove(range.first, range.last - range.first + 1);
    for (const Range& range : changes.insertions) {
        for (int row = range.first; row <= range.last; ++row)
            shown.insert(row, after[row]);
    }
    return shown;
}

TEST(ReviewTimelineRowChanges, KeptRowsStayAndOnlyTheOthersComeAndGo) {
    struct Case {
        const char* before;
        const char* after;
        QList<Range> removals;
        QList<Range> insertions;
    };
    const QList<Case> cases{
        {"abcd", "abcd", {}, {}},
        {"", "", {}, {}},
        {"abc", "abcd", {}, {{3, 3}}},  // a new row at the end (the day's refresh)
        {"abc", "xyabc", {}, {{0, 1}}}, // new rows at the start
        {"abcd", "abxcdy", {}, {{2, 2}, {5, 5}}},
        {"abcd", "ad", {{1, 2}}, {}},           // a block merged away
        {"abcde", "bce", {{3, 3}, {0, 0}}, {}}, // removals last first
        {"abc", "axc", {{1, 1}}, {{1, 1}}},     // a row replaced by another in its place
        {"abc", "", {{0, 2}}, {}},
        {"", "ab", {}, {{0, 1}}},
        {"ab", "cd", {{0, 1}}, {{0, 1}}},
        // Rows that changed order: the fewest move (out and back in at their new place).
        {"abc", "bca", {{0, 0}}, {{2, 2}}},
        {"abcd", "dabc", {{3, 3}}, {{0, 0}}},
        {"abcde", "aedcb", {{1, 3}}, {{2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        const RowChanges changes = rowChanges(rows(c.before), rows(c.after));
        EXPECT_FALSE(changes.replaceAll);
        EXPECT_EQ(changes.removals, c.removals);
        EXPECT_EQ(changes.insertions, c.insertions);
        EXPECT_EQ(applied(rows(c.before), changes, rows(c.after)), rows(c.after));
    }
}

TEST(ReviewTimelineRowChanges, RepeatedIdentifiersReplaceTheWholeList) {
    for (const auto& [before, after] :
         QList<std::pair<const char*, const char*>>{{"abc", "abb"}, {"aab", "ab"}, {"aa", "aa"}}) {
        SCOPED_TRACE(std::string(before) + " -> " + after);
        const RowChanges changes = rowChanges(rows(before), rows(after));
        EXPECT_TRUE(changes.replaceAll);
        EXPECT_TRUE(changes.removals.isEmpty() && changes.insertions.isEmpty());
    }
}

} // namespace
