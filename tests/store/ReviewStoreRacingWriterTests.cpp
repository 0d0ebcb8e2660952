#include "support/AwaitTask.h"

#include "domain/TextFormats.h"
#include "store/ClientStoreRefusals.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"

#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

struct RaceCase {
    const char* name;
    // The guarded write, started while another writer holds the store.
    std::function<QCoro::Task<void>(PersistentReviewStore&)> write;
    // What the other writer commits meanwhile; afterwards the write must be refused.
    const char* otherWrite;
};

} // namespace

// A refusal that depends on stored rows is decided inside the write it guards: while another
// connection holds the write lock and changes those rows, the guarded write waits and then
// judges the rows as they are after that change, never as they were before it.
TEST(ReviewStoreRacingWriter, RefusalsSeeWhatAnotherWriterCommittedBeforeTheirWrite) {
    const QUuid client = QUuid::createUuid();
    const QUuid project = QUuid::createUuid();
    const QString clientText = uuidText(client);
    const QString projectText = uuidText(project);
    const std::string archive =
        QStringLiteral("UPDATE ClientEntity SET isArchived = 1 WHERE id = '%1'")
            .arg(clientText)
            .toStdString();
    const std::string reviewNamingClient =
        QStringLiteral("INSERT INTO SegmentReviewEntity (segmentID, assignedClientID, "
                       "assignedProjectID, assignedBillable, isIgnored, isConfirmed) VALUES ("
                       "'S', '%1', '%2', 1, 0, 1)")
            .arg(clientText, projectText)
            .toStdString();
    const RaceCase cases[] = {
        {"a new project of a client archived meanwhile",
         [&](PersistentReviewStore& store) {
             return store.saveProject(
                 Project{QUuid::createUuid(), client, QStringLiteral("New"), true, false});
         },
         archive.c_str()},
        {"deleting a client that a review came to name meanwhile",
         [&](PersistentReviewStore& store) { return store.deleteClient(client); },
         reviewNamingClient.c_str()},
        {"deleting a project that a review came to name meanwhile",
         [&](PersistentReviewStore& store) { return store.deleteProject(project); },
         reviewNamingClient.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
        const auto container = StoreContainer::openFile(file);
        PersistentReviewStore store(container);
        awaitTask(store.saveClient(Client{client, QStringLiteral("Acme"), false, std::nullopt}));
        awaitTask(store.saveProject(Project{project, client, QStringLiteral("Site"), true, false}));

        auto other = container->openConnection();
        other->exec("BEGIN IMMEDIATE");
        auto write = c.write(store);
        // Long enough for the guarded write to have looked at the store, had it done so before
        // taking the write lock.
        QThread::msleep(300);
        other->exec(c.otherWrite);
        other->exec("COMMIT");
        try {
            awaitTask(std::move(write));
            ADD_FAILURE() << "the write was not refused";
        } catch (const ArchivedClientRefused&) {
        } catch (const ClientDeletionRefused& refusal) {
            EXPECT_EQ(refusal.references().corrections, 1);
        }
        EXPECT_EQ(other->execAndGet("SELECT count(*) FROM ClientEntity").getInt(), 1);
        EXPECT_EQ(other->execAndGet("SELECT count(*) FROM ProjectEntity").getInt(), 1);
    }
}
