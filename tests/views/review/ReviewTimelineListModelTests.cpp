/*
 * Tests that ReviewTimelineListModel::setRows, given a new list of items and rows, announces only
 * the removals, insertions and single-row changes needed to go from the old rows to the new,
 * falling back to a reset in one case. rowsOf turns a string of letters into matching items and
 * rows. Each case loads the "before" rows, connects recorders to the model's signals, loads the
 * "after" rows, then compares the recorded announcements and the final contents.
 * QAbstractItemModelTester checks the model's consistency throughout.
 */
#include "engines/ReviewTestData.h"
#include "review/view/ReviewTimelineView.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace reviewtest;

// A brief-activity row per letter; a capital letter is the same row (same identifier) grown
// longer, so its content differs from the small letter's; a letter followed by '+' is its item
// a second longer, shown the same.
struct Rows {
    QList<ReviewTimelineItem> items;
    QList<ReviewTimelineRow> rows;
};
Rows rowsOf(const char* letters) {
    Rows made;
    for (const char* letter = letters; *letter; ++letter) {
        if (*letter == '+')
            continue;
        const bool grown = QChar(*letter).isUpper();
        // Reading letter[1] stays in bounds because the string ends in a null; a following '+'
        // adds one second to the end only.
        const double unseen = letter[1] == '+' ? 1 : 0;
        // Lowercasing first gives 'c' and 'C' the same n (99), so both become the same row: from
        // 99*60 = 5940 to 5960 for 'c', or to 5990 for 'C'.
        const quint64 n = quint64(QChar(*letter).toLower().unicode());
        const BriefActivity brief{id(n), at(double(n) * 60),
                                  at(double(n) * 60 + (grown ? 50 : 20) + unseen)};
        made.items << ReviewTimelineItem::briefActivity(brief);
        ReviewTimelineRow row;
        row.id = brief.id;
        row.kind = ReviewTimelineItem::Kind::briefActivity;
        // The caption depends only on grown, so a '+' item gets the same caption as its plain
        // letter; this is why "ab+c" announces nothing.
        row.caption =
            grown ? QStringLiteral("Brief activity · 50s") : QStringLiteral("Brief activity · 20s");
        made.rows << row;
    }
    return made;
}

TEST(ReviewTimelineListModel, ARefreshAnnouncesOnlyTheRowsThatCameWentOrChanged) {
    const struct {
        const char* before;
        const char* after;
        const char* announced; // in order
    } cases[] = {
        {"abc", "abc", ""},
        {"abc", "abC", "changed 2"},
        {"abc", "ab+c", ""}, // the item is taken over, its row needs no repaint
        {"abc", "abCd", "inserted 3-3, changed 2"}, // the day's refresh
        {"abcd", "aBd", "removed 2-2, changed 1"},
        {"abc", "xaby", "removed 2-2, inserted 0-0, inserted 3-3"},
        {"abc", "cab", "removed 2-2, inserted 0-0"},
        {"", "ab", "inserted 0-1"},
        {"ab", "", "removed 0-1"},
        {"ab", "aa", "reset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        ReviewTimelineListModel model;
        // Warning mode reports a broken model contract as a warning instead of aborting the test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        Rows before = rowsOf(c.before);
        model.setRows(before.items, before.rows);

        QStringList announced;
        // The recorders are connected after the first setRows, so only the refresh is recorded.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { announced << "reset"; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex&, int first, int last) {
                             announced << QStringLiteral("removed %1-%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int first, int last) {
                             announced << QStringLiteral("inserted %1-%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             // The expected strings assume every change is announced one row at a
                             // time.
                             EXPECT_EQ(topLeft, bottomRight);
                             announced << QStringLiteral("changed %1").arg(topLeft.row());
                         });
        Rows after = rowsOf(c.after);
        model.setRows(after.items, after.rows);
        EXPECT_EQ(announced.join(u", ").toStdString(), c.announced);
        ASSERT_EQ(model.rowCount(), after.rows.size());
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(model.rowAt(row), after.rows[row]);
            EXPECT_EQ(model.itemAt(row), after.items[row]);
            EXPECT_EQ(model.index(row).data(Qt::DisplayRole).toString(), after.rows[row].caption);
        }
    }
}

} // namespace
} // namespace marrowby
