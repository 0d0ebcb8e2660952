#pragma once

#include "domain/ActivitySegment.h"
#include "store/StoreContainer.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace marrowby::test {

// Direct access to a store's tables through a connection of its own, for writing rows that
// the store objects never would (malformed values included) and for looking at what they
// wrote. A QVariant binds as: invalid or null -> NULL, bool/int -> INTEGER, double -> REAL,
// anything else -> its text.
class RawRows {
public:
    explicit RawRows(const StoreContainer& container);
    ~RawRows();

    void insert(const QString& table, const QVariantMap& columns);
    // Every row of `table` as column name -> value (NULL as an invalid QVariant).
    QList<QVariantMap> rows(const QString& table, const QString& orderBy = QString());
    qint64 count(const QString& table);
    void execute(const QString& sql);
    // Makes every `event` ("INSERT", "UPDATE", "DELETE") on `table` fail, so a write that gets
    // that far must roll back what it changed before. Dropped with `allowWrites`.
    void refuseWrites(const QString& table, const QString& event = QStringLiteral("INSERT"));
    void allowWrites(const QString& table, const QString& event = QStringLiteral("INSERT"));
    SQLite::Database& connection() { return *m_connection; }

    // The columns of a valid ActivitySegmentEntity row holding `segment`, for tests to alter.
    static QVariantMap segmentRow(const ActivitySegment& segment);

private:
    std::unique_ptr<SQLite::Database> m_connection;
};

} // namespace marrowby::test
