#include "support/StoreAtVersion.h"

#include "store/schema/BrevantileMigrationPlan.h"
#include "store/schema/SchemaSql.h"

#include <QFile>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <stdexcept>

namespace marrowby::test {

namespace {

void bindVariant(SQLite::Statement& statement, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        statement.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        statement.bind(index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        statement.bind(index, static_cast<int64_t>(value.toLongLong()));
        break;
    case QMetaType::Double:
        statement.bind(index, value.toDouble());
        break;
    default:
        statement.bind(index, value.toString().toStdString());
        break;
    }
}

} // namespace

StoreAtVersion::StoreAtVersion(const QString& path, int version)
    : m_schema(BrevantileMigrationPlan::schema(version)) {
    if (!m_schema)
        throw std::invalid_argument("no schema version " + std::to_string(version));
    m_connection = std::make_unique<SQLite::Database>(path.toStdString(),
                                                      SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    m_connection->exec("PRAGMA foreign_keys = ON");
    // Test stores need not survive a power cut; leaving out the syncs keeps row-by-row
    // filling fast.
    m_connection->exec("PRAGMA synchronous = OFF");
    SQLite::Transaction transaction(*m_connection);
    for (const QString& statement : createSchemaStatements(*m_schema))
        m_connection->exec(statement.toStdString());
    m_connection->exec("PRAGMA user_version = " + std::to_string(version));
    transaction.commit();
}

StoreAtVersion::~StoreAtVersion() = default;

void StoreAtVersion::insert(const QString& entity, const QVariantMap& columns) {
    QStringList names;
    QStringList placeholders;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(quotedIdentifier(it.key()));
        placeholders.append(QStringLiteral("?"));
    }
    SQLite::Statement statement(*m_connection,
                                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quotedIdentifier(entity), names.join(QStringLiteral(", ")),
                                         placeholders.join(QStringLiteral(", ")))
                                    .toStdString());
    int index = 1;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        bindVariant(statement, index++, it.value());
    statement.exec();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace marrowby::test
