/*
 * Tests createFirstWorkContext, which stores a new client, its project and optional billing
 * defaults in one call. context() builds a coloured client and a project owned by it, and each
 * test varies the names, billing or owner. Refused or failed calls must leave the client, project,
 * billing and appearance tables empty, which expectEmptyStore checks.
 */
#include "support/ReviewStoreTesting.h"

#include "billing/RateText.h"
#include "domain/TextFormats.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// The client always carries a colour, yet the success test expects no appearance row.
FirstWorkContext context(const QString& clientName, const QString& projectName,
                         std::optional<ClientBillingDefaults> billing = std::nullopt) {
    const QUuid clientID = QUuid::createUuid();
    return FirstWorkContext{
        Client{clientID, clientName, false, ClientColor::parse(QStringLiteral("#ABCDEF"))},
        Project{QUuid::createUuid(), clientID, projectName, true, false}, billing};
}

class ReviewStoreFirstWorkContext : public ReviewStoreTest {
protected:
    void create(const FirstWorkContext& value) { awaitTask(store->createFirstWorkContext(value)); }
    void expectEmptyStore() {
        for (const char* table :
             {"ClientEntity", "ProjectEntity", "ClientBillingEntity", "ClientAppearanceEntity"})
            EXPECT_EQ(raw.count(QString::fromLatin1(table)), 0) << table;
    }
};

} // namespace

// Unlike saveClient, this call stores cleaned names: "  Acme   Corp " becomes "Acme Corp". The
// rate "87.50" is stored as "87.5" and the rounding as its raw text.
TEST_F(ReviewStoreFirstWorkContext, AValidContextStoresClientProjectAndBillingWithCleanedNames) {
    const auto value = context(QStringLiteral("  Acme   Corp "), QStringLiteral(" Site \n launch"),
                               ClientBillingDefaults{decimalFromPlainText(QStringLiteral("87.50")),
                                                     RoundingPolicy::upToNextSixMinutes});
    create(value);

    const auto clients = raw.rows(QStringLiteral("ClientEntity"));
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients[0].value(QStringLiteral("name")), QStringLiteral("Acme Corp"));
    const auto projects = raw.rows(QStringLiteral("ProjectEntity"));
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0].value(QStringLiteral("name")), QStringLiteral("Site launch"));
    EXPECT_EQ(projects[0].value(QStringLiteral("clientID")), uuidText(value.client.id));
    const auto billing = raw.rows(QStringLiteral("ClientBillingEntity"));
    ASSERT_EQ(billing.size(), 1);
    EXPECT_EQ(billing[0].value(QStringLiteral("clientID")), uuidText(value.client.id));
    EXPECT_EQ(billing[0].value(QStringLiteral("hourlyRate")), QStringLiteral("87.5"));
    EXPECT_EQ(billing[0].value(QStringLiteral("roundingRaw")), QStringLiteral("up-to-next-6m"));
    // The first run stores no colour.
    EXPECT_EQ(raw.count(QStringLiteral("ClientAppearanceEntity")), 0);
}

// Defaults with nothing set add no billing row. Setting only a rounding policy adds one whose rate
// is NULL.
TEST_F(ReviewStoreFirstWorkContext, BillingRowOnlyForDefaultsThatHoldSomething) {
    create(context(QStringLiteral("A"), QStringLiteral("P"), ClientBillingDefaults{}));
    EXPECT_EQ(raw.count(QStringLiteral("ProjectEntity")), 1);
    EXPECT_EQ(raw.count(QStringLiteral("ClientBillingEntity")), 0);

    raw.execute(QStringLiteral("DELETE FROM ProjectEntity"));
    raw.execute(QStringLiteral("DELETE FROM ClientEntity"));
    create(context(QStringLiteral("A"), QStringLiteral("P"),
                   ClientBillingDefaults{std::nullopt, RoundingPolicy::nearestFifteenMinutes}));
    const auto billing = raw.rows(QStringLiteral("ClientBillingEntity"));
    ASSERT_EQ(billing.size(), 1);
    EXPECT_FALSE(billing[0].value(QStringLiteral("hourlyRate")).isValid());
    EXPECT_EQ(billing[0].value(QStringLiteral("roundingRaw")), QStringLiteral("nearest-15m"));
}

// Checks run in a fixed order: client name, then project ownership, then project name. Each case
// breaks two rules so the earlier check must win, and each must leave every table empty.
TEST_F(ReviewStoreFirstWorkContext, RefusalsComeInCheckOrderAndStoreNothing) {
    auto foreignProject = context(QStringLiteral("   "), QStringLiteral("P"));
    foreignProject.project.clientID = QUuid::createUuid();
    auto ownedElsewhere = context(QStringLiteral("Acme"), QString());
    ownedElsewhere.project.clientID = QUuid::createUuid();
    struct Case {
        const char* name;
        FirstWorkContext value;
        FirstWorkContextProblem expected;
        QString message;
    };
    const Case cases[] = {
        {"blank client name wins over a foreign project", foreignProject,
         FirstWorkContextProblem::unwritableValue(QStringLiteral("client name")),
         QStringLiteral("The client name could not be stored, so nothing was created. Check it "
                        "and try again.")},
        {"foreign project wins over an empty project name", ownedElsewhere,
         FirstWorkContextProblem::projectNotOwnedByNewClient(),
         QStringLiteral("The project does not belong to the client being created, so nothing "
                        "was created.")},
        {"empty project name", context(QStringLiteral("Acme"), QString()),
         FirstWorkContextProblem::unwritableValue(QStringLiteral("project name")),
         QStringLiteral("The project name could not be stored, so nothing was created. Check it "
                        "and try again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = errorOf<FirstWorkContextProblem>([&] { create(c.value); });
        ASSERT_TRUE(problem);
        EXPECT_EQ(*problem, c.expected);
        EXPECT_EQ(problem->message(), c.message);
        expectEmptyStore();
    }
}

// The billing insert fails after the client and project inserts. The empty tables show the whole
// creation is undone.
TEST_F(ReviewStoreFirstWorkContext, AFailureAfterTheFirstInsertLeavesNothing) {
    refuseWrites(QStringLiteral("ClientBillingEntity"));
    EXPECT_THROW(create(context(QStringLiteral("Acme"), QStringLiteral("Site"),
                                ClientBillingDefaults{decimalFromPlainText(QStringLiteral("100")),
                                                      std::nullopt})),
                 DatabaseError);
    allowWrites(QStringLiteral("ClientBillingEntity"));
    expectEmptyStore();
}
