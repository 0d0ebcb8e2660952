/*
 * Tests how the review store persists billing settings and per-client and per-project billing
 * values. Settings are a currency and a default rounding, each kept as a single keyed row in its
 * own table; client and project values are rows keyed by identifier. The fixture wraps each
 * asynchronous store call in awaitTask so the tests read in sequence. Through `raw`, the tests
 * inspect or plant rows without going through the store. They cover read-back, the stored column
 * forms, what empty values leave behind, reads that fail on unreadable text, rollback of failed
 * saves, and the locale-based currency seed, including a save that races it.
 */
#include "support/ReviewStoreTesting.h"

#include "domain/TextFormats.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Table names as used by the raw row helper. Counts and stored values are read straight from these
// tables, so the names must match the store's schema.
const QString kCurrencyTable = QStringLiteral("BillingSettingsEntity");
const QString kRoundingTable = QStringLiteral("BillingRoundingEntity");
const QString kClientTable = QStringLiteral("ClientBillingEntity");
const QString kProjectTable = QStringLiteral("ProjectBillingEntity");

// Dereferences the parse result without checking it, so it is only used with literal texts that
// parse.
Decimal decimal(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

// Like `decimal`, this dereferences without checking and is only given codes that parse; "E1" is
// planted through raw rows instead.
BillingCurrency currency(const char* code) {
    return *BillingCurrency::fromText(QString::fromLatin1(code));
}

// The seed tests expect this locale to produce EUR.
const QLocale kGermany(QLocale::German, QLocale::Germany);

class BillingStore : public ReviewStoreTest {
protected:
    BillingSettings settings() { return awaitTask(store->billingSettings()); }
    void save(const BillingSettings& value) { awaitTask(store->saveBillingSettings(value)); }
    QHash<QUuid, ClientBillingDefaults> clients() { return awaitTask(store->clientBilling()); }
    QHash<QUuid, ProjectBillingOverrides> projects() { return awaitTask(store->projectBilling()); }
    // The save overloads are chosen by argument type; client and project saves take their
    // identifier separately from the values.
    void save(const ClientBillingDefaults& value, const QUuid& clientID) {
        awaitTask(store->saveClientBilling(value, clientID));
    }
    void save(const ProjectBillingOverrides& value, const QUuid& projectID) {
        awaitTask(store->saveProjectBilling(value, projectID));
    }
    BillingSettings seed(const QLocale& locale) {
        return awaitTask(store->seedBillingCurrency(locale));
    }
    // Expects exactly one row and records a non-fatal failure otherwise, then still returns the
    // first row's column. The tests treat an invalid QVariant as a column without a value.
    QVariant storedValue(const QString& table, const QString& column) {
        const auto rows = raw.rows(table);
        EXPECT_EQ(rows.size(), 1) << table.toStdString();
        return rows.value(0).value(column);
    }
    // Writes a keyed singleton row directly, without the store, so a test can plant texts the
    // store itself would never write.
    void insertSingleton(const QString& table, const char* key, const QString& column,
                         const QVariant& value) {
        raw.insert(table, {{QStringLiteral("key"), QString::fromLatin1(key)}, {column, value}});
    }
};

} // namespace

// An untouched store reads as default settings and empty maps rather than failing.
TEST_F(BillingStore, FreshStoreHasNoSettingsAndNoBilling) {
    EXPECT_EQ(settings(), BillingSettings{});
    EXPECT_TRUE(clients().isEmpty());
    EXPECT_TRUE(projects().isEmpty());
}

// Checks the stored forms: the fixed singleton keys, the plain currency code and the rounding text
// "nearest-15m".
TEST_F(BillingStore, SettingsReadBackAsSaved) {
    const BillingSettings saved{currency("CHF"), RoundingPolicy::nearestFifteenMinutes};
    save(saved);
    EXPECT_EQ(settings(), saved);
    EXPECT_EQ(storedValue(kCurrencyTable, QStringLiteral("key")),
              QStringLiteral("billing-settings"));
    EXPECT_EQ(storedValue(kCurrencyTable, QStringLiteral("currencyCode")), QStringLiteral("CHF"));
    EXPECT_EQ(storedValue(kRoundingTable, QStringLiteral("key")),
              QStringLiteral("billing-rounding"));
    EXPECT_EQ(storedValue(kRoundingTable, QStringLiteral("roundingRaw")),
              QStringLiteral("nearest-15m"));
}

// Even all-empty settings write the currency row, with no code; no rounding row is created. The
// seed tests rely on this row to mark settings as saved.
TEST_F(BillingStore, EmptySettingsCreateOnlyTheCurrencyRowWithoutACode) {
    save(BillingSettings{});
    EXPECT_EQ(raw.count(kCurrencyTable), 1);
    EXPECT_FALSE(storedValue(kCurrencyTable, QStringLiteral("currencyCode")).isValid());
    EXPECT_EQ(raw.count(kRoundingTable), 0);
    EXPECT_EQ(settings(), BillingSettings{});
}

// Unlike the empty-settings case, clearing an existing rounding keeps its row and leaves its text
// empty instead of deleting it.
TEST_F(BillingStore, ClearedDefaultRoundingKeepsItsRowWithoutText) {
    save(BillingSettings{currency("EUR"), RoundingPolicy::exact});
    save(BillingSettings{currency("EUR"), std::nullopt});
    EXPECT_EQ(raw.count(kRoundingTable), 1);
    EXPECT_FALSE(storedValue(kRoundingTable, QStringLiteral("roundingRaw")).isValid());
    EXPECT_EQ(settings(), (BillingSettings{currency("EUR"), std::nullopt}));
}

// "Nearest-6m" matches no rounding text as written, so it reads as no rounding; an unreadable
// currency, by contrast, fails the read.
TEST_F(BillingStore, UnknownDefaultRoundingReadsAsNone) {
    insertSingleton(kCurrencyTable, "billing-settings", QStringLiteral("currencyCode"),
                    QStringLiteral("EUR"));
    insertSingleton(kRoundingTable, "billing-rounding", QStringLiteral("roundingRaw"),
                    QStringLiteral("Nearest-6m"));
    EXPECT_EQ(settings(), (BillingSettings{currency("EUR"), std::nullopt}));
}

// "E1" is not accepted as a currency code, so the whole settings read throws, naming the currency
// field. The save then replaces that same singleton row, and the count stays at one.
TEST_F(BillingStore, UnreadableCurrencyFailsTheReadUntilASaveOverwritesIt) {
    insertSingleton(kCurrencyTable, "billing-settings", QStringLiteral("currencyCode"),
                    QStringLiteral("E1"));
    const auto error = errorOf<PersistenceError>([&] { settings(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->field(), QStringLiteral("billingSettings.currency"));
    save(BillingSettings{currency("GBP"), std::nullopt});
    EXPECT_EQ(settings(), (BillingSettings{currency("GBP"), std::nullopt}));
    EXPECT_EQ(raw.count(kCurrencyTable), 1);
}

TEST_F(BillingStore, SettingsSaveThatFailsChangesNothing) {
    save(BillingSettings{currency("EUR"), std::nullopt});
    // The currency row is changed first; the failing rounding row must take that change back.
    refuseWrites(kRoundingTable);
    // refuseWrites makes writes to the rounding table fail, so the save throws DatabaseError and
    // the settings read back as EUR with no rounding.
    EXPECT_THROW(save(BillingSettings{currency("USD"), RoundingPolicy::exact}), DatabaseError);
    allowWrites(kRoundingTable);
    EXPECT_EQ(settings(), (BillingSettings{currency("EUR"), std::nullopt}));
    // After allowWrites, a further save must succeed, which shows that the failed save left
    // nothing pending.
    save(BillingSettings{currency("EUR"), RoundingPolicy::upToNextSixMinutes});
    EXPECT_EQ(settings(), (BillingSettings{currency("EUR"), RoundingPolicy::upToNextSixMinutes}));
}

TEST_F(BillingStore, ClientAndProjectBillingAreReplacedWholeAndRemovedWhenEmpty) {
    // Billing rows name their client or project by identifier only: none of these exists.
    const QUuid client = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const QUuid project = QUuid::createUuid();

    save(ClientBillingDefaults{decimal("87.50"), RoundingPolicy::nearestSixMinutes}, client);
    save(ClientBillingDefaults{decimal("120"), std::nullopt}, other);
    save(ProjectBillingOverrides{decimal("95"), RoundingPolicy::exact}, project);
    // "87.50" was saved and "87.5" is expected, so a rate reads back equal whichever way its
    // trailing zeros were written.
    EXPECT_EQ(clients().value(client),
              (ClientBillingDefaults{decimal("87.5"), RoundingPolicy::nearestSixMinutes}));
    EXPECT_EQ(projects().value(project),
              (ProjectBillingOverrides{decimal("95"), RoundingPolicy::exact}));

    // Clearing the rate keeps the row with its rounding.
    save(ClientBillingDefaults{std::nullopt, RoundingPolicy::nearestSixMinutes}, client);
    EXPECT_EQ(clients().value(client),
              (ClientBillingDefaults{std::nullopt, RoundingPolicy::nearestSixMinutes}));
    // Two rows remain: `client`, with rounding only, and `other`.
    EXPECT_EQ(raw.count(kClientTable), 2);

    // Saving empty values deletes the row, so the identifier disappears from the map instead of
    // mapping to empty values.
    save(ClientBillingDefaults{}, client);
    save(ProjectBillingOverrides{}, project);
    EXPECT_FALSE(clients().contains(client));
    EXPECT_EQ(clients().size(), 1);
    EXPECT_TRUE(projects().isEmpty());
    EXPECT_EQ(raw.count(kClientTable), 1);
    EXPECT_EQ(raw.count(kProjectTable), 0);

    // Removing what is not there changes nothing.
    save(ClientBillingDefaults{}, QUuid::createUuid());
    EXPECT_EQ(raw.count(kClientTable), 1);
}

// A single row whose rate is "fifty" makes the whole client map read throw; the readable row is
// not returned on its own.
TEST_F(BillingStore, OneUnreadableClientRowFailsTheWholeRead) {
    save(ClientBillingDefaults{decimal("50"), std::nullopt}, QUuid::createUuid());
    raw.insert(kClientTable, {{QStringLiteral("clientID"), uuidText(QUuid::createUuid())},
                              {QStringLiteral("hourlyRate"), QStringLiteral("fifty")}});
    const auto error = errorOf<PersistenceError>([&] { clients(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->field(), QStringLiteral("clientBilling.hourlyRate"));
}

TEST_F(BillingStore, ClientBillingSaveThatFailsKeepsTheStoredDefaults) {
    const QUuid client = QUuid::createUuid();
    const ClientBillingDefaults stored{decimal("60"), RoundingPolicy::exact};
    save(stored, client);
    // Only UPDATE is refused, so the save of an already stored client fails and the earlier values
    // remain.
    refuseWrites(kClientTable, QStringLiteral("UPDATE"));
    EXPECT_THROW(save(ClientBillingDefaults{decimal("70"), std::nullopt}, client), DatabaseError);
    allowWrites(kClientTable, QStringLiteral("UPDATE"));
    EXPECT_EQ(clients().value(client), stored);
}

// The seed writes the locale's currency only when there is no currency row. A row without a code
// still counts as saved, so the third case returns no currency with its stored rounding.
TEST_F(BillingStore, SeedStoresTheLocaleCurrencyOnlyWhenSettingsWereNeverSaved) {
    struct Case {
        const char* name;
        std::optional<QString> storedCode; // none: no currency row at all
        bool hasCurrencyRow;
        BillingSettings expected;
    };
    const QList<Case> cases{
        {"fresh store", std::nullopt, false, BillingSettings{currency("EUR"), std::nullopt}},
        {"saved currency", QStringLiteral("JPY"), true,
         BillingSettings{currency("JPY"), RoundingPolicy::exact}},
        {"saved without a currency", std::nullopt, true,
         BillingSettings{std::nullopt, RoundingPolicy::exact}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied directly so that each case starts from the state it describes.
        raw.execute(QStringLiteral("DELETE FROM BillingSettingsEntity"));
        raw.execute(QStringLiteral("DELETE FROM BillingRoundingEntity"));
        if (c.hasCurrencyRow) {
            save(BillingSettings{c.storedCode ? BillingCurrency::fromText(*c.storedCode)
                                              : std::nullopt,
                                 RoundingPolicy::exact});
        }
        EXPECT_EQ(seed(kGermany), c.expected);
        EXPECT_EQ(settings(), c.expected);
        // Whether or not the seed wrote, exactly one currency row exists afterwards, so the seed
        // never adds a second one.
        EXPECT_EQ(raw.count(kCurrencyTable), 1);
    }
}

TEST_F(BillingStore, SeedWithoutAKnownLocaleCurrencyStoresNoCodeAndIsNotRepeated) {
    // QLocale::c() yields no known currency, so the seed writes a currency row without a code.
    // That row counts as saved, and the later German seed changes nothing.
    EXPECT_EQ(seed(QLocale::c()), BillingSettings{});
    EXPECT_EQ(raw.count(kCurrencyTable), 1);
    EXPECT_FALSE(storedValue(kCurrencyTable, QStringLiteral("currencyCode")).isValid());
    EXPECT_EQ(seed(kGermany), BillingSettings{});
    EXPECT_EQ(settings(), BillingSettings{});
}

// A rounding row with no currency row still counts as never saved. The seed writes EUR and clears
// the rounding, which reads back as none.
TEST_F(BillingStore, SeedClearsADefaultRoundingLeftWithoutACurrencyRow) {
    insertSingleton(kRoundingTable, "billing-rounding", QStringLiteral("roundingRaw"),
                    QStringLiteral("exact"));
    EXPECT_EQ(seed(kGermany), (BillingSettings{currency("EUR"), std::nullopt}));
    EXPECT_EQ(settings(), (BillingSettings{currency("EUR"), std::nullopt}));
}

TEST_F(BillingStore, CurrencySavedWhileTheSeedRunsIsKept) {
    // Both start before either finishes: the seed's look-up and its save must not let the
    // user's save slip in between and then overwrite it.
    auto seeding = store->seedBillingCurrency(kGermany);
    auto saving = store->saveBillingSettings(BillingSettings{currency("USD"), std::nullopt});
    // The seed started first and reports the EUR it stored. The save then replaces it, so USD is
    // what reads back.
    EXPECT_EQ(awaitTask(std::move(seeding)), (BillingSettings{currency("EUR"), std::nullopt}));
    awaitTask(std::move(saving));
    EXPECT_EQ(settings(), (BillingSettings{currency("USD"), std::nullopt}));
}
