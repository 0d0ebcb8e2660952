/*
 * Tests the billing_tables readers and writers against raw rows in an in-memory store. The fixture
 * inserts client, project and settings rows directly through RawRows, bypassing the writers, so
 * tests can plant text the writers would never produce. One test checks that each malformed value
 * throws a PersistenceError naming its field. Another checks that padding, letter case and absent
 * columns are tolerated. The last round-trips rates under a German default locale to show the
 * stored text stays plain decimal.
 */
#include "support/RawRows.h"

#include "domain/TextFormats.h"
#include "store/BillingRecords.h"
#include "store/BillingTables.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

const QString kClientTable = QStringLiteral("ClientBillingEntity");
const QString kProjectTable = QStringLiteral("ProjectBillingEntity");
const QString kCurrencyTable = QStringLiteral("BillingSettingsEntity");

// Dereferences unchecked, so it is used only with texts the tests know to be valid decimals.
Decimal decimal(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

// nullptr becomes a null QVariant, which the tests use for an absent column value.
QVariant optionalText(const char* text) {
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

class BillingRecords : public ::testing::Test {
protected:
    // gtest builds a fresh fixture per test, so each test starts with its own empty in-memory
    // store.
    std::shared_ptr<StoreContainer> container = StoreContainer::openInMemory();
    RawRows raw{*container};

    void insertClientRow(const QUuid& clientID, const char* rate, const char* rounding) {
        raw.insert(kClientTable, {{QStringLiteral("clientID"), uuidText(clientID)},
                                  {QStringLiteral("hourlyRate"), optionalText(rate)},
                                  {QStringLiteral("roundingRaw"), optionalText(rounding)}});
    }
    void insertProjectRow(const QUuid& projectID, const char* rate, const char* rounding) {
        raw.insert(kProjectTable, {{QStringLiteral("projectID"), uuidText(projectID)},
                                   {QStringLiteral("hourlyRate"), optionalText(rate)},
                                   {QStringLiteral("roundingRaw"), optionalText(rounding)}});
    }
    void insertCurrencyRow(const char* code) {
        // Only the currency column is set, on the row keyed "billing-settings".
        raw.insert(kCurrencyTable, {{QStringLiteral("key"), QStringLiteral("billing-settings")},
                                    {QStringLiteral("currencyCode"), optionalText(code)}});
    }
};

} // namespace

TEST_F(BillingRecords, UnreadableValuesReportTheirField) {
    // store plants the bad row, read runs one reader on the raw connection, and field is the field
    // name the error must carry.
    struct Case {
        const char* name;
        std::function<void()> store;
        std::function<void(SQLite::Database&)> read;
        const char* field;
    };
    const QUuid id = QUuid::createUuid();
    auto readClients = [](SQLite::Database& c) { billing_tables::readClientBilling(c); };
    auto readProjects = [](SQLite::Database& c) { billing_tables::readProjectBilling(c); };
    auto readSettings = [](SQLite::Database& c) { billing_tables::readSettings(c); };
    // Rates with a comma fail in either role, decimal or grouping. Rounding is matched exactly:
    // "Exact" and "exact " fail although "exact" is valid. The last project case holds two bad
    // values, and the expected field shows the rate is checked first.
    const QList<Case> cases{
        {"empty rate", [&] { insertClientRow(id, "", nullptr); }, readClients,
         "clientBilling.hourlyRate"},
        {"rate NaN", [&] { insertClientRow(id, "NaN", "exact"); }, readClients,
         "clientBilling.hourlyRate"},
        {"rate with a decimal comma", [&] { insertClientRow(id, "87,5", nullptr); }, readClients,
         "clientBilling.hourlyRate"},
        {"rate with grouping", [&] { insertClientRow(id, "1,000", nullptr); }, readClients,
         "clientBilling.hourlyRate"},
        {"rounding in another case", [&] { insertClientRow(id, "10", "Exact"); }, readClients,
         "clientBilling.rounding"},
        {"rounding with a trailing space", [&] { insertClientRow(id, "10", "exact "); },
         readClients, "clientBilling.rounding"},
        {"client identifier is no identifier",
         [&] {
             raw.insert(kClientTable, {{QStringLiteral("clientID"), QStringLiteral("acme")},
                                       {QStringLiteral("hourlyRate"), QStringLiteral("10")}});
         },
         readClients, "clientBilling.clientID"},
        {"project rounding unknown", [&] { insertProjectRow(id, "95", "hourly"); }, readProjects,
         "projectBilling.rounding"},
        {"project rate is read before rounding", [&] { insertProjectRow(id, "ninety", "hourly"); },
         readProjects, "projectBilling.hourlyRate"},
        {"currency of two letters", [&] { insertCurrencyRow("EU"); }, readSettings,
         "billingSettings.currency"},
        {"currency with a digit", [&] { insertCurrencyRow("EU1"); }, readSettings,
         "billingSettings.currency"},
        {"empty currency", [&] { insertCurrencyRow(""); }, readSettings,
         "billingSettings.currency"},
    };
    // All three tables are emptied before each case, so the reader meets only the row just
    // planted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& table : {kClientTable, kProjectTable, kCurrencyTable})
            raw.execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
        c.store();
        try {
            c.read(raw.connection());
            // Reached only when the reader accepted the malformed row.
            ADD_FAILURE() << "the row was read";
        } catch (const PersistenceError& error) {
            EXPECT_EQ(error.field(), QString::fromLatin1(c.field));
            // A billing row has no identifier of its own to report.
            EXPECT_FALSE(error.id().isNull());
            EXPECT_NE(error.id(), id);
            // The message embeds the field, e.g. "clientBilling.rounding" gives "...(field:
            // clientBilling.rounding).".
            EXPECT_EQ(error.message(), QStringLiteral("A stored activity record could not be read "
                                                      "(field: %1).")
                                           .arg(QString::fromLatin1(c.field)));
        }
    }
}

TEST_F(BillingRecords, LenientlyStoredValuesReadAsTheirValue) {
    const QUuid padded = QUuid::createUuid();
    const QUuid empty = QUuid::createUuid();
    const QUuid roundingOnly = QUuid::createUuid();
    // Surrounding whitespace is tolerated in a rate, unlike in a rounding value, so " 87.5\n"
    // reads as 87.5.
    insertClientRow(padded, " 87.5\n", nullptr);
    insertClientRow(empty, nullptr, nullptr);
    insertClientRow(roundingOnly, nullptr, "up-to-next-15m");
    const auto clients = billing_tables::readClientBilling(raw.connection());
    // The row with both values null still yields an entry, which equals the default-constructed
    // defaults.
    EXPECT_EQ(clients.size(), 3);
    EXPECT_EQ(clients.value(padded), (ClientBillingDefaults{decimal("87.5"), std::nullopt}));
    EXPECT_EQ(clients.value(empty), ClientBillingDefaults{});
    EXPECT_EQ(clients.value(roundingOnly),
              (ClientBillingDefaults{std::nullopt, RoundingPolicy::upToNextFifteenMinutes}));

    struct Case {
        const char* stored;
        std::optional<QString> code;
    };
    // " eur" is trimmed and upper-cased to "EUR", and the unlisted "XYZ" is accepted as it is,
    // while a null column gives no currency.
    for (const auto& c : {Case{" eur", QStringLiteral("EUR")}, Case{"XYZ", QStringLiteral("XYZ")},
                          Case{nullptr, std::nullopt}}) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        raw.execute(QStringLiteral("DELETE FROM BillingSettingsEntity"));
        insertCurrencyRow(c.stored);
        const auto settings = billing_tables::readSettings(raw.connection());
        EXPECT_EQ(settings.currency ? std::optional<QString>(settings.currency->code())
                                    : std::nullopt,
                  c.code);
    }
}

TEST_F(BillingRecords, RatesAreStoredAsPlainDecimalTextInAnyLocale) {
    // A locale with a decimal comma and "." grouping must not leak into stored text.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* rate;
        const char* stored;
    };
    // Trailing zeros are dropped ("87.50" is stored as "87.5"), and thirty decimal places come
    // back exactly as written, without an exponent.
    for (const auto& c :
         {Case{"87.50", "87.5"}, Case{"100", "100"}, Case{"1.5", "1.5"},
          Case{"1250000.125", "1250000.125"}, Case{"-0.001", "-0.001"},
          Case{"0.000000000000000000000000000001", "0.000000000000000000000000000001"}}) {
        SCOPED_TRACE(c.rate);
        raw.execute(QStringLiteral("DELETE FROM ClientBillingEntity"));
        const QUuid clientID = QUuid::createUuid();
        const ClientBillingDefaults defaults{decimal(c.rate), RoundingPolicy::nearestSixMinutes};
        billing_tables::writeClientBilling(raw.connection(), clientID, defaults);
        // The table was emptied for this case, so row 0 is the only row.
        const auto row = raw.rows(kClientTable).value(0);
        EXPECT_EQ(row.value(QStringLiteral("clientID")).toString(), uuidText(clientID));
        EXPECT_EQ(row.value(QStringLiteral("hourlyRate")).toString(),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(row.value(QStringLiteral("roundingRaw")).toString(),
                  QStringLiteral("nearest-6m"));
        EXPECT_EQ(billing_tables::readClientBilling(raw.connection()).value(clientID), defaults);
    }
    // Sets US English as the default afterwards, so later code does not run under the German
    // locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
