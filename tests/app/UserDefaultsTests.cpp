/*
 * Tests UserDefaults, a key-value store kept in a JSON file, by writing through one instance and
 * reading through a fresh one on the same path. Values must come back with their kind (boolean,
 * number, text or date) intact, an invalid value deletes its key, and keys appear in the file
 * unchanged. The last test runs UserDefaultsCapturePauseStore on top of it to show that a capture
 * pause survives a restart.
 */
#include "app/UserDefaults.h"
#include "capture/UserDefaultsCapturePauseStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, so the preferences file starts absent.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("preferences.json")); }
};

} // namespace

TEST_F(UserDefaultsTest, ValuesKeepTheirKindAcrossARestart) {
    {
        // The inner scope ends this instance before the file is reopened below.
        UserDefaults defaults(path());
        defaults.setObject(true, QStringLiteral("brevantile.onboarding.completed"));
        defaults.setObject(QVariant::fromValue(qint64(30)),
                           QStringLiteral("brevantile.privacy.retentionDays"));
        defaults.setObject(900.5, QStringLiteral("some.length"));
        defaults.setObject(QStringLiteral("detailed"),
                           QStringLiteral("brevantile.export.defaultMode"));
        // Digits given as text must stay text and must not turn into a number on reload.
        defaults.setObject(QStringLiteral("30"), QStringLiteral("digits.as.text"));
        // Wrapping the value with preference::date makes it come back as a date rather than a
        // plain number.
        defaults.setObject(preference::date(Instant(786000000.123456)),
                           QStringLiteral("brevantile.privacy.lastCleanup"));
    }
    UserDefaults reopened(path());
    const QVariant onboarding = reopened.object(QStringLiteral("brevantile.onboarding.completed"));
    EXPECT_TRUE(preference::isBoolean(onboarding));
    EXPECT_TRUE(onboarding.toBool());
    const QVariant days = reopened.object(QStringLiteral("brevantile.privacy.retentionDays"));
    EXPECT_TRUE(preference::isNumber(days));
    EXPECT_EQ(days.toLongLong(), 30);
    const QVariant length = reopened.object(QStringLiteral("some.length"));
    EXPECT_TRUE(preference::isNumber(length));
    EXPECT_EQ(length.toDouble(), 900.5);
    const QVariant mode = reopened.object(QStringLiteral("brevantile.export.defaultMode"));
    EXPECT_TRUE(preference::isText(mode));
    EXPECT_EQ(mode.toString(), QStringLiteral("detailed"));
    EXPECT_TRUE(preference::isText(reopened.object(QStringLiteral("digits.as.text"))));
    const QVariant cleanup = reopened.object(QStringLiteral("brevantile.privacy.lastCleanup"));
    ASSERT_TRUE(preference::isDate(cleanup));
    // A date keeps its fractional seconds beyond the millisecond through the file.
    EXPECT_EQ(cleanup.value<Instant>(), Instant(786000000.123456)); // sub-millisecond digits kept
    // A key that was never written reads back as an invalid QVariant.
    EXPECT_FALSE(reopened.object(QStringLiteral("never.written")).isValid());
}

TEST_F(UserDefaultsTest, AnInvalidValueRemovesTheKeyFromTheFile) {
    {
        UserDefaults defaults(path());
        defaults.setObject(true, QStringLiteral("a.key"));
        // Setting an invalid QVariant removes the key rather than storing a null.
        defaults.setObject(QVariant(), QStringLiteral("a.key"));
    }
    EXPECT_FALSE(UserDefaults(path()).object(QStringLiteral("a.key")).isValid());
}

TEST_F(UserDefaultsTest, KeysAreWrittenExactlyAsGiven) {
    UserDefaults defaults(path());
    defaults.setObject(false, QStringLiteral("brevantile.capture.browserContext"));
    // The file is read while defaults is still alive, so setObject must already have written it.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    // Dots in a key do not nest objects: the file holds one top-level key spelled exactly as
    // given.
    EXPECT_EQ(json.keys(), QStringList{QStringLiteral("brevantile.capture.browserContext")});
    EXPECT_EQ(json.value(QStringLiteral("brevantile.capture.browserContext")), QJsonValue(false));
}

TEST_F(UserDefaultsTest, APauseSurvivesARestartWithItsTypes) {
    {
        UserDefaults defaults(path());
        UserDefaultsCapturePauseStore(defaults).save(
            CapturePause::until(Instant(800000000.5), 900));
    }
    UserDefaults reopened(path());
    EXPECT_EQ(UserDefaultsCapturePauseStore(reopened).load(),
              CapturePause::until(Instant(800000000.5), 900));
    // The pause deadline is stored under deadlineKey as a date.
    EXPECT_TRUE(preference::isDate(reopened.object(UserDefaultsCapturePauseStore::deadlineKey)));
    // Saving an indefinite pause removes the deadline key, as the third instance shows.
    UserDefaultsCapturePauseStore(reopened).save(CapturePause::indefinite());
    UserDefaults third(path());
    EXPECT_EQ(UserDefaultsCapturePauseStore(third).load(), CapturePause::indefinite());
    EXPECT_FALSE(third.object(UserDefaultsCapturePauseStore::deadlineKey).isValid());
}
