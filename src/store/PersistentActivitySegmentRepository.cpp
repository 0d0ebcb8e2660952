#include "store/PersistentActivitySegmentRepository.h"

#include "domain/TextFormats.h"
#include "domain/TimedOrder.h"
#include "store/ActivitySegmentEntity.h"
#include "store/ActivitySegmentRowReader.h"
#include "store/HugePages.h"
#include "store/SegmentBrowserDomainEntity.h"
#include "store/SqlValues.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "store/StoreTransaction.h"
#include "store/schema/SchemaSql.h"

#include <QHash>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace marrowby {

namespace {

// The bulk reads step through SQLite's own interface (StoreWorker::cachedRawStatement): over
// hundreds of thousands of rows the wrapper's per-cell objects cost more than the reading.

void bind(SQLite::Database& connection, sqlite3_stmt* statement, const char* name,
          Instant instant) {
    const int result = sqlite3_bind_double(statement, sqlite3_bind_parameter_index(statement, name),
                                           instant.secondsSinceReferenceDate);
    if (result != SQLITE_OK)
        throw SQLite::Exception(connection.getHandle(), result);
}

// Appends every row the statement gives, read as `columnCount` segment columns.
void readSegmentRows(SQLite::Database& connection, sqlite3_stmt* statement, int columnCount,
                     QList<ActivitySegment>& segments) {
    ActivitySegmentRowReader reader(columnCount);
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        reader.read(statement, segments.emplaceBack());
    if (step != SQLITE_DONE)
        throw SQLite::Exception(connection.getHandle(), step);
}

// Every segment column, each prefixed with the segments' alias "s".
QStringList segmentColumns() {
    QStringList columns;
    for (const auto& attribute : ActivitySegmentEntity::description().attributes)
        columns.append(QStringLiteral("s.") + quotedIdentifier(attribute.name));
    return columns;
}

int segmentColumnCount() {
    return int(ActivitySegmentEntity::description().attributes.size());
}

// Every segment column, then its browser domain's segment identifier and host, of the segments
// (alias "s") that `tail` (from WHERE on) picks.
QString segmentSelection(const QString& tail) {
    return QStringLiteral("SELECT %1, d.\"segmentID\", d.\"host\" "
                          "FROM \"ActivitySegmentEntity\" AS s "
                          "LEFT JOIN \"SegmentBrowserDomainEntity\" AS d "
                          "ON d.\"segmentID\" = s.\"id\" %2")
        .arg(segmentColumns().join(QStringLiteral(", ")), tail);
}

// No segment overlapping an interval starts earlier than the longest stored segment's length
// before it (the length index gives that length at once), so the start index only walks the
// interval's own stretch, however long the history. The second of slack keeps rounding in the
// subtraction from ever cutting a segment off. Binds :intervalStart and :intervalEnd.
QString segmentBounds() {
    return QStringLiteral("s.\"start\" >= :intervalStart - 1 - "
                          "(SELECT max(\"end\" - \"start\") FROM \"ActivitySegmentEntity\") "
                          "AND s.\"start\" < :intervalEnd");
}

// The longest interval whose segments are read without counting them first.
constexpr double kUncountedReach = 7 * 24 * 3600.0;

} // namespace

PersistentActivitySegmentRepository::PersistentActivitySegmentRepository(
    std::shared_ptr<StoreContainer> container)
    : m_container(std::move(container)),
      // Capture commits a closed segment at every switch of application. Waiting for the disk
      // at each would cost a sync per switch to keep a few seconds of activity through a power
      // cut, which loses the open segment anyway; the user's own changes go through the review
      // store's connection, whose commits wait for the disk.
      m_worker(m_container->openConnection(StoreContainer::CommitWait::written),
               QStringLiteral("Segment store")) {}

PersistentActivitySegmentRepository::~PersistentActivitySegmentRepository() = default;

QCoro::Task<void>
PersistentActivitySegmentRepository::saveSegments(QList<ActivitySegment> segments) {
    if (segments.isEmpty())
        co_return;
    // Such a segment could never be read back, and every read overlapping it would fail.
    for (const auto& segment : segments) {
        if (!(segment.end > segment.start))
            throw InvalidSegmentError(segment.id);
    }
    // A named job, not a temporary inside the co_await expression: GCC 12 destroys such
    // temporaries twice when they own memory.
    auto job = [segments](SQLite::Database& connection) {
        // Capture saves a segment at every switch: the statements are prepared once.
        static const QString upsertSegment = upsertStatement(ActivitySegmentEntity::description());
        static const QString upsertDomain =
            upsertStatement(SegmentBrowserDomainEntity::description());
        static const QString deleteDomain =
            QStringLiteral("DELETE FROM \"SegmentBrowserDomainEntity\" WHERE \"segmentID\" = ?");
        static const QString storedBounds = QStringLiteral(
            "SELECT \"start\", \"end\" FROM \"ActivitySegmentEntity\" WHERE \"id\" = ?");
        // Only segments and their domains change, and only within the time of the saved
        // segments and of the versions they replace, so readers of anything else, and of other
        // days, stay current.
        std::optional<DateInterval> span;
        auto widen = [&span](Instant start, Instant end) {
            span = span ? spanning(*span, DateInterval{start, end}) : DateInterval{start, end};
        };
        const auto write = [&] {
            const auto segmentStatement = StoreWorker::cachedStatement(connection, upsertSegment);
            const auto domainStatement = StoreWorker::cachedStatement(connection, upsertDomain);
            const auto removalStatement = StoreWorker::cachedStatement(connection, deleteDomain);
            const auto boundsStatement = StoreWorker::cachedStatement(connection, storedBounds);
            SQLite::Statement& insertSegment = *segmentStatement;
            SQLite::Statement& insertDomain = *domainStatement;
            SQLite::Statement& removeDomain = *removalStatement;
            SQLite::Statement& bounds = *boundsStatement;
            for (const auto& segment : segments) {
                widen(segment.start, segment.end);
                bindUuid(bounds, 1, segment.id);
                if (bounds.executeStep())
                    widen(Instant(bounds.getColumn(0).getDouble()),
                          Instant(bounds.getColumn(1).getDouble()));
                bounds.reset();
                ActivitySegmentEntity(segment).bind(insertSegment);
                insertSegment.exec();
                insertSegment.reset();
                if (segment.browserDomain) {
                    SegmentBrowserDomainEntity(segment.id, segment.browserDomain->host())
                        .bind(insertDomain);
                    insertDomain.exec();
                    insertDomain.reset();
                } else {
                    // A replaced segment must not keep the domain of its earlier version.
                    bindUuid(removeDomain, 1, segment.id);
                    removeDomain.exec();
                    removeDomain.reset();
                }
            }
        };
        writeTransaction(connection, write, WriteReach::activitySegments, span);
    };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<QList<ActivitySegment>>
PersistentActivitySegmentRepository::segments(DateInterval interval) {
    if (!(interval.duration() > 0))
        co_return QList<ActivitySegment>{};
    co_return co_await m_worker.run([interval](SQLite::Database& connection) {
        // The review reads its day again at each refresh while capture saves: both statements
        // are prepared once per connection (their text never changes).
        static const QString countQuery =
            QStringLiteral("SELECT count(*) FROM \"ActivitySegmentEntity\" AS s WHERE %1")
                .arg(segmentBounds());
        static const QString selectQuery = segmentSelection(
            QStringLiteral("WHERE %1 AND s.\"end\" > :intervalStart ORDER BY s.\"start\"")
                .arg(segmentBounds()));
        return readTransaction(connection, [&] {
            QList<ActivitySegment> segments;
            // A year holds hundreds of thousands of segments: its list is sized once from the
            // start index alone (an upper bound), instead of growing and moving them repeatedly,
            // and large enough to ask for huge pages. A few days' segments (Records reads a long
            // period two days at a time, the review a day) cost less to grow into their list
            // than to count first, and never make a list that large.
            if (interval.duration() > kUncountedReach) {
                const auto countStatement = StoreWorker::cachedStatement(connection, countQuery);
                // It ends the read reset, so it does not keep the read open past this
                // transaction.
                const StoreWorker::ResetOnExit countReset{*countStatement};
                SQLite::Statement& count = *countStatement;
                bindInterval(count, interval);
                if (count.executeStep())
                    reserveLarge(segments, qsizetype(count.getColumn(0).getInt64()));
            }
            const auto selectStatement = StoreWorker::cachedRawStatement(connection, selectQuery);
            const StoreWorker::RawResetOnExit selectReset{selectStatement.get()};
            sqlite3_stmt* select = selectStatement.get();
            bind(connection, select, ":intervalStart", interval.start);
            bind(connection, select, ":intervalEnd", interval.end);
            readSegmentRows(connection, select, segmentColumnCount(), segments);
            // The rows come by start; only ties of start can still be out of order.
            if (!std::is_sorted(segments.begin(), segments.end(),
                                timedMembersLess<ActivitySegment>))
                std::sort(segments.begin(), segments.end(), timedMembersLess<ActivitySegment>);
            return segments;
        });
    });
}

QCoro::Task<QList<ActivitySegment>>
PersistentActivitySegmentRepository::segmentsInStartOrder(std::optional<SegmentPosition> after,
                                                          int limit) {
    if (limit <= 0)
        co_return QList<ActivitySegment>{};
    co_return co_await m_worker.run([after, limit](SQLite::Database& connection) {
        return readTransaction(connection, [&] {
            // Identifiers are stored as their upper-case text, so the text order of the column
            // is the order by identifier text.
            const QString from =
                after ? QStringLiteral("WHERE s.\"start\" > :start OR (s.\"start\" = :start AND "
                                       "s.\"id\" > :id) ")
                      : QString();
            // Two texts (first page, later pages), each binding all of its parameters.
            const auto statement = StoreWorker::cachedRawStatement(
                connection,
                segmentSelection(from +
                                 QStringLiteral("ORDER BY s.\"start\", s.\"id\" LIMIT :limit")));
            sqlite3_stmt* select = statement.get();
            const StoreWorker::RawResetOnExit selectReset{select};
            if (after) {
                bind(connection, select, ":start", after->start);
                const QByteArray id = uuidText(after->id).toLatin1();
                const int result =
                    sqlite3_bind_text(select, sqlite3_bind_parameter_index(select, ":id"),
                                      id.constData(), int(id.size()), SQLITE_TRANSIENT);
                if (result != SQLITE_OK)
                    throw SQLite::Exception(connection.getHandle(), result);
            }
            sqlite3_bind_int(select, sqlite3_bind_parameter_index(select, ":limit"), limit);
            QList<ActivitySegment> segments;
            segments.reserve(limit);
            readSegmentRows(connection, select, segmentColumnCount(), segments);
            return segments;
        });
    });
}

QCoro::Task<QList<ObservedApplication>>
PersistentActivitySegmentRepository::observedApplications() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        SQLite::Statement select(
            connection, "SELECT \"bundleIdentifier\", \"applicationName\", \"end\" FROM "
                        "\"ActivitySegmentEntity\" WHERE \"bundleIdentifier\" IS NOT NULL");
        const QString unknown = QStringLiteral("unknown");
        QHash<QString, ObservedApplication> latest;
        while (select.executeStep()) {
            const QString bundleIdentifier = textValue(select.getColumn(0));
            if (bundleIdentifier == unknown)
                continue;
            const Instant end(select.getColumn(2).getDouble());
            const auto known = latest.constFind(bundleIdentifier);
            if (known != latest.constEnd() && known->lastSeen >= end)
                continue;
            latest.insert(bundleIdentifier,
                          ObservedApplication{
                              bundleIdentifier,
                              optionalTextValue(select.getColumn(1)).value_or(bundleIdentifier),
                              end});
        }
        QList<ObservedApplication> applications = latest.values();
        std::sort(applications.begin(), applications.end(),
                  [](const ObservedApplication& a, const ObservedApplication& b) {
                      if (a.lastSeen != b.lastSeen)
                          return a.lastSeen > b.lastSeen;
                      return a.bundleIdentifier < b.bundleIdentifier;
                  });
        return applications;
    });
}

QCoro::Task<std::optional<DateInterval>> PersistentActivitySegmentRepository::recordedRange() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        // Both extremes come from the indexes, without reading the segments: SQLite looks an
        // extreme up in an index only for a query of that one extreme, and scans the whole
        // table for both at once.
        SQLite::Statement select(connection,
                                 "SELECT (SELECT min(\"start\") FROM \"ActivitySegmentEntity\"), "
                                 "(SELECT max(\"end\") FROM \"ActivitySegmentEntity\")");
        std::optional<DateInterval> range;
        if (select.executeStep() && !select.getColumn(0).isNull() &&
            !select.getColumn(1).isNull()) {
            const Instant earliestStart(select.getColumn(0).getDouble());
            const Instant latestEnd(select.getColumn(1).getDouble());
            if (latestEnd > earliestStart)
                range = DateInterval{earliestStart, latestEnd};
        }
        return range;
    });
}

} // namespace marrowby
