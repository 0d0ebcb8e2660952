/*
 * Exercises ClientsModel over a real persistent store, together with the free presentation and
 * form helpers that read it. The model loads clients, projects, billing and recorded time through
 * reload and builds a filtered tree from the search text and the archived switch. It writes edits
 * through queued saves that settle() drains. Tests write to the store directly, reload the model,
 * then check tree order, summary lines, deletion guards, refusal notices and problem messages,
 * ending with a model destroyed while a read is still pending.
 */
#include "clients/model/ClientsModel.h"
#include "clients/model/ClientsPresentation.h"
#include "engines/ReviewTestData.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/ObservedReviewStore.h"
#include "support/ReviewStoreTesting.h"

#include <QTest>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::awaitTask;

class ClientsModelTest : public test::ReviewStoreTest {
protected:
    // Wraps the fixture's store with a no-op deleter, so the model can hold shared pointers
    // without ever deleting the store the fixture owns.
    std::shared_ptr<PersistentReviewStore> shared{store.get(), [](PersistentReviewStore*) {}};
    ClientsModel model{reviewtest::calendar()};

    // The same store serves all three roles the model takes.
    ClientsModelTest() { model.setStores({shared, shared, shared}); }

    Client saveClient(const QString& name, bool archived = false,
                      std::optional<QString> color = std::nullopt) {
        // An archived client is written twice: first unarchived, then again with isArchived set.
        Client client{QUuid::createUuid(), name, false, ClientColor::parse(color)};
        awaitTask(store->saveClient(client));
        if (archived) {
            client.isArchived = true;
            awaitTask(store->saveClient(client));
        }
        return client;
    }
    Project saveProject(const Client& client, const QString& name, bool archived = false) {
        Project project{QUuid::createUuid(), client.id, name, true, archived};
        awaitTask(store->saveProject(project));
        return project;
    }
    void settle() {
        // Pumps events until every queued edit has been saved, so checks see stored results rather
        // than pending ones.
        while (model.hasQueuedEdits())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Lists each node's title with its children indented by two spaces; a node whose children are
    // absent adds no lines.
    static QStringList titles(const QList<ClientNode>& nodes) {
        QStringList out;
        for (const ClientNode& node : nodes) {
            out << node.title;
            for (const ClientNode& child : node.children.value_or(QList<ClientNode>{}))
                out << QStringLiteral("  ") + child.title;
        }
        return out;
    }
};

TEST_F(ClientsModelTest, TreeOrdersFiltersAndSearchesClientsAndProjects) {
    const Client acme = saveClient(QStringLiteral("Acme Studio"), false, QStringLiteral("#1A2B3C"));
    saveProject(acme, QStringLiteral("Site"));
    saveProject(acme, QStringLiteral("Logo"));
    saveProject(acme, QStringLiteral("Brochure"), /*archived=*/true);
    const Client beta = saveClient(QStringLiteral("beta Labs"));
    Client old = saveClient(QStringLiteral("Aardvark"));
    saveProject(old, QStringLiteral("Logo refresh"));
    old.isArchived = true;
    awaitTask(store->saveClient(old));
    awaitTask(model.reload());

    // Clients sort ignoring case (Acme before beta) and projects sort by name (Logo before Site).
    // The archived project Brochure and the archived client Aardvark are hidden by default.
    EXPECT_EQ(titles(model.tree()), (QStringList{"Acme Studio", "  Logo", "  Site", "beta Labs"}));
    EXPECT_FALSE(model.tree()[1].children.has_value()) << "no projects: absent, not empty";
    EXPECT_EQ(model.tree()[0].mark.kind, ClientNode::Mark::Kind::client);
    EXPECT_EQ(model.tree()[0].mark.color, ClientColor::parse(QStringLiteral("#1A2B3C")));

    // The search text is trimmed of spaces and newlines and compared ignoring case.
    model.setSearchText(QStringLiteral("  ACME \n"));
    EXPECT_EQ(titles(model.tree()), (QStringList{"Acme Studio", "  Logo", "  Site"}));
    // A project match keeps its client but shows only the projects that match.
    model.setSearchText(QStringLiteral("logo"));
    EXPECT_EQ(titles(model.tree()), (QStringList{"Acme Studio", "  Logo"}))
        << "an archived client cannot match while archived ones are hidden";
    model.setShowsArchived(true);
    EXPECT_EQ(titles(model.tree()),
              (QStringList{"Acme Studio", "  Logo", "Aardvark", "  Logo refresh"}))
        << "archived clients follow every unarchived one";
    model.setSearchText({});
    // With archived items shown and no search, archived projects sort among the others (Brochure
    // first) and carry the archived mark.
    EXPECT_EQ(titles(model.tree()), (QStringList{"Acme Studio", "  Brochure", "  Logo", "  Site",
                                                 "beta Labs", "Aardvark", "  Logo refresh"}));
    EXPECT_EQ(model.tree()[0].children->at(0).mark.kind, ClientNode::Mark::Kind::archived);
    EXPECT_EQ(model.tree()[2].mark.kind, ClientNode::Mark::Kind::archived);
    model.setSearchText(QStringLiteral("zzz"));
    EXPECT_TRUE(model.tree().isEmpty());
    EXPECT_EQ(clientsContent(model), ClientsContent::noResults);
    // A blank search counts as no search, so the list content returns instead of no results.
    model.setSearchText(QStringLiteral("   "));
    EXPECT_EQ(clientsContent(model), ClientsContent::list);
    Q_UNUSED(beta);
}

TEST_F(ClientsModelTest, SummaryLineCountsShownProjectsAndRecordedBilledTime) {
    using namespace reviewtest;
    const Client client = saveClient(QStringLiteral("Acme"));
    const Project site = saveProject(client, QStringLiteral("Site"));
    const Project logo = saveProject(client, QStringLiteral("Logo"));
    saveProject(client, QStringLiteral("Old"), /*archived=*/true);
    // Two reviewed items on one day, in two projects: 1h and 5m.
    const AttributionAssignment toSite{client.id, site.id, true};
    const AttributionAssignment toLogo{client.id, logo.id, true};
    ReviewedLayerMutation mutation;
    // The items span 0–3600 and 3600–3900 seconds, which is 3600 + 300 = 3900 seconds, shown as 1h
    // 05m.
    mutation.upserts << reviewedItem(id(1), id(11), 0, 3600, toSite)
                     << reviewedItem(id(2), id(12), 3600, 3900, toLogo);
    awaitTask(store->applyReviewedLayerMutation(mutation));
    awaitTask(model.reload());

    // Only the two unarchived projects count while archived ones are hidden.
    EXPECT_EQ(model.summaryLine(client.id), QStringLiteral("2 projects · 1h 05m recorded"));
    model.setShowsArchived(true);
    model.setSearchText(QStringLiteral("nothing matches"));
    // With archived items shown the count becomes 3, and the search text, which matches nothing,
    // does not change it.
    EXPECT_EQ(model.summaryLine(client.id), QStringLiteral("3 projects · 1h 05m recorded"));
    // An unknown client id gives zero counts rather than failing.
    EXPECT_EQ(model.summaryLine(QUuid::createUuid()), QStringLiteral("0 projects · 0m recorded"));
    EXPECT_FALSE(model.recordedSeconds().contains(site.id)) << "projects get no entry";
}

TEST_F(ClientsModelTest, CreatesClientsAndProjectsWithDefaultNamesAndSelectsThem) {
    // createClient saves a client under the default name and selects it.
    const std::optional<QUuid> clientID = awaitTask(model.createClient());
    ASSERT_TRUE(clientID);
    EXPECT_EQ(model.selectedClient()->name, QStringLiteral("New Client"));
    EXPECT_EQ(model.selectedClientID(), clientID);

    const std::optional<QUuid> projectID = awaitTask(model.createProject(*clientID));
    ASSERT_TRUE(projectID);
    EXPECT_EQ(model.selectedProject()->name, QStringLiteral("New Project"));
    EXPECT_TRUE(model.selectedProject()->defaultBillable);
    EXPECT_EQ(model.selectedClientID(), clientID) << "a project lends its client";

    const Client archived = saveClient(QStringLiteral("Gone"), /*archived=*/true);
    awaitTask(model.reload());
    model.setSelection(ClientsSelection::client(archived.id));
    // Selecting an archived client leaves no selected client id.
    EXPECT_FALSE(model.selectedClientID());
    // Adding a project to an archived client is refused with a notice, which is kept apart from
    // problemMessage.
    EXPECT_FALSE(awaitTask(model.createProject(archived.id)));
    EXPECT_EQ(model.refusalNotice(),
              QStringLiteral("That client is archived, so a new project cannot be added to it."));
    EXPECT_FALSE(model.problemMessage()) << "a refusal is a notice, not a broken screen";
}

TEST_F(ClientsModelTest, WithoutAStoreNothingIsLoadedOrWritten) {
    // A model with no stores set loads nothing and refuses writes without reporting a problem.
    ClientsModel bare{reviewtest::calendar()};
    awaitTask(bare.reload());
    EXPECT_TRUE(bare.clients().isEmpty());
    EXPECT_FALSE(awaitTask(bare.createClient()));
    EXPECT_FALSE(bare.problemMessage());
}

TEST_F(ClientsModelTest, DeletionIsGuardedByReferencesAndClearsTheSelection) {
    using namespace reviewtest;
    const Client used = saveClient(QStringLiteral("Acme"));
    const Project usedProject = saveProject(used, QStringLiteral("Site"));
    const Client unused = saveClient(QStringLiteral("Beta"));
    saveProject(unused, QStringLiteral("One"));
    saveProject(unused, QStringLiteral("Two"), /*archived=*/true);
    // A rule pointing at Acme and its Site project is their only reference, so both get the same
    // blocked text.
    awaitTask(store->saveAttributionRule(
        rule(id(7), 0, appMatch(QStringLiteral("code")), used.id, usedProject.id)));
    awaitTask(model.reload());

    const DeleteEntry blocked = deleteEntry(model, ClientsSelection::client(used.id));
    EXPECT_FALSE(blocked.isEnabled);
    EXPECT_EQ(blocked.text, QStringLiteral("Delete… — used by a rule"));
    EXPECT_EQ(deleteEntry(model, ClientsSelection::project(usedProject.id)).text, blocked.text);
    EXPECT_TRUE(deleteEntry(model, ClientsSelection::client(unused.id)).isEnabled);

    // The store still refuses a deletion that became unsafe: a notice over the list.
    awaitTask(model.deleteClient(used.id));
    EXPECT_EQ(model.refusalNotice(), QStringLiteral("Acme is still used by recorded work, so it "
                                                    "cannot be deleted. Archive it instead."));
    EXPECT_FALSE(model.problemMessage());
    EXPECT_EQ(clientsContent(model), ClientsContent::list);
    model.dismissRefusalNotice();
    EXPECT_FALSE(model.refusalNotice());

    model.setShowsArchived(false);
    // With archived items hidden, tree index 1 is Beta, after Acme. Its message still counts the
    // hidden archived project, giving 2.
    const ClientNode node = model.tree().at(1);
    const ClientsDeletion deletion = deletionRequest(model, node);
    EXPECT_EQ(deletion.title(), QStringLiteral("Delete “Beta”?"));
    EXPECT_TRUE(deletion.message().startsWith(QStringLiteral("Its 2 projects go with it. Work")))
        << "hidden archived projects go too";
    EXPECT_TRUE(deletion.identity().startsWith(QStringLiteral("client-")));
    // The identity is "client-" followed by the upper-case id without braces; mid(7) drops that
    // prefix.
    EXPECT_EQ(deletion.identity().mid(7), unused.id.toString(QUuid::WithoutBraces).toUpper());

    model.setSelection(ClientsSelection::client(unused.id));
    // Deleting the selected client clears the selection and removes its projects, leaving only
    // Acme and Site.
    awaitTask(model.deleteClient(unused.id));
    EXPECT_FALSE(model.selection());
    EXPECT_EQ(model.clients().size(), 1);
    EXPECT_EQ(model.projects().size(), 1);
}

TEST(ClientsDeletionTexts, BlockedTextsAndDialogMessages) {
    struct Case {
        ClientReferences references;
        const char* expected;
    };
    // By these cases, ClientReferences holds recorded activities, reviewed items, rules and
    // exports, in that order. The text lists rules, reviewed, recorded, then exports, and writes a
    // single export as "an export", a single recorded activity as "recorded activity" and a single
    // reviewed item as "reviewed work".
    const Case cases[] = {
        {{0, 0, 1, 0}, "Delete… — used by a rule"},
        {{0, 0, 0, 2}, "Delete… — used by 2 exports"},
        {{1, 0, 0, 1}, "Delete… — used by recorded activity and an export"},
        {{12, 3, 0, 0}, "Delete… — used by 3 reviewed items and 12 recorded activities"},
        {{5, 1, 2, 1},
         "Delete… — used by 2 rules, reviewed work, 5 recorded activities and an "
         "export"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deletionBlockedText(c.references), QString::fromUtf8(c.expected));

    // A client with zero projects gets its own opening sentence, and one project uses the
    // singular.
    ClientsDeletion deletion{ClientsDeletion::Kind::client, QUuid::createUuid(), "Acme", 0};
    EXPECT_TRUE(deletion.message().startsWith(QStringLiteral("This client has no projects. Work")));
    deletion.projectCount = 1;
    EXPECT_TRUE(deletion.message().startsWith(QStringLiteral("Its 1 project goes with it.")));
    deletion.kind = ClientsDeletion::Kind::project;
    // A project deletion has no sentence about projects going with it.
    EXPECT_EQ(deletion.message(),
              QStringLiteral("Work recorded against it is not affected — nothing references this "
                             "project, so there is none. This cannot be undone."));
}

TEST(ClientColorPresentation, ParsesHexAndWritesPickedColours) {
    using client_color::Components;
    // The leading # is optional, but exactly six hex digits with no other characters are required.
    EXPECT_EQ(client_color::parseHex(QStringLiteral("#1A2B3C")), (Components{26, 43, 60}));
    EXPECT_EQ(client_color::parseHex(QStringLiteral("1a2b3c")), (Components{26, 43, 60}));
    for (const char* bad : {"#12345", "#1234567", "##1A2B3C", " #1A2B3C", "", "#1A2G3C"})
        EXPECT_FALSE(client_color::parseHex(QString::fromUtf8(bad))) << bad;

    EXPECT_EQ(client_color::hexString(QColor(Qt::red)), QStringLiteral("#FF0000"));
    // 0.5 of 255 rounds to 128, written as 80. Out-of-range components clamp to 00 and FF, and an
    // invalid QColor yields no string.
    EXPECT_EQ(client_color::hexString(QColor::fromRgbF(0.5f, 0.5f, 0.5f)),
              QStringLiteral("#808080"));
    EXPECT_EQ(client_color::hexString(QColor::fromRgbF(-0.2f, 1.3f, 0.0f)),
              QStringLiteral("#00FF00"));
    EXPECT_FALSE(client_color::hexString(QColor()));
    EXPECT_EQ(client_color::pickerColor(ClientColor::parse(QStringLiteral("#FF8000"))),
              QColor(255, 128, 0));
    // No colour maps to a fully transparent picker colour.
    EXPECT_EQ(client_color::pickerColor(std::nullopt).alpha(), 0);
}

TEST(ClientForms, NameCommitsAndRateFieldTexts) {
    // The new name is trimmed. Blank input gives no name with the flag set, and a name equal to
    // the current one after trimming gives the default, empty commit.
    EXPECT_EQ(nameCommit(QStringLiteral("  Acme Ltd "), QStringLiteral("Acme")),
              (NameCommit{QStringLiteral("Acme Ltd"), false}));
    EXPECT_EQ(nameCommit(QStringLiteral(" \n "), QStringLiteral("Acme")),
              (NameCommit{std::nullopt, true}));
    EXPECT_EQ(nameCommit(QStringLiteral(" Acme "), QStringLiteral("Acme")), NameCommit{});

    // With a currency code, the rate is shown with its symbol and two decimals. Empty, non-numeric
    // and negative input give nothing.
    EXPECT_EQ(rate_field::formattedRate(QStringLiteral("150"), QStringLiteral("EUR")),
              QStringLiteral("€150.00"));
    EXPECT_EQ(rate_field::formattedRate(QStringLiteral("150"), std::nullopt),
              QStringLiteral("150"));
    EXPECT_FALSE(rate_field::formattedRate(QStringLiteral(""), QStringLiteral("EUR")));
    EXPECT_FALSE(rate_field::formattedRate(QStringLiteral("abc"), QStringLiteral("EUR")));
    EXPECT_FALSE(rate_field::formattedRate(QStringLiteral("-5"), QStringLiteral("EUR")));
    // A readable number is trimmed; any other text is returned as typed.
    EXPECT_EQ(rate_field::editableText(QStringLiteral(" 87.5 ")), QStringLiteral("87.5"));
    EXPECT_EQ(rate_field::editableText(QStringLiteral("abc")), QStringLiteral("abc"));

    QStringList labels;
    for (RoundingPolicy policy : roundingPolicies())
        labels << roundingOptionLabel(policy);
    // roundingPolicies yields the policies in this order.
    EXPECT_EQ(labels, (QStringList{"Exact", "Nearest 6 minutes", "Up to next 6 minutes",
                                   "Nearest 15 minutes", "Up to next 15 minutes"}));
}

TEST_F(ClientsModelTest, RateAndRoundingCommitsStoreOnlyTheirOwnField) {
    const Client client = saveClient(QStringLiteral("Acme"));
    const Project project = saveProject(client, QStringLiteral("Site"));
    awaitTask(model.reload());

    // commitRate returns whether the text was accepted. Rate and rounding are separate writes, and
    // settle() waits for both.
    EXPECT_TRUE(client_form::commitRate(model, client.id, QStringLiteral("95")));
    client_form::commitRounding(model, client.id, RoundingPolicy::nearestSixMinutes);
    settle();
    EXPECT_EQ(model.clientBillingDefaults(client.id).hourlyRate, Decimal::fromPlainText(u"95"));
    EXPECT_EQ(model.clientBillingDefaults(client.id).rounding, RoundingPolicy::nearestSixMinutes);

    // Rejected text changes nothing, so 95 stays.
    EXPECT_FALSE(client_form::commitRate(model, client.id, QStringLiteral("abc")));
    settle();
    EXPECT_EQ(model.clientBillingDefaults(client.id).hourlyRate, Decimal::fromPlainText(u"95"));

    // Blank text is accepted and clears the rate.
    EXPECT_TRUE(client_form::commitRate(model, client.id, QStringLiteral("  ")));
    settle();
    EXPECT_FALSE(model.clientBillingDefaults(client.id).hourlyRate);
    EXPECT_EQ(model.clientBillingDefaults(client.id).rounding, RoundingPolicy::nearestSixMinutes)
        << "clearing the rate keeps the rounding";

    // With no client rate, the project prompt is empty.
    EXPECT_EQ(projectRatePrompt(model, project), QString());
    client_form::commitRate(model, client.id, QStringLiteral("82.5"));
    project_form::commitRounding(model, project.id, RoundingPolicy::exact);
    // A nullopt rounding resets the project to follow its client.
    project_form::commitRounding(model, project.id, std::nullopt);
    settle();
    EXPECT_FALSE(model.projectBillingOverrides(project.id).rounding) << "Same as client";
    EXPECT_EQ(projectRatePrompt(model, project), QStringLiteral("82.5")) << "no currency set";
    EXPECT_EQ(projectClientName(model, project), QStringLiteral("Acme"));
    Project orphan = project;
    orphan.clientID = QUuid::createUuid();
    // A project whose client id is not loaded shows a placeholder name.
    EXPECT_EQ(projectClientName(model, orphan), QStringLiteral("Unavailable client"));
}

TEST_F(ClientsModelTest, QuickSuccessiveEditsDoNotUndoEachOther) {
    const Client client = saveClient(QStringLiteral("Acme"));
    awaitTask(model.reload());
    // All four are committed before the first save has reloaded.
    client_form::commitName(model, client.id, QStringLiteral("Acme Ltd"));
    client_form::commitColor(model, client.id, QColor(255, 0, 0));
    client_form::commitRate(model, client.id, QStringLiteral("120"));
    client_form::commitArchived(model, client.id, true);
    // All four fields must survive, so each queued write builds on the earlier ones instead of
    // saving a stale copy of the client.
    settle();
    const Client stored = *model.client(client.id);
    EXPECT_EQ(stored.name, QStringLiteral("Acme Ltd"));
    EXPECT_EQ(stored.color, ClientColor::parse(QStringLiteral("#FF0000")));
    EXPECT_TRUE(stored.isArchived);
    EXPECT_EQ(model.clientBillingDefaults(client.id).hourlyRate, Decimal::fromPlainText(u"120"));
}

TEST_F(ClientsModelTest, ShowingOrRepickingAColourStoresNothing) {
    const Client plain = saveClient(QStringLiteral("Plain"));
    const Client coloured =
        saveClient(QStringLiteral("Coloured"), false, QStringLiteral("#FF8000"));
    awaitTask(model.reload());
    int saves = 0;
    // Counts saves through clientsChanged; committing the colour the picker already showed must
    // emit none.
    QObject::connect(&model, &ClientsModel::clientsChanged, [&] { ++saves; });
    client_form::commitColor(model, coloured.id, client_color::pickerColor(coloured.color));
    settle();
    EXPECT_EQ(saves, 0);
    // The plain client has no colour, and no edit gave it one.
    EXPECT_FALSE(model.client(plain.id)->color);
}

TEST_F(ClientsModelTest, AFailedBillingWriteStillShowsTheSavedClientAndKeepsTheMessage) {
    const Client client = saveClient(QStringLiteral("Acme"));
    awaitTask(model.reload());
    // Refusing billing writes lets the client save succeed while its billing write fails.
    refuseWrites(QStringLiteral("ClientBillingEntity"));
    Client renamed = client;
    renamed.name = QStringLiteral("Acme Ltd");
    ClientBillingDefaults billing;
    billing.hourlyRate = Decimal::fromPlainText(u"90");
    awaitTask(model.saveClient(renamed, billing));
    EXPECT_EQ(model.client(client.id)->name, QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(model.problemMessage());
    // The model shows the new name but no rate, and keeps the problem message.
    EXPECT_FALSE(model.clientBillingDefaults(client.id).hourlyRate);
    allowWrites(QStringLiteral("ClientBillingEntity"));
    awaitTask(model.reload());
    EXPECT_FALSE(model.problemMessage()) << "a successful reload clears it";
}

TEST_F(ClientsModelTest, AModelDestroyedWhileTheRecordedTimeIsReadIsLeftAlone) {
    // The screen goes away (at quit, say) while the store still reads each client's reviewed
    // time: the answer arrives for a model that no longer exists and must not reach it.
    using namespace reviewtest;
    const Client client = saveClient(QStringLiteral("Acme"));
    const Project site = saveProject(client, QStringLiteral("Site"));
    ReviewedLayerMutation mutation;
    mutation.upserts << reviewedItem(id(1), id(11), 0, 3600, {client.id, site.id, true});
    awaitTask(store->applyReviewedLayerMutation(mutation));
    // ObservedReviewStore records the calls made to it and holds the ones named in held until gate
    // opens.
    test::ObservedReviewStore observed(*store);
    // Reviewed records come from the observed wrapper, again behind a no-op deleter.
    std::shared_ptr<ReviewedRecordRepository> reviewed{&observed, [](ReviewedRecordRepository*) {}};
    observed.held = {QStringLiteral("reviewedItems")};
    auto doomed = std::make_unique<ClientsModel>(reviewtest::calendar());
    doomed->setStores({shared, reviewed, shared});
    QCoro::Task<> reload = doomed->reload();
    // Waits up to 10000 ms for the held read to begin, so the model is destroyed while that read
    // is pending.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return observed.calls.contains(QStringLiteral("reviewedItems")); }, 10000));
    // Once the gate opens, the read finishes after its model is gone. The test passes if awaiting
    // the reload completes without touching the freed model.
    doomed.reset();
    observed.gate.open();
    awaitTask(std::move(reload));
}

} // namespace
} // namespace marrowby
