#include "store/ClientRecords.h"

#include "domain/CaptureText.h"
#include "domain/TextFormats.h"
#include "store/RecordRows.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"

namespace marrowby {

namespace {

// Returns the cleaned text when normalizedContextText yields one. Otherwise it throws an
// unreadableRecord error carrying the row's identifier and the field label passed in, such as
// "client.name".
QString cleanedName(const QString& stored, const QUuid& id, const char* field) {
    auto name = normalizedContextText(stored);
    if (!name)
        throw PersistenceError::unreadableRecord(id, QString::fromLatin1(field));
    // Moves the text out of the optional instead of copying it.
    return std::move(*name);
}

} // namespace

const EntityDescription& ClientEntity::description() {
    // The function-local static reference is set on the first call only; every later call returns
    // that same lookup.
    static const EntityDescription& entity = entityNamed("ClientEntity");
    return entity;
}

ClientEntity::ClientEntity(const QUuid& id, const QString& name, bool isArchived)
    : id(uuidText(id)), name(name), isArchived(isArchived) {}

// Each read advances `column`, so the order of these lines must match the SELECT's column order
// and bind's parameter order.
ClientEntity ClientEntity::fromRow(const SQLite::Statement& statement, int firstColumn) {
    int column = firstColumn;
    ClientEntity row;
    row.id = textValue(statement.getColumn(column++));
    row.name = textValue(statement.getColumn(column++));
    // Any non-zero integer counts as archived; a stored 2 reads as true.
    row.isArchived = statement.getColumn(column++).getInt64() != 0;
    return row;
}

void ClientEntity::bind(SQLite::Statement& statement) const {
    bindText(statement, 1, id);
    bindText(statement, 2, name);
    bindBool(statement, 3, isArchived);
}

Client ClientEntity::toDomain() const {
    // The identifier is converted before the name, so a name failure can name its row.
    const QUuid clientID = rowID(id);
    Client client;
    client.id = clientID;
    client.name = cleanedName(name, clientID, "client.name");
    client.isArchived = isArchived;
    return client;
}

const EntityDescription& ClientAppearanceEntity::description() {
    static const EntityDescription& entity = entityNamed("ClientAppearanceEntity");
    return entity;
}

// The colour text is kept as given and is not checked here. Only color() interprets it, on each
// call.
ClientAppearanceEntity::ClientAppearanceEntity(const QUuid& clientID, const QString& colorHex)
    : clientID(uuidText(clientID)), colorHex(colorHex) {}

ClientAppearanceEntity ClientAppearanceEntity::fromRow(const SQLite::Statement& statement,
                                                       int firstColumn) {
    ClientAppearanceEntity row;
    // Uses fixed offsets: the client identifier is at `firstColumn` and the colour text at the
    // next column.
    row.clientID = textValue(statement.getColumn(firstColumn));
    row.colorHex = textValue(statement.getColumn(firstColumn + 1));
    return row;
}

void ClientAppearanceEntity::bind(SQLite::Statement& statement) const {
    bindText(statement, 1, clientID);
    bindText(statement, 2, colorHex);
}

std::optional<ClientColor> ClientAppearanceEntity::color() const {
    return ClientColor::parse(colorHex);
}

const EntityDescription& ProjectEntity::description() {
    static const EntityDescription& entity = entityNamed("ProjectEntity");
    return entity;
}

ProjectEntity::ProjectEntity(const Project& project)
    : id(uuidText(project.id)), clientID(uuidText(project.clientID)), name(project.name),
      defaultBillable(project.defaultBillable), isArchived(project.isArchived) {}

ProjectEntity ProjectEntity::fromRow(const SQLite::Statement& statement, int firstColumn) {
    int column = firstColumn;
    ProjectEntity row;
    row.id = textValue(statement.getColumn(column++));
    row.clientID = textValue(statement.getColumn(column++));
    row.name = textValue(statement.getColumn(column++));
    row.defaultBillable = statement.getColumn(column++).getInt64() != 0;
    row.isArchived = statement.getColumn(column++).getInt64() != 0;
    return row;
}

void ProjectEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, id);
    bindText(statement, parameter++, clientID);
    bindText(statement, parameter++, name);
    bindBool(statement, parameter++, defaultBillable);
    bindBool(statement, parameter++, isArchived);
}

Project ProjectEntity::toDomain() const {
    // The name is checked before the owner, so a row with both a bad name and a bad client
    // identifier reports "project.name".
    const QUuid projectID = rowID(id);
    Project project;
    project.id = projectID;
    project.name = cleanedName(name, projectID, "project.name");
    // The owning client identifier is parsed with uuidFromText, and a failure is reported under
    // "project.clientID" with the project's own identifier. Whether that client exists is not
    // checked.
    const auto owner = uuidFromText(clientID);
    if (!owner)
        throw PersistenceError::unreadableRecord(projectID, QStringLiteral("project.clientID"));
    project.clientID = *owner;
    project.defaultBillable = defaultBillable;
    project.isArchived = isArchived;
    return project;
}

} // namespace marrowby
