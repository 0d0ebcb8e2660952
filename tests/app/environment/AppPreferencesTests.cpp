/*
 * Tests AppPreferences over an in-memory key-value store. It checks the defaults returned when
 * keys are absent, that stored values of the wrong type read as absent, the range checks on
 * retention days, and setters that always write but emit a change signal only when the value
 * differs. read wraps the shared store in a fresh AppPreferences, so a reread shows what earlier
 * setters wrote through. RetentionWindow texts, change-request ids and the daily cleanup check are
 * tested as well.
 */
#include "app/AppPreferences.h"
#include "support/InMemoryPreferences.h"
#include "support/TestCalendars.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::InMemoryPreferences;

struct PreferencesFixture : ::testing::Test {
    std::shared_ptr<InMemoryPreferences> store = std::make_shared<InMemoryPreferences>();
    // Each call wraps the same shared store in a new object, so a later read sees the values that
    // earlier setters wrote.
    std::unique_ptr<AppPreferences> read() { return std::make_unique<AppPreferences>(store); }
};

TEST_F(PreferencesFixture, EmptyDefaultsGiveTheDefaultsAndWriteNothing) {
    auto preferences = read();
    EXPECT_FALSE(preferences->hasCompletedOnboarding());
    EXPECT_TRUE(preferences->retainsTitleContext());
    EXPECT_FALSE(preferences->browserContextEnabled());
    EXPECT_EQ(preferences->retentionWindow(), RetentionWindow::keepUntilDeleted());
    EXPECT_FALSE(preferences->automaticCleanupEnabled());
    EXPECT_EQ(preferences->lastAutomaticCleanup(), std::nullopt);
    EXPECT_EQ(preferences->defaultExportMode(), ExportMode::summarized);
    // Reading the defaults leaves the store empty: the getters do not write defaults back.
    EXPECT_TRUE(store->values.isEmpty());
}

TEST_F(PreferencesFixture, ValuesOfTheWrongKindReadAsAbsent) {
    // Each key holds a value of the wrong kind: a string where a Boolean is expected, numbers for
    // Booleans, a date string, and a capitalised mode name. Only the onboarding key's integer 1
    // reads as true; 2 and 0.0 read as absent and give false.
    store->values = {
        {AppPreferences::titleContextKey, QStringLiteral("false")},
        {AppPreferences::onboardingKey, 1},
        {AppPreferences::browserContextKey, 2},
        {AppPreferences::automaticCleanupKey, 0.0},
        {AppPreferences::lastCleanupKey, QStringLiteral("2026-05-04")},
        {AppPreferences::defaultExportModeKey, QStringLiteral("Detailed")},
    };
    auto preferences = read();
    EXPECT_TRUE(preferences->retainsTitleContext());
    EXPECT_TRUE(preferences->hasCompletedOnboarding()); // exactly 1 counts as a Boolean
    EXPECT_FALSE(preferences->browserContextEnabled());
    EXPECT_FALSE(preferences->automaticCleanupEnabled());
    EXPECT_EQ(preferences->lastAutomaticCleanup(), std::nullopt);
    EXPECT_EQ(preferences->defaultExportMode(), ExportMode::summarized);

    // The mode name matches only in lower case, and a date written by preference::date reads back
    // as its instant.
    store->values = {{AppPreferences::defaultExportModeKey, QStringLiteral("detailed")},
                     {AppPreferences::lastCleanupKey, preference::date(Instant(5000))}};
    EXPECT_EQ(read()->defaultExportMode(), ExportMode::detailed);
    EXPECT_EQ(read()->lastAutomaticCleanup(), Instant(5000));
}

TEST_F(PreferencesFixture, RetentionDaysNeedAPositiveIntegerInRange) {
    // Accepted values are integers above zero: an int, a whole double, or 2^40 as a 64-bit
    // integer. Zero, negatives, fractions, a huge double, NaN, the unsigned maximum beyond signed
    // range, numeric strings and Booleans all fall back to keepUntilDeleted.
    const std::pair<QVariant, RetentionWindow> cases[] = {
        {30, RetentionWindow::ofDays(30)},
        {30.0, RetentionWindow::ofDays(30)},
        {qlonglong(1) << 40, RetentionWindow::ofDays(qint64(1) << 40)},
        {0, RetentionWindow::keepUntilDeleted()},
        {-7, RetentionWindow::keepUntilDeleted()},
        {30.5, RetentionWindow::keepUntilDeleted()},
        {1e300, RetentionWindow::keepUntilDeleted()},
        {std::numeric_limits<double>::quiet_NaN(), RetentionWindow::keepUntilDeleted()},
        {std::numeric_limits<qulonglong>::max(), RetentionWindow::keepUntilDeleted()},
        {QStringLiteral("30"), RetentionWindow::keepUntilDeleted()},
        {true, RetentionWindow::keepUntilDeleted()},
    };
    for (const auto& [stored, expected] : cases) {
        store->values = {{AppPreferences::retentionDaysKey, stored}};
        // The variant's string form labels a failing case.
        EXPECT_EQ(read()->retentionWindow(), expected) << stored.toString().toStdString();
    }
}

TEST_F(PreferencesFixture, SettersAlwaysWriteThroughButNotifyOnlyOnChange) {
    auto preferences = read();
    QSignalSpy titleChanges(preferences.get(), &AppPreferences::retainsTitleContextChanged);
    // The value is written even though it equals the default, but no signal is emitted because
    // nothing changed.
    preferences->setRetainsTitleContext(true); // equal to the default
    EXPECT_EQ(store->values.value(AppPreferences::titleContextKey), QVariant(true));
    EXPECT_EQ(titleChanges.count(), 0);
    preferences->setRetainsTitleContext(false);
    EXPECT_EQ(store->values.value(AppPreferences::titleContextKey), QVariant(false));
    EXPECT_EQ(titleChanges.count(), 1);

    QSignalSpy cleanupChanges(preferences.get(), &AppPreferences::lastAutomaticCleanupChanged);
    preferences->setLastAutomaticCleanup(Instant(100));
    // Setting the same instant again emits nothing; clearing it with nullopt removes the key and
    // counts as a change.
    preferences->setLastAutomaticCleanup(Instant(100));
    EXPECT_EQ(cleanupChanges.count(), 1);
    EXPECT_EQ(store->values.value(AppPreferences::lastCleanupKey).value<Instant>(), Instant(100));
    preferences->setLastAutomaticCleanup(std::nullopt);
    EXPECT_EQ(cleanupChanges.count(), 2);
    EXPECT_FALSE(store->values.contains(AppPreferences::lastCleanupKey));

    QSignalSpy windowChanges(preferences.get(), &AppPreferences::retentionWindowChanged);
    // A day count is stored as an integer, and keepUntilDeleted removes the key; both count as
    // changes.
    preferences->setRetentionWindow(RetentionWindow::ofDays(7));
    EXPECT_EQ(store->values.value(AppPreferences::retentionDaysKey).toLongLong(), 7);
    preferences->setRetentionWindow(RetentionWindow::keepUntilDeleted());
    EXPECT_FALSE(store->values.contains(AppPreferences::retentionDaysKey));
    EXPECT_EQ(windowChanges.count(), 2);

    preferences->setDefaultExportMode(ExportMode::detailed);
    EXPECT_EQ(store->values.value(AppPreferences::defaultExportModeKey), QVariant("detailed"));
    preferences->setHasCompletedOnboarding(true);
    preferences->setBrowserContextEnabled(true);
    preferences->setAutomaticCleanupEnabled(true);
    // A fresh object over the same store reads back every value written above.
    auto reread = read();
    EXPECT_TRUE(reread->hasCompletedOnboarding());
    EXPECT_TRUE(reread->browserContextEnabled());
    EXPECT_TRUE(reread->automaticCleanupEnabled());
    EXPECT_FALSE(reread->retainsTitleContext());
    EXPECT_EQ(reread->defaultExportMode(), ExportMode::detailed);
}

TEST(RetentionWindow, TextsAndRequestIdentity) {
    // The singular form is used only for 1; zero takes the plural.
    EXPECT_EQ(RetentionWindow::keepUntilDeleted().displayText(), "Until deleted");
    EXPECT_EQ(RetentionWindow::ofDays(1).displayText(), "1 day");
    EXPECT_EQ(RetentionWindow::ofDays(2).displayText(), "2 days");
    EXPECT_EQ(RetentionWindow::ofDays(0).displayText(), "0 days");

    // The id joins the window text, the first day written as zone#seconds (empty when there are no
    // days), and a trailing number that equals the number of days in both cases here.
    EXPECT_EQ((RetentionChangeRequest{RetentionWindow::ofDays(7), {}}).id(), "7 days--0");
    const LocalDay day{Instant(86400), QStringLiteral("Europe/Berlin")};
    const LocalDay next{Instant(172800), QStringLiteral("Europe/Berlin")};
    EXPECT_EQ((RetentionChangeRequest{RetentionWindow::ofDays(1), {day, next}}).id(),
              "1 day-Europe/Berlin#86400.0-2");
}

TEST(RetentionWindow, CleanupIsDueADayAfterTheLastOne) {
    const Instant now(1'000'000);
    // Cleanup is due when there was no previous run or when a full 86400 seconds have passed; at
    // 86399 seconds it is not yet due.
    EXPECT_TRUE(isAutomaticCleanupDue(std::nullopt, now));
    EXPECT_TRUE(isAutomaticCleanupDue(now - 86400.0, now));
    EXPECT_FALSE(isAutomaticCleanupDue(now - 86399.0, now));
}

} // namespace
} // namespace marrowby
