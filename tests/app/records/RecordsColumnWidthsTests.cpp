/*
 * Checks how recordsColumnWidths shares a table's width among the records columns, given the
 * widest measured content of each. In a wide table every other column gets its ideal width, or its
 * measured width when that is larger, and the clients column takes the rest. A narrow table
 * shrinks the other columns toward their floors before it cuts the clients column, and no column
 * is cut below its measured content.
 */
#include "records/model/RecordsColumns.h"

#include <gtest/gtest.h>

#include <numeric>

namespace marrowby {
namespace {

using C = RecordsColumn;

// The widths by column, for reading the cases.
QHash<C, int> byColumn(const QList<RecordsColumnSpec>& columns, const QList<int>& widths) {
    QHash<C, int> result;
    // Widths are matched to columns by position, so both lists must be the same length.
    for (qsizetype i = 0; i < columns.size(); ++i)
        result.insert(columns[i].column, widths[i]);
    return result;
}

// Badges of "Needs review" and "Ready to bill" rows, a few names and short figures.
const QHash<C, int> kListed{{C::date, 88},     {C::status, 122}, {C::clients, 320},
                            {C::duration, 70}, {C::amount, 80},  {C::lastExport, 60}};

// At 1000 the ideals 104 + 122 + 88 + 100 + 96 = 510 all fit, and clients gets 1000 − 510 = 490.
// Status stays at its measured 122.
TEST(RecordsColumnWidths, AWideTableGivesEveryColumnItsIdealAndTheNamesTheRest) {
    const QList<RecordsColumnSpec> columns = recordsColumns(true);
    const QList<int> widths = recordsColumnWidths(columns, 1000, kListed);
    const QHash<C, int> w = byColumn(columns, widths);
    EXPECT_EQ(w[C::date], 104);
    EXPECT_EQ(w[C::status], 122) << "no blank beyond the widest badge";
    EXPECT_EQ(w[C::duration], 88);
    EXPECT_EQ(w[C::amount], 100);
    EXPECT_EQ(w[C::lastExport], 96);
    EXPECT_EQ(w[C::clients], 1000 - 104 - 122 - 88 - 100 - 96);
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), 1000);
}

// Clients keeps 240 while the other columns shrink from 510 to their 458 floors, which covers 750
// down to 698. Below that clients alone gives way: 650 leaves 650 − 458 = 192. It stops at its 60
// minimum, so at 500 the columns need 518 and overflow, which is why the sum is checked only where
// 60 fits beside the floors.
TEST(RecordsColumnWidths, ANarrowTableTakesFromTheOtherColumnsBeforeTheNames) {
    struct Case {
        int available;
        int clients;
    };
    const QList<RecordsColumnSpec> columns = recordsColumns(true);
    // Floors: 92 + 122 + 76 + 84 + 84 = 458; ideals: 104 + 122 + 88 + 100 + 96 = 510.
    for (const Case& c :
         {Case{750, 240}, Case{700, 240}, Case{698, 240}, Case{650, 192}, Case{500, 60}}) {
        const QList<int> widths = recordsColumnWidths(columns, c.available, kListed);
        const QHash<C, int> w = byColumn(columns, widths);
        EXPECT_EQ(w[C::clients], c.clients) << c.available;
        for (const RecordsColumnSpec& spec : columns) {
            if (spec.column == C::clients)
                continue;
            // Status only has to stay at its measured badge; every other column stays at the
            // larger of its floor and its measured content.
            EXPECT_GE(w[spec.column], std::max(spec.column == C::status ? 0 : spec.minimumWidth,
                                               kListed.value(spec.column)))
                << c.available << " cuts " << spec.title.toStdString();
        }
        if (c.available - 458 >= 60) {
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.available);
        }
    }
}

TEST(RecordsColumnWidths, ContentWiderThanAColumnsIdealIsNeverCut) {
    const QList<RecordsColumnSpec> columns = recordsColumns(true);
    QHash<C, int> wide = kListed;
    wide[C::amount] = 130; // "€12,345,678.90"
    wide[C::status] = 190; // "Changed since export" in a large font
    // At 600, amount's measured 130 and status's measured 190 are both kept although they exceed
    // their ideals.
    const QHash<C, int> w = byColumn(columns, recordsColumnWidths(columns, 600, wide));
    EXPECT_EQ(w[C::amount], 130);
    EXPECT_EQ(w[C::status], 190);
    // Unmeasured, "Status" keeps the width its longest label was given.
    const QHash<C, int> unmeasured = byColumn(columns, recordsColumnWidths(columns, 1000, {}));
    // With no measurements at all, status gets 183, not the 122 it takes when badges are measured.
    EXPECT_EQ(unmeasured[C::status], 183);
}

} // namespace
} // namespace marrowby
