/*
 * Stores export snapshots as one parent row plus line and day revision child rows, each child
 * naming its parent in a snapshot column. Insertion writes the parent first, then each child list
 * through one prepared statement reused for every row. Reading selects the parents whose range
 * overlaps an interval, then fetches each child table in one query limited by the same overlap
 * condition. It groups those children by owner identifier, attaches them to their parents, then
 * sorts and converts the parents.
 */
#include "store/ExportSnapshotTables.h"

#include "domain/TextFormats.h"
#include "store/ExportSnapshotEntity.h"
#include "store/SqlValues.h"
#include "store/schema/SchemaSql.h"

#include <QHash>
#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace marrowby::export_snapshot_tables {

namespace {

// The column of a child row that names its snapshot.
const QString kOwnerColumn = QStringLiteral("snapshot");

std::string sql(const QString& text) {
    return text.toStdString();
}

// With interval start 10 and end 20, a range starting at 20 is left out and a range ending at 10
// is kept.
QString touchingCondition() {
    return QStringLiteral("\"rangeStartDate\" < :intervalEnd AND "
                          "\"rangeEndDate\" >= :intervalStart");
}

// An INSERT of every attribute of a child entity followed by its owner's identifier.
QString childInsertStatement(const EntityDescription& child) {
    QStringList placeholders;
    // The loop runs one step past the attribute count so there is one placeholder per attribute
    // plus one for the owner column; five attributes give six question marks.
    for (qsizetype i = 0; i <= child.attributes.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
        .arg(quotedIdentifier(child.name), columnList(child), quotedIdentifier(kOwnerColumn),
             placeholders.join(QStringLiteral(", ")));
}

template <typename Row>
void insertChildren(SQLite::Database& connection, const QList<Row>& rows,
                    const QString& snapshotID) {
    // An empty list prepares no statement at all.
    if (rows.isEmpty())
        return;
    const auto& entity = Row::description();
    SQLite::Statement insert(connection, sql(childInsertStatement(entity)));
    // Parameters count from 1, so after N attributes the owner identifier is parameter N + 1.
    const int ownerParameter = int(entity.attributes.size()) + 1;
    for (const auto& row : rows) {
        row.bind(insert);
        bindText(insert, ownerParameter, snapshotID);
        insert.exec();
        // Resetting lets the same prepared statement run for the next row, whose binds overwrite
        // the previous ones.
        insert.reset();
    }
}

// The child rows of every selected snapshot, by the snapshot's stored identifier text.
template <typename Row>
QHash<QString, QList<Row>> childrenOfTouching(SQLite::Database& connection,
                                              const DateInterval& interval) {
    const auto& entity = Row::description();
    // Ordering by owner, then position, then rowid keeps each snapshot's children in their stored
    // list order.
    SQLite::Statement select(
        connection,
        sql(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IN (SELECT \"id\" FROM "
                           "\"ExportSnapshotEntity\" WHERE %4) ORDER BY %2, \"position\", rowid")
                .arg(columnList(entity), quotedIdentifier(kOwnerColumn),
                     quotedIdentifier(entity.name), touchingCondition())));
    bindInterval(select, interval);
    // Columns count from 0, and fromRow reads the N attributes from column 0, so the owner column
    // follows at index N.
    const int ownerColumn = int(entity.attributes.size());
    QHash<QString, QList<Row>> children;
    while (select.executeStep())
        children[textValue(select.getColumn(ownerColumn))].append(Row::fromRow(select));
    return children;
}

} // namespace

bool contains(SQLite::Database& connection, const QUuid& snapshotID) {
    SQLite::Statement select(connection,
                             "SELECT 1 FROM \"ExportSnapshotEntity\" WHERE \"id\" = ? LIMIT 1");
    bindUuid(select, 1, snapshotID);
    // True only when a matching row exists.
    return select.executeStep();
}

void insert(SQLite::Database& connection, const ExportSnapshot& snapshot) {
    const ExportSnapshotEntity row(snapshot);
    SQLite::Statement insertSnapshot(connection,
                                     sql(insertStatement(ExportSnapshotEntity::description())));
    row.bind(insertSnapshot);
    insertSnapshot.exec();
    // Children are bound with the entity's stored identifier text, the same text snapshotsTouching
    // groups them by when reading.
    insertChildren(connection, row.lines, row.id);
    insertChildren(connection, row.days, row.id);
}

QList<ExportSnapshot> snapshotsTouching(SQLite::Database& connection, DateInterval interval) {
    SQLite::Statement select(
        connection,
        sql(QStringLiteral("SELECT %1 FROM \"ExportSnapshotEntity\" WHERE %2")
                .arg(columnList(ExportSnapshotEntity::description()), touchingCondition())));
    bindInterval(select, interval);
    QList<ExportSnapshotEntity> rows;
    while (select.executeStep())
        rows.append(ExportSnapshotEntity::fromRow(select));
    // With no parents the two child queries are skipped.
    if (rows.isEmpty())
        return {};

    auto lines = childrenOfTouching<ExportLineEntity>(connection, interval);
    auto days = childrenOfTouching<ExportDayRevisionEntity>(connection, interval);
    for (auto& row : rows) {
        // A snapshot with no child rows gets an empty list from take.
        row.lines = lines.take(row.id);
        row.days = days.take(row.id);
    }

    // Newest first; equal times by identifier text, the greater first. The stored text is the
    // upper-case form every identifier is written in.
    std::sort(rows.begin(), rows.end(),
              [](const ExportSnapshotEntity& a, const ExportSnapshotEntity& b) {
                  if (a.createdAt != b.createdAt)
                      return a.createdAt > b.createdAt;
                  return a.id > b.id;
              });
    QList<ExportSnapshot> snapshots;
    snapshots.reserve(rows.size());
    for (const auto& row : rows)
        snapshots.append(row.toDomain());
    return snapshots;
}

} // namespace marrowby::export_snapshot_tables
