/*
 * Tests the review store's client and project handling. This covers read order, names stored as
 * given but cleaned on read, refusals of names that clean to nothing, the archived-client and
 * fixed-owner rules, and the appearance row that mirrors a client's colour. The fixture wraps the
 * store's tasks with awaitTask and reads single raw columns through stored(). Several tests write
 * rows directly through raw to create states the store itself would refuse, then check what a read
 * makes of them.
 */
#include "support/ReviewStoreTesting.h"

#include "billing/RateText.h"
#include "domain/TextFormats.h"
#include "store/ClientStoreRefusals.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

QUuid uuid(const char* text) {
    return QUuid(QString::fromLatin1(text));
}

// Colour text is parsed with ClientColor::parse; leaving it out means no colour.
Client client(const QString& name, QUuid id = QUuid::createUuid(), bool archived = false,
              std::optional<QString> color = std::nullopt) {
    return Client{id, name, archived, ClientColor::parse(color)};
}

Project project(const QUuid& clientID, const QString& name, QUuid id = QUuid::createUuid()) {
    return Project{id, clientID, name, true, false};
}

class ReviewStoreClients : public ReviewStoreTest {
protected:
    QList<Client> clients() { return awaitTask(store->fetchClients()); }
    QList<Project> projects() { return awaitTask(store->fetchProjects()); }
    void save(const Client& value) { awaitTask(store->saveClient(value)); }
    void save(const Project& value) { awaitTask(store->saveProject(value)); }
    // Yields the column from the table's only row, and an invalid QVariant when the table holds
    // zero rows or more than one.
    QVariant stored(const QString& table, const QString& column) {
        const auto rows = raw.rows(table);
        return rows.size() == 1 ? rows.first().value(column) : QVariant();
    }
};

QStringList namesOf(const QList<Client>& list) {
    QStringList names;
    for (const auto& c : list)
        names.append(c.name);
    return names;
}

} // namespace

// "client 2" sorts before "Client 10", so order ignores case and compares digit runs by value. The
// two "Twin" clients sort by id text, low before high, and archived clients are listed too.
// Projects follow the same rule ("Phase 9" before "Phase 10") and include one whose client does
// not exist.
TEST_F(ReviewStoreClients, ClientsComeBackInLocalizedOrderWithTiesByIdentifierText) {
    const QUuid low = uuid("{10000000-0000-0000-0000-000000000000}");
    const QUuid high = uuid("{A0000000-0000-0000-0000-000000000000}");
    save(client(QStringLiteral("Client 10")));
    save(client(QStringLiteral("Twin"), high, true));
    save(client(QStringLiteral("client 2")));
    save(client(QStringLiteral("Twin"), low));
    const auto list = clients();
    EXPECT_EQ(namesOf(list), (QStringList{QStringLiteral("client 2"), QStringLiteral("Client 10"),
                                          QStringLiteral("Twin"), QStringLiteral("Twin")}));
    EXPECT_EQ(list[2].id, low);
    EXPECT_EQ(list[3].id, high);
    EXPECT_TRUE(list[3].isArchived);

    const QUuid owner = list.first().id;
    save(project(owner, QStringLiteral("Phase 10")));
    save(project(QUuid::createUuid(), QStringLiteral("Phase 9")));
    const auto projectList = projects();
    ASSERT_EQ(projectList.size(), 2);
    EXPECT_EQ(projectList[0].name, QStringLiteral("Phase 9"));
    EXPECT_EQ(projectList[1].name, QStringLiteral("Phase 10"));
}

// The raw name is written unchanged, and on read runs of whitespace collapse and ends are trimmed.
// "  Acme \t\n  Corp  " reads as "Acme Corp", and a 600-character stored name reads back cut to
// 512 characters.
TEST_F(ReviewStoreClients, NamesAreStoredAsGivenAndReadBackCleaned) {
    const Client messy = client(QStringLiteral("  Acme \t\n  Corp  "));
    save(messy);
    EXPECT_EQ(stored(QStringLiteral("ClientEntity"), QStringLiteral("name")).toString(),
              messy.name);
    EXPECT_EQ(clients().first().name, QStringLiteral("Acme Corp"));

    raw.execute(
        QStringLiteral("UPDATE ClientEntity SET name = '%1'").arg(QString(600, QLatin1Char('x'))));
    EXPECT_EQ(clients().first().name, QString(512, QLatin1Char('x')));

    const Project p = project(messy.id, QStringLiteral(" Site  launch "));
    save(p);
    EXPECT_EQ(stored(QStringLiteral("ProjectEntity"), QStringLiteral("name")).toString(), p.name);
    EXPECT_EQ(projects().first(),
              (Project{p.id, messy.id, QStringLiteral("Site launch"), true, false}));
}

// One bad row fails the whole fetch, so even the valid "Fine" client is not returned. The error
// names the bad row's id and the field that failed.
TEST_F(ReviewStoreClients, StoredNamesThatCleanToNothingFailTheWholeRead) {
    const QUuid clientID = QUuid::createUuid();
    const QUuid projectID = QUuid::createUuid();
    save(client(QStringLiteral("Fine")));
    raw.insert(QStringLiteral("ClientEntity"), {{QStringLiteral("id"), uuidText(clientID)},
                                                {QStringLiteral("name"), QStringLiteral("   ")},
                                                {QStringLiteral("isArchived"), false}});
    raw.insert(QStringLiteral("ProjectEntity"), {{QStringLiteral("id"), uuidText(projectID)},
                                                 {QStringLiteral("clientID"), uuidText(clientID)},
                                                 {QStringLiteral("name"), QString()},
                                                 {QStringLiteral("defaultBillable"), false},
                                                 {QStringLiteral("isArchived"), false}});
    EXPECT_EQ(errorOf<PersistenceError>([&] { clients(); }),
              PersistenceError::unreadableRecord(clientID, QStringLiteral("client.name")));
    EXPECT_EQ(errorOf<PersistenceError>([&] { projects(); }),
              PersistenceError::unreadableRecord(projectID, QStringLiteral("project.name")));
}

// Empty, whitespace-only and zero-width-space names are all refused, for a rename as well as for
// new clients and projects. Afterwards the store still holds only the original client and no
// project.
TEST_F(ReviewStoreClients, NamesThatCleanToNothingAreRefusedBeforeAnythingIsStored) {
    const Client kept = client(QStringLiteral("Acme"));
    save(kept);
    for (const QString& name : {QString(), QStringLiteral("  \n\t "), QStringLiteral("\u200B")}) {
        Client renamed = kept;
        renamed.name = name;
        const auto refusal = errorOf<UnwritableNameRefused>([&] { save(renamed); });
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->message(), QStringLiteral("The client name could not be stored, so "
                                                     "nothing was saved. Check it and try again."));
        EXPECT_EQ(errorOf<UnwritableNameRefused>([&] { save(client(name)); }),
                  UnwritableNameRefused(UnwritableNameRefused::Kind::client));
        EXPECT_EQ(errorOf<UnwritableNameRefused>([&] { save(project(kept.id, name)); }),
                  UnwritableNameRefused(UnwritableNameRefused::Kind::project));
    }
    EXPECT_EQ(clients(), QList<Client>{kept});
    EXPECT_TRUE(projects().isEmpty());
}

// Hex is stored uppercase. Changing the colour updates the same row, keeping its rowid. Clearing
// the colour deletes the row, and setting a colour again inserts a new one.
TEST_F(ReviewStoreClients, ColourRowFollowsTheClientsColour) {
    Client acme =
        client(QStringLiteral("Acme"), QUuid::createUuid(), false, QStringLiteral("#1a2b3c"));
    save(acme);
    EXPECT_EQ(stored(QStringLiteral("ClientAppearanceEntity"), QStringLiteral("colorHex")),
              QStringLiteral("#1A2B3C"));
    EXPECT_EQ(clients().first().color->hex(), QStringLiteral("#1A2B3C"));

    const qint64 rowid =
        raw.connection().execAndGet("SELECT rowid FROM ClientAppearanceEntity").getInt64();
    acme.color = ClientColor::parse(QStringLiteral("#00FF00"));
    save(acme);
    EXPECT_EQ(raw.connection().execAndGet("SELECT rowid FROM ClientAppearanceEntity").getInt64(),
              rowid);
    EXPECT_EQ(clients(), QList<Client>{acme});

    acme.color.reset();
    save(acme);
    EXPECT_EQ(raw.count(QStringLiteral("ClientAppearanceEntity")), 0);
    EXPECT_EQ(clients(), QList<Client>{acme});

    acme.color = ClientColor::parse(QStringLiteral("#0000FF"));
    save(acme);
    EXPECT_EQ(raw.count(QStringLiteral("ClientAppearanceEntity")), 1);
}

// A colour that does not parse is read as no colour, and a colour row for an unknown client adds
// no client.
TEST_F(ReviewStoreClients, ColourRowsThatAreNoColourOrBelongToNoClientAreIgnored) {
    const Client acme = client(QStringLiteral("Acme"));
    save(acme);
    raw.insert(QStringLiteral("ClientAppearanceEntity"),
               {{QStringLiteral("clientID"), uuidText(acme.id)},
                {QStringLiteral("colorHex"), QStringLiteral("teal")}});
    raw.insert(QStringLiteral("ClientAppearanceEntity"),
               {{QStringLiteral("clientID"), uuidText(QUuid::createUuid())},
                {QStringLiteral("colorHex"), QStringLiteral("#123456")}});
    EXPECT_EQ(clients(), QList<Client>{acme});
}

// Archiving the client blocks only new projects; the existing project can still be renamed,
// archived and changed afterwards.
TEST_F(ReviewStoreClients, NewProjectUnderAnArchivedClientIsRefusedButItsExistingProjectsEdit) {
    Client acme = client(QStringLiteral("Acme"));
    save(acme);
    Project existing = project(acme.id, QStringLiteral("Old"));
    save(existing);
    acme.isArchived = true;
    save(acme);

    const auto refusal =
        errorOf<ArchivedClientRefused>([&] { save(project(acme.id, QStringLiteral("New"))); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message(),
              QStringLiteral("That client is archived, so a new project cannot be added to it."));
    EXPECT_EQ(projects(), QList<Project>{existing});

    existing.name = QStringLiteral("Renamed");
    existing.isArchived = true;
    existing.defaultBillable = false;
    save(existing);
    EXPECT_EQ(projects(), QList<Project>{existing});
}

// Moving a project to another client is refused, and the rename sent with it is not saved either.
TEST_F(ReviewStoreClients, AProjectKeepsItsClient) {
    const Client acme = client(QStringLiteral("Acme"));
    const Client globex = client(QStringLiteral("Globex"));
    save(acme);
    save(globex);
    const Project p = project(acme.id, QStringLiteral("Site"));
    save(p);
    Project moved = p;
    moved.clientID = globex.id;
    moved.name = QStringLiteral("Moved");
    const auto refusal = errorOf<ProjectOwnershipRefused>([&] { save(moved); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message(),
              QStringLiteral("A project's client cannot be changed. Nothing was saved."));
    EXPECT_EQ(projects(), QList<Project>{p});
}

// Unlike an archived client, a missing client does not block a new project.
TEST_F(ReviewStoreClients, ANewProjectWhoseClientIsMissingIsStored) {
    const Project orphan = project(QUuid::createUuid(), QStringLiteral("Orphan"));
    save(orphan);
    EXPECT_EQ(projects(), QList<Project>{orphan});
}

// With writes to the appearance table refused, saving a coloured client throws. Only the later
// client is listed afterwards, so the failed client row was not kept.
TEST_F(ReviewStoreClients, AFailedClientSaveLeavesNothingBehind) {
    const Client acme =
        client(QStringLiteral("Acme"), QUuid::createUuid(), false, QStringLiteral("#112233"));
    refuseWrites(QStringLiteral("ClientAppearanceEntity"));
    EXPECT_THROW(save(acme), DatabaseError);
    allowWrites(QStringLiteral("ClientAppearanceEntity"));

    const Client globex = client(QStringLiteral("Globex"));
    save(globex);
    EXPECT_EQ(clients(), QList<Client>{globex});
}
