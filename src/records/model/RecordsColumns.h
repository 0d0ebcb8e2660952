#pragma once

#include "records/model/RecordsDay.h"

#include <QHash>
#include <QList>
#include <QString>

namespace marrowby {

// The columns of the records table, in their order. `amount` shows only while some listed day
// has a known amount.
enum class RecordsColumn { date, status, clients, duration, amount, lastExport };

struct RecordsColumnSpec {
    RecordsColumn column;
    QString title;
    int minimumWidth;
    int idealWidth;

    bool operator==(const RecordsColumnSpec&) const = default;
};

// The columns shown, with or without "Amount".
QList<RecordsColumnSpec> recordsColumns(bool showsAmount);

// The width of each of `columns` in a table `available` wide, given the width each column's
// content needs (its title and the cells of the listed days; a column missing from
// `contentWidths` needs nothing). Every column but "Clients" takes its ideal width and
// "Clients" the rest. "Status" is only as wide as its widest listed badge: its labels are
// known, so what it would keep beyond them stays blank. While the rest leaves the client names
// less than their ideal width, the other columns give up width toward their minimum, shared
// in proportion to what each can give; no column gets narrower than its content needs, and
// "Clients" gets at least its minimum.
QList<int> recordsColumnWidths(const QList<RecordsColumnSpec>& columns, int available,
                               const QHash<RecordsColumn, int>& contentWidths);

// One comparator of the sort order: a column's sort value, ascending or descending.
struct RecordsSortKey {
    RecordsColumn column = RecordsColumn::date;
    bool ascending = false;

    bool operator==(const RecordsSortKey&) const = default;
};

// Newest day first.
QList<RecordsSortKey> defaultRecordsSortOrder();

// The order after a click on `column`'s header: that column first (reversed when it was first
// already), then the earlier keys of other columns.
QList<RecordsSortKey> recordsSortOrderAfterClick(const QList<RecordsSortKey>& order,
                                                 RecordsColumn column);

// Negative, zero or positive as `a` sorts before, with or after `b` under one column's sort
// value, ascending. Client lists compare as plain text, not by locale.
int compareRecordsDays(const RecordsDay& a, const RecordsDay& b, RecordsColumn column);

// Orders `days` by the keys, first key first; equal days keep their relative order.
void sortRecordsDays(QList<RecordsDay>& days, const QList<RecordsSortKey>& order);

// The cell texts of the table.
QString recordsDateText(const LocalDay& day);         // "Wed, Jan 15"
QString recordsCompleteDateText(const LocalDay& day); // "Wednesday, January 15, 2025"
// The amount cell: the priced total in the day's currency, else none (shown as an absent "—").
std::optional<QString> recordsAmountCellText(const RecordsDay& day);

} // namespace marrowby
