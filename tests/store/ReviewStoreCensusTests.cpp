/*
 * Tests how the review store counts references to clients and projects from segment reviews,
 * reviewed work items, attribution rules and export snapshots, and how that count decides whether
 * a client or project may be deleted. SetUp saves two clients and three projects through the
 * store. The helper methods each add one referencing record. Reviews and rules go through the
 * store API, while work items and exports are inserted straight into their tables, so they can
 * name rows that do not exist. Each test then reads the census or tries a deletion and checks the
 * counts, the refusal or the rows left behind.
 */
#include "support/ReviewStoreTesting.h"

#include "domain/TextFormats.h"
#include "store/ClientStoreRefusals.h"

#include <functional>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Fixture whose clients, projects and record helpers are shared by every census and deletion test
// below.
class ReviewStoreCensus : public ReviewStoreTest {
protected:
    // Two clients, A with projects A1 and A2, and B with project B1.
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid a1 = QUuid::createUuid();
    const QUuid a2 = QUuid::createUuid();
    const QUuid b1 = QUuid::createUuid();

    // A's name keeps its surrounding spaces and A alone gets a colour, so there is exactly one
    // ClientAppearanceEntity row; the refusal test expects the stored "  Acme " and an appearance
    // count of 1.
    void SetUp() override {
        awaitTask(store->saveClient(Client{a, QStringLiteral("  Acme "), false,
                                           ClientColor::parse(QStringLiteral("#112233"))}));
        awaitTask(store->saveClient(Client{b, QStringLiteral("Globex"), false, std::nullopt}));
        awaitTask(store->saveProject(Project{a1, a, QStringLiteral("A1"), true, false}));
        awaitTask(store->saveProject(Project{a2, a, QStringLiteral("A2"), true, false}));
        awaitTask(store->saveProject(Project{b1, b, QStringLiteral("B1"), true, false}));
    }

    // Blocks until the store's census task finishes and returns its per-client and per-project
    // counts.
    ClientReferenceCensus census() { return awaitTask(store->referenceCensus()); }

    // Stores one segment review with a fresh id whose assignment names the client and project; the
    // census reports it in the first (corrections) slot, as review(a, b1) adds 1 there for both A
    // and B.
    void review(const QUuid& client, const QUuid& project) {
        awaitTask(store->saveSegmentReviews(
            {{QUuid::createUuid(), SegmentReview{AttributionAssignment{client, project, true}}}}));
    }
    // Written raw rather than through the store, so the client and project ids need not exist; the
    // second slot (items) counts these rows.
    void item(const QUuid& client, const QUuid& project) {
        raw.insert(QStringLiteral("ReviewedWorkItemEntity"),
                   {{QStringLiteral("id"), uuidText(QUuid::createUuid())},
                    {QStringLiteral("dayStart"), 0.0},
                    {QStringLiteral("dayTimeZoneIdentifier"), QStringLiteral("UTC")},
                    {QStringLiteral("start"), 0.0},
                    {QStringLiteral("end"), 60.0},
                    {QStringLiteral("originRaw"), QStringLiteral("manual")},
                    {QStringLiteral("clientID"), uuidText(client)},
                    {QStringLiteral("projectID"), uuidText(project)},
                    {QStringLiteral("isBillable"), true}});
    }
    // A rule matching only an application id, naming the client and project; rules count in the
    // third slot whether enabled or not.
    void rule(const QUuid& client, const QUuid& project, bool enabled = true) {
        awaitTask(store->saveAttributionRule(AttributionRule{
            QUuid::createUuid(), enabled, 0,
            *RuleMatch::make(QStringLiteral("org.gnome.Terminal"), std::nullopt, std::nullopt),
            client, project, std::nullopt}));
    }
    // Raw export snapshot in which either filter may be absent; only the two filter columns vary,
    // every other column is fixed.
    void exportRecord(std::optional<QUuid> client, std::optional<QUuid> project) {
        // An absent id becomes a null QVariant, so the filter column is stored as NULL.
        auto optionalID = [](const std::optional<QUuid>& id) {
            return id ? QVariant(uuidText(*id)) : QVariant();
        };
        raw.insert(QStringLiteral("ExportSnapshotEntity"),
                   {{QStringLiteral("id"), uuidText(QUuid::createUuid())},
                    {QStringLiteral("createdAt"), 0.0},
                    {QStringLiteral("formatRaw"), QStringLiteral("detailed-csv")},
                    {QStringLiteral("modeRaw"), QStringLiteral("detailed")},
                    {QStringLiteral("includesTimeOfDay"), true},
                    {QStringLiteral("includesDescription"), true},
                    {QStringLiteral("includesBillableState"), true},
                    {QStringLiteral("includesRateAndAmount"), true},
                    {QStringLiteral("rangeStartDayID"), QStringLiteral("UTC#0.0")},
                    {QStringLiteral("rangeStartDate"), 0.0},
                    {QStringLiteral("rangeStartTimeZoneIdentifier"), QStringLiteral("UTC")},
                    {QStringLiteral("rangeEndDayID"), QStringLiteral("UTC#0.0")},
                    {QStringLiteral("rangeEndDate"), 0.0},
                    {QStringLiteral("rangeEndTimeZoneIdentifier"), QStringLiteral("UTC")},
                    {QStringLiteral("clientFilterID"), optionalID(client)},
                    {QStringLiteral("projectFilterID"), optionalID(project)},
                    {QStringLiteral("totalsActualSeconds"), QStringLiteral("0")},
                    {QStringLiteral("totalsBilledSeconds"), QStringLiteral("0")},
                    {QStringLiteral("totalsBillableSeconds"), QStringLiteral("0")},
                    {QStringLiteral("totalsNonBillableSeconds"), QStringLiteral("0")},
                    {QStringLiteral("totalsUnpricedLineCount"), 0}});
    }
};

// Arguments in ClientReferences order: corrections, items, rules, exports.
ClientReferences counts(long long corrections, long long items, long long rules,
                        long long exports) {
    return ClientReferences{corrections, items, rules, exports};
}

} // namespace

// Clients and projects alone produce no census entries, and asking about a known but unreferenced
// client yields all-zero counts.
TEST_F(ReviewStoreCensus, AStoreWithoutRecordsCountsNothing) {
    const auto result = census();
    EXPECT_TRUE(result.byClient.isEmpty());
    EXPECT_TRUE(result.byProject.isEmpty());
    EXPECT_EQ(awaitTask(store->clientReferences(a)), ClientReferences{});
}

// Worked trace: A gets 1 correction (review names A), 1 item (item a/a1 counted once) and 1 export
// (filter a2 belongs to A), giving (1,1,0,1). B gets 1 correction (the review's project b1 is
// B's), 1 item (b/gone) and 1 rule, giving (1,1,1,0).
TEST_F(ReviewStoreCensus, EachRecordCountsOnceForEveryClientItReachesAndForItsProject) {
    review(a, b1);        // names A, its project belongs to B
    item(a, a1);          // its project belongs to its own client: counted once for A
    rule(b, b1, false);   // disabled rules count too
    exportRecord({}, {}); // no filter names nothing
    exportRecord({}, a2); // a project filter reaches the project's client
    const QUuid gone = QUuid::createUuid();
    item(b, gone); // a project that no longer exists is still counted
    // A review with no assignment names no client or project and adds nothing.
    awaitTask(
        store->saveSegmentReviews({{QUuid::createUuid(), SegmentReview{std::nullopt, true}}}));

    const auto result = census();
    EXPECT_EQ(result.client(a), counts(1, 1, 0, 1));
    EXPECT_EQ(result.client(b), counts(1, 1, 1, 0));
    EXPECT_EQ(result.project(a1), counts(0, 1, 0, 0));
    EXPECT_EQ(result.project(a2), counts(0, 0, 0, 1));
    EXPECT_EQ(result.project(b1), counts(1, 0, 1, 0));
    EXPECT_EQ(result.project(gone), counts(0, 1, 0, 0));
    // The two clients with references appear, and the four projects a1, a2, b1 and gone each
    // appear once.
    EXPECT_EQ(result.byClient.size(), 2);
    EXPECT_EQ(result.byProject.size(), 4);
}

// Deleting unreferenced client A also deletes its projects A1 and A2 and its colour row. The
// billing rows inserted for A and A1 stay. B's rule keeps B and B1 referenced and untouched.
TEST_F(ReviewStoreCensus, DeletingAnUnreferencedClientRemovesItsProjectsAndColourButNotBilling) {
    raw.insert(QStringLiteral("ClientBillingEntity"),
               {{QStringLiteral("clientID"), uuidText(a)},
                {QStringLiteral("hourlyRate"), QStringLiteral("90")}});
    raw.insert(QStringLiteral("ProjectBillingEntity"),
               {{QStringLiteral("projectID"), uuidText(a1)},
                {QStringLiteral("roundingRaw"), QStringLiteral("exact")}});
    rule(b, b1);
    awaitTask(store->deleteClient(a));

    const auto clients = awaitTask(store->fetchClients());
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients.first().id, b);
    const auto projects = awaitTask(store->fetchProjects());
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects.first().id, b1);
    // A's row was the only appearance row, so none remain.
    EXPECT_EQ(raw.count(QStringLiteral("ClientAppearanceEntity")), 0);
    EXPECT_EQ(raw.count(QStringLiteral("ClientBillingEntity")), 1);
    EXPECT_EQ(raw.count(QStringLiteral("ProjectBillingEntity")), 1);
}

// Projects come back in name order, A1 then B1, and both clients remain.
TEST_F(ReviewStoreCensus, DeletingAnUnreferencedProjectLeavesItsClientAndSiblings) {
    awaitTask(store->deleteProject(a2));
    const auto projects = awaitTask(store->fetchProjects());
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0].id, a1);
    EXPECT_EQ(projects[1].id, b1);
    EXPECT_EQ(awaitTask(store->fetchClients()).size(), 2);
}

// Each case tries one deletion and expects a refusal carrying only that target's counts. The name
// is the stored, untrimmed one, or "That client"/"That project" when no row exists. Nothing may
// change.
TEST_F(ReviewStoreCensus, ReferencedTargetsAreRefusedWithTheirStoredNameAndNothingChanges) {
    rule(a, a1, false);
    exportRecord({}, b1);
    const QUuid unknownClient = QUuid::createUuid();
    const QUuid unknownProject = QUuid::createUuid();
    item(unknownClient, unknownProject);

    struct Case {
        const char* name;
        std::function<void()> remove;
        ClientDeletionRefused expected;
    };
    // A1 is refused because the disabled rule names it, and B1 is refused because of the export
    // filter alone. The unknown ids are refused through the raw work item.
    const Case cases[] = {
        {"client named by a disabled rule", [&] { awaitTask(store->deleteClient(a)); },
         ClientDeletionRefused(counts(0, 0, 1, 0), QStringLiteral("  Acme "))},
        {"project named by that rule", [&] { awaitTask(store->deleteProject(a1)); },
         ClientDeletionRefused(counts(0, 0, 1, 0), QStringLiteral("A1"))},
        {"project named by an export filter", [&] { awaitTask(store->deleteProject(b1)); },
         ClientDeletionRefused(counts(0, 0, 0, 1), QStringLiteral("B1"))},
        {"client without a row", [&] { awaitTask(store->deleteClient(unknownClient)); },
         ClientDeletionRefused(counts(0, 1, 0, 0), QStringLiteral("That client"))},
        {"project without a row", [&] { awaitTask(store->deleteProject(unknownProject)); },
         ClientDeletionRefused(counts(0, 1, 0, 0), QStringLiteral("That project"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call must throw ClientDeletionRefused; any other outcome fails this case.
        const auto refusal = errorOf<ClientDeletionRefused>(c.remove);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(*refusal, c.expected);
        // The message prefixes the refusal's name to a fixed sentence that suggests archiving.
        EXPECT_EQ(refusal->message(),
                  c.expected.name() + QStringLiteral(" is still used by recorded work, so it "
                                                     "cannot be deleted. Archive it instead."));
    }
    // After all five refusals, every client, project and A's colour row is still there.
    EXPECT_EQ(awaitTask(store->fetchClients()).size(), 2);
    EXPECT_EQ(awaitTask(store->fetchProjects()).size(), 3);
    EXPECT_EQ(raw.count(QStringLiteral("ClientAppearanceEntity")), 1);
}

// A failing DELETE on the appearance table makes deleteClient throw. The later counts show A, both
// its projects and its colour row all survive, so the deletion is undone as a whole.
TEST_F(ReviewStoreCensus, AClientDeletionThatFailsPartWayLeavesTheClientWhole) {
    refuseWrites(QStringLiteral("ClientAppearanceEntity"), QStringLiteral("DELETE"));
    EXPECT_THROW(awaitTask(store->deleteClient(a)), DatabaseError);
    allowWrites(QStringLiteral("ClientAppearanceEntity"), QStringLiteral("DELETE"));

    // Deleting B1 afterwards shows the store still accepts writes; the two remaining projects are
    // A's.
    awaitTask(store->deleteProject(b1));
    EXPECT_EQ(awaitTask(store->fetchClients()).size(), 2);
    EXPECT_EQ(awaitTask(store->fetchProjects()).size(), 2);
    EXPECT_EQ(raw.count(QStringLiteral("ClientAppearanceEntity")), 1);
}
