/*
 * Checks the capture-pause value and its two stores. It covers CapturePause equality and hashing,
 * then the preferences-backed store, which writes a pause as up to three keys (kind, deadline and
 * length). That store reads them back and degrades damaged records either to a usable pause or to
 * no pause. Last comes the in-memory store, which just returns what was last saved.
 */
#include "capture/UserDefaultsCapturePauseStore.h"
#include "support/InMemoryPreferences.h"

#include <gtest/gtest.h>

using namespace marrowby;
using marrowby::test::InMemoryPreferences;

namespace {

// Taken from the store's own constants, so the seeded records use exactly the keys it reads.
const QString kKind = UserDefaultsCapturePauseStore::kindKey;
const QString kDeadline = UserDefaultsCapturePauseStore::deadlineKey;
const QString kLength = UserDefaultsCapturePauseStore::lengthKey;

} // namespace

// Zero and negative-zero lengths compare and hash equal. A one-second length difference, or timed
// against indefinite, compares unequal.
TEST(CapturePause, EqualityComparesDeadlineAndLengthOnlyForTimedPauses) {
    EXPECT_EQ(CapturePause::indefinite(), CapturePause::indefinite());
    EXPECT_EQ(CapturePause::until(Instant(10), 0.0), CapturePause::until(Instant(10), -0.0));
    EXPECT_EQ(qHash(CapturePause::until(Instant(10), 0.0)),
              qHash(CapturePause::until(Instant(10), -0.0)));
    EXPECT_NE(CapturePause::until(Instant(10), 900), CapturePause::until(Instant(10), 901));
    EXPECT_NE(CapturePause::until(Instant(10), 900), CapturePause::indefinite());
}

TEST(UserDefaultsCapturePauseStore, SavesAndClearsTheThreeKeysTogether) {
    InMemoryPreferences defaults;
    UserDefaultsCapturePauseStore store(defaults);
    // The fractional deadline survives the round trip through a date-typed preference value.
    store.save(CapturePause::until(Instant(1000.25), 900));
    EXPECT_EQ(defaults.values.value(kKind), QVariant(QStringLiteral("timed")));
    EXPECT_TRUE(preference::isDate(defaults.values.value(kDeadline)));
    EXPECT_EQ(store.load(), CapturePause::until(Instant(1000.25), 900));

    store.save(CapturePause::indefinite());
    // An indefinite pause leaves only the kind key, removing the deadline and length left by the
    // timed save.
    EXPECT_EQ(defaults.values.keys(), QList<QString>{kKind});
    EXPECT_EQ(store.load(), CapturePause::indefinite());

    // No pause removes every key.
    store.save(std::nullopt);
    EXPECT_TRUE(defaults.values.isEmpty());
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST(UserDefaultsCapturePauseStore, DamagedRecordsDegrade) {
    const QVariant deadline = preference::date(Instant(5000));
    struct Case {
        const char* name;
        QHash<QString, QVariant> values;
        std::optional<CapturePause> expected;
    };
    // A missing or text length reads as 0 and an integer length is accepted. A missing deadline, a
    // deadline stored as text, a kind in other letter case, or an unknown or numeric kind yields
    // no pause. An indefinite kind ignores whatever else is stored.
    const Case cases[] = {
        {"timed without length",
         {{kKind, "timed"}, {kDeadline, deadline}},
         CapturePause::until(Instant(5000), 0)},
        {"timed with text length",
         {{kKind, "timed"}, {kDeadline, deadline}, {kLength, "900"}},
         CapturePause::until(Instant(5000), 0)},
        {"timed with integer length",
         {{kKind, "timed"}, {kDeadline, deadline}, {kLength, 900}},
         CapturePause::until(Instant(5000), 900)},
        {"timed without deadline", {{kKind, "timed"}, {kLength, 900.0}}, std::nullopt},
        {"deadline stored as text", {{kKind, "timed"}, {kDeadline, "2026-05-04"}}, std::nullopt},
        {"kind in other case", {{kKind, "Timed"}, {kDeadline, deadline}}, std::nullopt},
        {"foreign kind", {{kKind, "paused"}}, std::nullopt},
        {"kind as number", {{kKind, 1}}, std::nullopt},
        {"indefinite ignores the rest",
         {{kKind, "indefinite"}, {kDeadline, "junk"}},
         CapturePause::indefinite()},
        {"nothing stored", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        InMemoryPreferences defaults;
        defaults.values = c.values;
        EXPECT_EQ(UserDefaultsCapturePauseStore(defaults).load(), c.expected) << c.name;
    }
}

TEST(InMemoryCapturePauseStore, StartsEmptyAndKeepsWhatIsSaved) {
    InMemoryCapturePauseStore store;
    EXPECT_EQ(store.load(), std::nullopt);
    store.save(CapturePause::until(Instant(1), 60));
    EXPECT_EQ(store.load(), CapturePause::until(Instant(1), 60));
    store.save(std::nullopt);
    EXPECT_EQ(store.load(), std::nullopt);
}
