#include "records/model/RecordsColumns.h"

#include "domain/SkeletonDateText.h"
#include "domain/TextFormats.h"
#include "export/document/CurrencyText.h"

#include <algorithm>

namespace marrowby {

QList<RecordsColumnSpec> recordsColumns(bool showsAmount) {
    QList<RecordsColumnSpec> columns{
        {RecordsColumn::date, QStringLiteral("Date"), 92, 104},
        {RecordsColumn::status, QStringLiteral("Status"), 183, 183},
        {RecordsColumn::clients, QStringLiteral("Clients"), 60, 240},
        {RecordsColumn::duration, QStringLiteral("Duration"), 76, 88},
    };
    if (showsAmount)
        columns.append({RecordsColumn::amount, QStringLiteral("Amount"), 84, 100});
    columns.append({RecordsColumn::lastExport, QStringLiteral("Last export"), 84, 96});
    return columns;
}

QList<RecordsSortKey> defaultRecordsSortOrder() {
    return {RecordsSortKey{RecordsColumn::date, false}};
}

QList<RecordsSortKey> recordsSortOrderAfterClick(const QList<RecordsSortKey>& order,
                                                 RecordsColumn column) {
    bool ascending = true;
    if (!order.isEmpty() && order.first().column == column)
        ascending = !order.first().ascending;
    QList<RecordsSortKey> result{RecordsSortKey{column, ascending}};
    for (const RecordsSortKey& key : order) {
        if (key.column != column)
            result.append(key);
    }
    return result;
}

namespace {

template <typename T> int threeWay(const T& a, const T& b) {
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

} // namespace

int compareRecordsDays(const RecordsDay& a, const RecordsDay& b, RecordsColumn column) {
    switch (column) {
    case RecordsColumn::date:
        return threeWay(a.day.start, b.day.start);
    case RecordsColumn::status:
        return threeWay(recordsDayStateSortRank(a.state), recordsDayStateSortRank(b.state));
    case RecordsColumn::clients: {
        const QString left = a.clientList();
        const QString right = b.clientList();
        return codePointLess(left, right) ? -1 : (codePointLess(right, left) ? 1 : 0);
    }
    case RecordsColumn::duration:
        return threeWay(a.billedSeconds(), b.billedSeconds());
    case RecordsColumn::amount:
        return threeWay(a.amountSortValue(), b.amountSortValue());
    case RecordsColumn::lastExport:
        return threeWay(a.lastExportSortDate(), b.lastExportSortDate());
    }
    return 0;
}

void sortRecordsDays(QList<RecordsDay>& days, const QList<RecordsSortKey>& order) {
    if (order.isEmpty())
        return;
    std::stable_sort(days.begin(), days.end(), [&order](const RecordsDay& a, const RecordsDay& b) {
        for (const RecordsSortKey& key : order) {
            const int comparison = compareRecordsDays(a, b, key.column);
            if (comparison != 0)
                return key.ascending ? comparison < 0 : comparison > 0;
        }
        return false;
    });
}

QString recordsDateText(const LocalDay& day) {
    return skeletonDateText(day.start, u"EEEdMMM", QLocale(), QTimeZone::systemTimeZone());
}

QString recordsCompleteDateText(const LocalDay& day) {
    return skeletonDateText(day.start, u"EEEEdMMMMy", QLocale(), QTimeZone::systemTimeZone());
}

std::optional<QString> recordsAmountCellText(const RecordsDay& day) {
    if (!day.currencyCode || day.totals.unpricedBillableCount != 0 || !day.totals.amount)
        return std::nullopt;
    return currencyText(*day.totals.amount, *day.currencyCode, QLocale());
}

} // namespace marrowby
