/*
 * Derives the SQL for one lightweight step between two schema descriptions by comparing, for each
 * entity of the newer description, the statements that would create it under each version. An
 * entity the older version lacks is created whole and an identical one is skipped. A table whose
 * first statement matches and which only gains statements gets just the new ones, and anything
 * else is rebuilt through a temporary copy.
 */
#include "store/schema/LightweightStage.h"

#include "store/schema/SchemaSql.h"

#include <stdexcept>

namespace marrowby {

namespace {

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(quotedIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

} // namespace

LightweightStage LightweightStage::between(const SchemaVersionDescription& from,
                                           const SchemaVersionDescription& to) {
    LightweightStage stage;
    stage.fromVersion = from.versionIdentifier.major;
    stage.toVersion = to.versionIdentifier.major;
    // Every old entity is checked before the loop below, so a refused stage throws with nothing
    // gathered.
    for (const auto& old : from.models) {
        if (!to.entity(old.name))
            throw std::logic_error("a lightweight stage never removes an entity");
    }
    for (const auto& entity : to.models) {
        const QStringList created = createEntityStatements(to, entity);
        const EntityDescription* old = from.entity(entity.name);
        if (!old) {
            stage.createdEntities.append(entity.name);
            stage.statements.append(created);
            continue;
        }
        const QStringList before = createEntityStatements(from, *old);
        if (before == created)
            continue;
        // The same table with indexes added only needs the new indexes.
        if (before.first() == created.first()) {
            // Any old statement missing from the new list means an index was dropped or changed,
            // which this path cannot express, so the entity falls through to a rebuild.
            bool removesIndex = false;
            for (const QString& statement : before)
                removesIndex = removesIndex || !created.contains(statement);
            if (!removesIndex) {
                for (const QString& statement : created) {
                    if (!before.contains(statement))
                        stage.statements.append(statement);
                }
                continue;
            }
        }

        // The rows wait in a temporary copy while the table is created afresh, indexes and
        // all, under its own name, so the tables that refer to it keep referring to it.
        stage.rebuiltEntities.append(entity.name);
        const QString table = quotedIdentifier(entity.name);
        const QString copy =
            QStringLiteral("temp.") + quotedIdentifier(QStringLiteral("migrating_") + entity.name);
        // Only columns present in both versions are copied, in the new order; a column only the
        // old table had is dropped, and one only the new table has takes its default.
        QStringList carried;
        const QStringList oldColumns = tableColumns(from, *old);
        for (const QString& column : tableColumns(to, entity)) {
            if (oldColumns.contains(column))
                carried.append(column);
        }
        // CREATE TABLE AS SELECT copies the rows but none of the keys or constraints, which is
        // enough for a copy dropped at the end of this rebuild.
        stage.statements.append(
            QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(copy, table));
        stage.statements.append(QStringLiteral("DROP TABLE %1").arg(table));
        stage.statements.append(created);
        stage.statements.append(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                                    .arg(table, quotedList(carried), copy));
        stage.statements.append(QStringLiteral("DROP TABLE %1").arg(copy));
    }
    return stage;
}

} // namespace marrowby
