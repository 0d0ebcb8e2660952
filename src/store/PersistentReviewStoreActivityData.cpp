#include "store/PersistentReviewStore.h"

#include "store/SqlValues.h"
#include "store/StoreTransaction.h"

#include <algorithm>

namespace marrowby {

namespace {

// The rows a scope selects, as the starts of the recorded segments and of the reviewed items
// it covers. A row is selected when it overlaps the scope's interval (strictly on both ends,
// so a row that only touches a boundary stays and one straddling it is taken whole); every
// row when the scope has no interval.
struct RecordsInScope {
    std::optional<DateInterval> interval;
    QList<Instant> segmentStarts;
    QList<Instant> itemStarts;
};

// `table` filtered by the scope's interval; the whole table without one.
std::string filtered(const char* prefix, const char* table,
                     const std::optional<DateInterval>& interval) {
    std::string text = std::string(prefix) + " \"" + table + "\"";
    if (interval)
        text += " WHERE " + overlapCondition().toStdString();
    return text;
}

void bindScopeInterval(SQLite::Statement& statement, const std::optional<DateInterval>& interval) {
    if (interval)
        bindInterval(statement, *interval);
}

QList<Instant> starts(SQLite::Database& connection, const char* table,
                      const std::optional<DateInterval>& interval) {
    SQLite::Statement select(connection, filtered("SELECT \"start\" FROM", table, interval) +
                                             " ORDER BY \"start\"");
    bindScopeInterval(select, interval);
    QList<Instant> starts;
    while (select.executeStep())
        starts.append(Instant(select.getColumn(0).getDouble()));
    return starts;
}

RecordsInScope recordsInScope(SQLite::Database& connection, const ActivityDataScope& scope,
                              const CalendarContext& calendar) {
    RecordsInScope records;
    records.interval = scope.interval(calendar);
    records.segmentStarts = starts(connection, "ActivitySegmentEntity", records.interval);
    // A cut-off removes recorded segments only; the reviewed layer stays.
    if (scope.kind != ActivityDataScope::Kind::before)
        records.itemStarts = starts(connection, "ReviewedWorkItemEntity", records.interval);
    return records;
}

QSet<LocalDay> daysInScope(const ActivityDataScope& scope, const CalendarContext& calendar,
                           const RecordsInScope& records) {
    return scope.days(calendar, records.segmentStarts + records.itemStarts);
}

void execute(SQLite::Database& connection, const std::string& text,
             const std::optional<DateInterval>& interval) {
    SQLite::Statement statement(connection, text);
    bindScopeInterval(statement, interval);
    statement.exec();
}

// Removes every row of the reviewed layer and of recorded activity. Deleting all history
// takes the reviews, slices, dispositions and approvals that no longer belong to any stored
// segment or item too (reviews of segments a cut-off already removed, approvals of days lived
// in another zone), so nothing of the history is left behind.
void deleteEverything(SQLite::Database& connection) {
    for (const char* table :
         {"ReviewedSourceSliceEntity", "ReviewedDispositionEntity", "DayReviewApprovalEntity",
          "SegmentReviewEntity", "ReviewedWorkItemEntity", "SegmentBrowserDomainEntity",
          "ActivitySegmentEntity"})
        connection.exec(std::string("DELETE FROM \"") + table + "\"");
}

// The approvals of the days in `days`, compared as days: equal start and equal zone.
void deleteApprovals(SQLite::Database& connection, const QSet<LocalDay>& days) {
    if (days.isEmpty())
        return;
    QList<qint64> rows;
    SQLite::Statement select(connection, "SELECT rowid, \"dayStart\", \"dayTimeZoneIdentifier\" "
                                         "FROM \"DayReviewApprovalEntity\"");
    while (select.executeStep()) {
        const LocalDay day{Instant(select.getColumn(1).getDouble()),
                           textValue(select.getColumn(2))};
        if (days.contains(day))
            rows.append(select.getColumn(0).getInt64());
    }
    SQLite::Statement remove(connection, "DELETE FROM \"DayReviewApprovalEntity\" WHERE rowid = ?");
    for (qint64 row : rows) {
        bindInt64(remove, 1, row);
        remove.exec();
        remove.reset();
    }
}

void deleteInScope(SQLite::Database& connection, const ActivityDataScope& scope,
                   const RecordsInScope& records, const QSet<LocalDay>& days) {
    const auto& interval = records.interval;
    const std::string segmentsInScope =
        filtered("SELECT \"id\" FROM", "ActivitySegmentEntity", interval);
    execute(connection,
            "DELETE FROM \"SegmentBrowserDomainEntity\" WHERE \"segmentID\" IN (" +
                segmentsInScope + ")",
            interval);
    if (scope.kind != ActivityDataScope::Kind::before) {
        const std::string itemsInScope =
            filtered("SELECT \"id\" FROM", "ReviewedWorkItemEntity", interval);
        execute(connection,
                "DELETE FROM \"SegmentReviewEntity\" WHERE \"segmentID\" IN (" + segmentsInScope +
                    ")",
                interval);
        execute(connection,
                "DELETE FROM \"ReviewedSourceSliceEntity\" WHERE \"item\" IN (" + itemsInScope +
                    ")",
                interval);
        execute(connection,
                "DELETE FROM \"ReviewedDispositionEntity\" WHERE \"itemID\" IN (" + itemsInScope +
                    ")",
                interval);
        deleteApprovals(connection, days);
        execute(connection, filtered("DELETE FROM", "ReviewedWorkItemEntity", interval), interval);
    }
    execute(connection, filtered("DELETE FROM", "ActivitySegmentEntity", interval), interval);
}

} // namespace

QCoro::Task<QList<LocalDay>> PersistentReviewStore::affectedDays(ActivityDataScope scope,
                                                                 CalendarContext calendar) {
    if (scope.isReversedRange())
        co_return QList<LocalDay>();
    auto job = [scope, calendar](SQLite::Database& connection) {
        const RecordsInScope records = readTransaction(
            connection, [&] { return recordsInScope(connection, scope, calendar); });
        const QSet<LocalDay> days = daysInScope(scope, calendar, records);
        QList<LocalDay> sorted(days.cbegin(), days.cend());
        std::sort(sorted.begin(), sorted.end(), [](const LocalDay& a, const LocalDay& b) {
            return a.start != b.start ? a.start < b.start
                                      : a.timeZoneIdentifier < b.timeZoneIdentifier;
        });
        return sorted;
    };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<ActivityDeletionSummary>
PersistentReviewStore::deleteActivity(ActivityDataScope scope, CalendarContext calendar) {
    // A range whose last day comes before its first covers nothing: nothing is written.
    if (scope.isReversedRange())
        co_return ActivityDeletionSummary{};
    auto job = [scope, calendar](SQLite::Database& connection) {
        return writeTransaction(connection, [&] {
            const RecordsInScope records = recordsInScope(connection, scope, calendar);
            const QSet<LocalDay> days = daysInScope(scope, calendar, records);
            if (scope.kind == ActivityDataScope::Kind::allHistory)
                deleteEverything(connection);
            else
                deleteInScope(connection, scope, records, days);
            return ActivityDeletionSummary{days.size(), records.segmentStarts.size(),
                                           records.itemStarts.size()};
        });
    };
    co_return co_await m_worker.run(std::move(job));
}

} // namespace marrowby
