#pragma once

#include "domain/Client.h"
#include "domain/ClientColor.h"
#include "domain/Project.h"
#include "store/schema/SchemaModel.h"

#include <QString>
#include <QUuid>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

// The stored rows of clients, their colours and projects. Nothing links the three in the store:
// a project names its client by identifier only, and a client's colour lives in a row of its
// own keyed by the client's identifier (at most one per client). Names are kept as they were
// given and cleaned when read.

struct ClientEntity {
    QString id;
    QString name;
    bool isArchived = false;

    static const EntityDescription& description();

    ClientEntity() = default;
    ClientEntity(const QUuid& id, const QString& name, bool isArchived);

    // Columns from `firstColumn` on, in declaration order.
    static ClientEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters 1 to 3.
    void bind(SQLite::Statement& statement) const;

    // The client with its name cleaned and no colour. Throws PersistenceError ("client.name")
    // when the name cleans to nothing.
    Client toDomain() const;
};

struct ClientAppearanceEntity {
    QString clientID;
    QString colorHex;

    static const EntityDescription& description();

    ClientAppearanceEntity() = default;
    ClientAppearanceEntity(const QUuid& clientID, const QString& colorHex);

    static ClientAppearanceEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    void bind(SQLite::Statement& statement) const;

    // The colour the row holds; a text that is no colour gives none (not an error).
    std::optional<ClientColor> color() const;
};

struct ProjectEntity {
    QString id;
    QString clientID;
    QString name;
    bool defaultBillable = false;
    bool isArchived = false;

    static const EntityDescription& description();

    ProjectEntity() = default;
    explicit ProjectEntity(const Project& project);

    static ProjectEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters 1 to 5.
    void bind(SQLite::Statement& statement) const;

    // The project with its name cleaned. Throws PersistenceError ("project.name") when the name
    // cleans to nothing; its client need not exist.
    Project toDomain() const;
};

} // namespace marrowby
