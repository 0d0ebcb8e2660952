/*
 * Tests the sidebar destination enum and AppNavigation, a QObject that holds the shown destination
 * plus one pending request per screen: a review day, a records client, a clients archived flag and
 * a rule proposal. Every setter is checked to emit its change signal only when the stored value
 * really differs. Each show call is checked to store its request before it switches the
 * destination, so a screen reacting to destinationChanged already finds its request waiting.
 * Requests stay stored until a screen clears them by passing nullopt to the matching setter.
 */
#include "app/AppNavigation.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace marrowby;

// The table order is also the expected order of allCases, and the shortcut digit follows each
// row's position, so a new destination needs a row in its sidebar place.
TEST(SidebarDestinationTests, RawValuesTitlesSymbolsAndShortcutsFollowTheRowOrder) {
    struct Case {
        SidebarDestination destination;
        const char* raw;
        const char* title;
        const char* symbol;
        const char* shortcut;
    };
    const Case cases[] = {
        {SidebarDestination::review, "review", "Review", "list.bullet.rectangle", "Ctrl+1"},
        {SidebarDestination::records, "records", "Records", "archivebox", "Ctrl+2"},
        {SidebarDestination::clients, "clients", "Clients", "person.2", "Ctrl+3"},
        {SidebarDestination::rules, "rules", "Rules", "arrow.triangle.branch", "Ctrl+4"},
    };
    // ASSERT rather than EXPECT, so the loop never indexes allCases past its end when the counts
    // differ.
    ASSERT_EQ(allCases<SidebarDestination>().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allCases<SidebarDestination>()[i], c.destination);
        EXPECT_EQ(rawValue(c.destination), QLatin1String(c.raw));
        // Round trip: each raw value must parse back to exactly the destination it came from.
        EXPECT_EQ(fromRawValue<SidebarDestination>(QString::fromLatin1(c.raw)), c.destination);
        EXPECT_EQ(sidebarDestinationTitle(c.destination), QLatin1String(c.title));
        EXPECT_EQ(sidebarDestinationSymbol(c.destination), QLatin1String(c.symbol));
        // PortableText spells the modifier as "Ctrl" on every platform, so the literals compare
        // the same everywhere.
        EXPECT_EQ(sidebarDestinationShortcut(c.destination).toString(QKeySequence::PortableText),
                  QLatin1String(c.shortcut));
    }
    // Parsing is exact: a different case, a leading space, the empty string and an unknown name
    // all give no destination.
    for (const char* text : {"Review", "RULES", " review", "", "settings"})
        EXPECT_FALSE(fromRawValue<SidebarDestination>(QString::fromLatin1(text))) << text;
}

namespace {

// Spies on all five change signals; total() lets a test assert that a call notified no one at all.
// Build it after any setup so that earlier signals are not counted.
struct NavigationSpies {
    explicit NavigationSpies(AppNavigation& navigation)
        : destination(&navigation, &AppNavigation::destinationChanged),
          reviewDay(&navigation, &AppNavigation::requestedReviewDayChanged),
          recordsClient(&navigation, &AppNavigation::requestedRecordsClientChanged),
          clientsArchived(&navigation, &AppNavigation::requestedClientsArchivedChanged),
          ruleProposal(&navigation, &AppNavigation::requestedRuleProposalChanged) {}
    int total() const {
        return destination.count() + reviewDay.count() + recordsClient.count() +
               clientsArchived.count() + ruleProposal.count();
    }
    QSignalSpy destination, reviewDay, recordsClient, clientsArchived, ruleProposal;
};

// LocalDay compares its start and its zone together, as the UTC case below relies on.
const LocalDay kBerlinDay{Instant(787'532'400.0), QStringLiteral("Europe/Berlin")};

} // namespace

// A fresh navigation shows review and holds no pending request.
TEST(AppNavigationTests, StartsOnReviewWithNoPendingRequests) {
    AppNavigation navigation;
    EXPECT_EQ(navigation.destination(), SidebarDestination::review);
    EXPECT_FALSE(navigation.requestedReviewDay());
    EXPECT_FALSE(navigation.requestedRecordsClient());
    EXPECT_FALSE(navigation.requestedClientsArchived());
}

// Navigating to the current destination is a no-op, while a real change emits destinationChanged
// exactly once with the new destination and touches no request signal.
TEST(AppNavigationTests, NavigatingToTheShownDestinationChangesNothingAndNotifiesNoOne) {
    AppNavigation navigation;
    NavigationSpies spies(navigation);
    navigation.navigate(SidebarDestination::review);
    EXPECT_EQ(spies.total(), 0);

    navigation.navigate(SidebarDestination::rules);
    navigation.navigate(SidebarDestination::rules);
    EXPECT_EQ(navigation.destination(), SidebarDestination::rules);
    ASSERT_EQ(spies.destination.count(), 1);
    // First emission, first argument, read back from its QVariant as a SidebarDestination.
    EXPECT_EQ(spies.destination.at(0).at(0).value<SidebarDestination>(), SidebarDestination::rules);
    EXPECT_EQ(spies.total(), 1);
}

// The lambda runs inside the emit, because the connection is direct on one thread, so it records
// the request exactly as it stood when the destination changed.
TEST(AppNavigationTests, ShowReviewDayStoresTheRequestBeforeTheDestinationChanges) {
    AppNavigation navigation;
    navigation.navigate(SidebarDestination::records);
    std::optional<LocalDay> seenWhenShown;
    QObject::connect(&navigation, &AppNavigation::destinationChanged,
                     [&] { seenWhenShown = navigation.requestedReviewDay(); });
    navigation.showReviewDay(kBerlinDay);
    EXPECT_EQ(navigation.destination(), SidebarDestination::review);
    EXPECT_EQ(seenWhenShown, kBerlinDay);

    // The same day again while review is shown: nothing to tell anyone.
    NavigationSpies spies(navigation);
    // Same day while review is shown: neither the request nor the destination differs, so nothing
    // is emitted.
    navigation.showReviewDay(kBerlinDay);
    EXPECT_EQ(spies.total(), 0);

    // The same start in another zone is another day.
    const LocalDay utcDay{kBerlinDay.start, QStringLiteral("UTC")};
    // Only the zone differs, so the request changes and emits once, while the destination is
    // already review and stays silent.
    navigation.showReviewDay(utcDay);
    EXPECT_EQ(navigation.requestedReviewDay(), utcDay);
    EXPECT_EQ(spies.reviewDay.count(), 1);
    EXPECT_EQ(spies.destination.count(), 0);

    // The first clear emits; the second finds nullopt already stored and is silent, giving 2 = 1
    // for the UTC day plus 1 for the clear.
    navigation.setRequestedReviewDay(std::nullopt);
    navigation.setRequestedReviewDay(std::nullopt);
    EXPECT_EQ(spies.reviewDay.count(), 2);
}

// On a fresh navigation the flag is already false, so showClients(false) changes only the
// destination. The later showClients(true) changes only the flag.
TEST(AppNavigationTests, ShowClientsStoresTheFlagAsGivenAndShowsClients) {
    AppNavigation navigation;
    NavigationSpies spies(navigation);
    navigation.showClients(false);
    EXPECT_FALSE(navigation.requestedClientsArchived());
    EXPECT_EQ(navigation.destination(), SidebarDestination::clients);
    EXPECT_EQ(spies.clientsArchived.count(), 0);

    navigation.showClients(true);
    EXPECT_TRUE(navigation.requestedClientsArchived());
    EXPECT_EQ(spies.clientsArchived.count(), 1);
    EXPECT_EQ(spies.destination.count(), 1);
}

TEST(AppNavigationTests, RecordsClientRequestNotifiesOnlyOnChange) {
    AppNavigation navigation;
    NavigationSpies spies(navigation);
    // A fixed client id; any valid id would do.
    const QUuid client =
        QUuid::fromString(QStringLiteral("{6A1F2C1E-0000-4000-8000-000000000001}"));
    navigation.setRequestedRecordsClient(client);
    navigation.setRequestedRecordsClient(client);
    navigation.navigate(SidebarDestination::records);
    EXPECT_EQ(navigation.requestedRecordsClient(), client);
    // One notification: the repeated set stores an equal value, and navigating leaves the request
    // in place.
    EXPECT_EQ(spies.recordsClient.count(), 1);
    navigation.setRequestedRecordsClient(std::nullopt);
    EXPECT_EQ(spies.recordsClient.count(), 2);
}

TEST(AppNavigationTests, ShowRuleProposalLeavesTheProposalForTheRulesScreen) {
    AppNavigation navigation;
    std::optional<RuleProposal> seenWhenShown;
    QObject::connect(&navigation, &AppNavigation::destinationChanged,
                     [&] { seenWhenShown = navigation.requestedRuleProposal(); });
    const RuleProposal proposal{
        QUuid::fromString(QStringLiteral("{6A1F2C1E-0000-4000-8000-0000000000A1}")),
        *RuleMatch::make(QStringLiteral("org.example.Editor"), std::nullopt, std::nullopt),
        QUuid(),
        QUuid(),
        std::nullopt,
        2};
    // Called from review, so both the proposal and the destination change, in that order.
    navigation.showRuleProposal(proposal);
    EXPECT_EQ(navigation.destination(), SidebarDestination::rules);
    EXPECT_EQ(seenWhenShown, proposal);

    NavigationSpies spies(navigation);
    // Same proposal while rules is shown: silent.
    navigation.showRuleProposal(proposal);
    EXPECT_EQ(spies.total(), 0);
    // A newer proposal replaces the one not yet taken.
    RuleProposal newer = proposal;
    newer.id = QUuid::fromString(QStringLiteral("{6A1F2C1E-0000-4000-8000-0000000000A2}"));
    // Replacing the pending proposal emits once, and the clear below emits again, giving the count
    // of 2.
    navigation.showRuleProposal(newer);
    EXPECT_EQ(navigation.requestedRuleProposal(), newer);
    navigation.setRequestedRuleProposal(std::nullopt);
    EXPECT_EQ(spies.ruleProposal.count(), 2);
}
