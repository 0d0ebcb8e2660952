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

QList<int> recordsColumnWidths(const QList<RecordsColumnSpec>& columns, int available,
                               const QHash<RecordsColumn, int>& contentWidths) {
    QList<int> widths(columns.size(), 0);
    QList<int> floors(columns.size(), 0);
    int clients = -1;
    int others = 0;
    int slack = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const RecordsColumnSpec& spec = columns[i];
        const int content = contentWidths.value(spec.column, 0);
        if (spec.column == RecordsColumn::clients) {
            clients = int(i);
            continue;
        }
        if (spec.column == RecordsColumn::status && content > 0) {
            floors[i] = content;
            widths[i] = content;
        } else {
            floors[i] = std::max(spec.minimumWidth, content);
            widths[i] = std::max(spec.idealWidth, floors[i]);
        }
        others += widths[i];
        slack += widths[i] - floors[i];
    }
    if (clients < 0)
        return widths;
    const RecordsColumnSpec& names = columns[clients];
    const int shortfall = std::min(names.idealWidth - (available - others), slack);
    if (shortfall > 0) {
        // Each gives its share of the shortfall; what rounding leaves comes from the last.
        int given = 0;
        qsizetype last = -1;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int room = widths[i] - floors[i];
            if (i == clients || room <= 0)
                continue;
            const int share = int(qint64(shortfall) * room / slack);
            widths[i] -= share;
            given += share;
            last = i;
        }
        for (qsizetype i = last; i >= 0 && given < shortfall; --i) {
            if (i == clients)
                continue;
            const int more = std::min(widths[i] - floors[i], shortfall - given);
            widths[i] -= more;
            given += more;
        }
        others -= given;
    }
    widths[clients] = std::max(names.minimumWidth, available - others);
    return widths;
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
