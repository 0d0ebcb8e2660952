/*
 * Gives tests raw SQL access to a store through a separate SQLite connection taken from the
 * container. Inserts go through insertRow, reads turn each column into a QVariant, and writes are
 * refused by adding a trigger that aborts the statement.
 */
#include "support/RawRows.h"

#include "store/ActivitySegmentEntity.h"
#include "support/RowInsertion.h"

#include <SQLiteCpp/Statement.h>

namespace marrowby::test {

RawRows::RawRows(const StoreContainer& container) : m_connection(container.openConnection()) {}

RawRows::~RawRows() = default;

namespace {

// Double quotes make the name an SQL identifier, so table or column names that are keywords can be
// used.
std::string quoted(const QString& name) {
    return "\"" + name.toStdString() + "\"";
}

// Storage class decides the type: NULL gives an invalid QVariant, integer gives qint64, float
// gives double, and anything else is read as UTF-8 text of getBytes length.
QVariant columnVariant(const SQLite::Column& column) {
    if (column.isNull())
        return {};
    if (column.isInteger())
        return QVariant::fromValue(qint64(column.getInt64()));
    if (column.isFloat())
        return column.getDouble();
    return QString::fromUtf8(column.getText(), column.getBytes());
}

} // namespace

void RawRows::insert(const QString& table, const QVariantMap& columns) {
    insertRow(*m_connection, table, columns);
}

QList<QVariantMap> RawRows::rows(const QString& table, const QString& orderBy) {
    std::string query = "SELECT * FROM " + quoted(table);
    // The order column is quoted as one identifier, so only a single ascending column is possible;
    // with no order, SQLite's row order is unspecified.
    if (!orderBy.isEmpty())
        query += " ORDER BY " + quoted(orderBy);
    SQLite::Statement statement(*m_connection, query);
    QList<QVariantMap> result;
    while (statement.executeStep()) {
        QVariantMap row;
        for (int i = 0; i < statement.getColumnCount(); ++i)
            row.insert(QString::fromUtf8(statement.getColumnName(i)),
                       columnVariant(statement.getColumn(i)));
        result.append(row);
    }
    return result;
}

qint64 RawRows::count(const QString& table) {
    return m_connection->execAndGet("SELECT count(*) FROM " + quoted(table)).getInt64();
}

void RawRows::execute(const QString& sql) {
    m_connection->exec(sql.toStdString());
}

QVariantMap RawRows::segmentRow(const ActivitySegment& segment) {
    const ActivitySegmentEntity row(segment);
    // An absent text becomes an invalid QVariant, which binds as NULL.
    auto optional = [](const std::optional<QString>& text) {
        return text ? QVariant(*text) : QVariant();
    };
    return {
        {QStringLiteral("id"), row.id},
        {QStringLiteral("start"), row.start},
        {QStringLiteral("end"), row.end},
        {QStringLiteral("kindRaw"), row.kindRaw},
        {QStringLiteral("gapReasonRaw"), optional(row.gapReasonRaw)},
        {QStringLiteral("bundleIdentifier"), optional(row.bundleIdentifier)},
        {QStringLiteral("applicationName"), optional(row.applicationName)},
        {QStringLiteral("contextKindRaw"), optional(row.contextKindRaw)},
        {QStringLiteral("contextTitle"), optional(row.contextTitle)},
        {QStringLiteral("evidenceRaw"), row.evidenceRaw},
        {QStringLiteral("originRaw"), row.originRaw},
        {QStringLiteral("timeZoneIdentifier"), row.timeZoneIdentifier},
        {QStringLiteral("utcOffsetSeconds"), QVariant::fromValue(row.utcOffsetSeconds)},
    };
}

void RawRows::refuseWrites(const QString& table, const QString& event) {
    // The trigger name joins table and event, for example table segments with INSERT gives
    // refuse_segments_INSERT; RAISE(ABORT) fails the statement that fired it.
    execute(QStringLiteral("CREATE TRIGGER \"refuse_%1_%2\" BEFORE %2 ON \"%1\" BEGIN "
                           "SELECT RAISE(ABORT, 'refused by test'); END")
                .arg(table, event));
}

void RawRows::allowWrites(const QString& table, const QString& event) {
    // The name is rebuilt from the same pair, so it must match an earlier refuseWrites; dropping a
    // trigger that does not exist makes SQLite report an error.
    execute(QStringLiteral("DROP TRIGGER \"refuse_%1_%2\"").arg(table, event));
}

} // namespace marrowby::test
