/*
 * Tests pin the text that ExportDocumentFormatter and the free functions currencyText and
 * exportPeriodText produce for export documents. Each date is rendered in the zone named for its
 * row, and an unknown or empty zone falls back to the system zone. Money is formatted from the
 * exact decimal digits. Period text has no locale parameter and reads the process default QLocale,
 * so those tests set the default and put it back.
 */
#include "export/document/ExportDocumentFormatter.h"

#include "export/document/CurrencyText.h"
#include "support/TestCalendars.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::instantAt;

// Shared locale for the formatters whose expectations are written with English month and day
// names.
const QLocale kEnUS(QLocale::English, QLocale::UnitedStates);

// Converting to std::string lets EXPECT_EQ print readable text when a comparison fails.
std::string text(const QString& value) {
    return value.toStdString();
}

// The parsed optional is dereferenced without a check, so every literal passed here must be valid
// plain decimal text.
Decimal dec(const char* plain) {
    return *Decimal::fromPlainText(QString::fromLatin1(plain));
}

// The day label leaves out the year and uses short day and month names, the compact date shortens
// the month, and the long date spells it out.
TEST(ExportFormatterTest, DatesInEnglish) {
    const ExportDocumentFormatter formatter{kEnUS};
    const Instant monday = instantAt("2026-03-02T15:00:00", "Europe/Berlin");
    const QString berlin = QStringLiteral("Europe/Berlin");
    EXPECT_EQ(text(formatter.exportDayLabel(monday, berlin)), "Mon 2 Mar");
    EXPECT_EQ(text(formatter.compactDateText(monday, berlin)), "2 Mar 2026");
    EXPECT_EQ(text(formatter.longDateText(monday, berlin)), "2 March 2026");
    const Instant september = instantAt("2026-09-27T08:00:00", "Europe/Berlin");
    EXPECT_EQ(text(formatter.exportDayLabel(september, berlin)), "Sun 27 Sep");
    EXPECT_EQ(text(formatter.compactDateText(september, berlin)), "27 Sep 2026");
    EXPECT_EQ(text(formatter.longDateText(september, berlin)), "27 September 2026");
}

TEST(ExportFormatterTest, DatesFollowTheRowsZoneAndFallBackToTheSystemZone) {
    // Tests run in Europe/Berlin; 00:30 in Tokyo is still the previous evening in Berlin.
    const ExportDocumentFormatter formatter{kEnUS};
    // 00:30 on 3 March in Tokyo (UTC+9) is 15:30 UTC on 2 March, which is 16:30 in Berlin (UTC+1
    // before summer time), so Tokyo and Berlin disagree on the day.
    const Instant justAfterMidnight = instantAt("2026-03-03T00:30:00", "Asia/Tokyo");
    EXPECT_EQ(text(formatter.exportDayLabel(justAfterMidnight, QStringLiteral("Asia/Tokyo"))),
              "Tue 3 Mar");
    EXPECT_EQ(text(formatter.compactDateText(justAfterMidnight, QStringLiteral("Asia/Tokyo"))),
              "3 Mar 2026");
    // A zone name that does not resolve, and an empty one below, both fall back to the system
    // zone, Berlin, which gives Monday 2 March.
    EXPECT_EQ(text(formatter.exportDayLabel(justAfterMidnight, QStringLiteral("Not/AZone"))),
              "Mon 2 Mar");
    EXPECT_EQ(text(formatter.longDateText(justAfterMidnight, QString())), "2 March 2026");
}

TEST(ExportFormatterTest, CompactDateCutsTheFullMonthNameWhereTheLocaleAbbreviatesOtherwise) {
    // French abbreviates July as "juil." but the compact date keeps three characters.
    const ExportDocumentFormatter formatter{QLocale(QLocale::French, QLocale::France)};
    const Instant july = instantAt("2026-07-05T12:00:00", "Europe/Paris");
    const QString paris = QStringLiteral("Europe/Paris");
    // "jui" is the first three characters of "juillet", not the locale's own "juil.", while the
    // day label keeps the locale's abbreviations.
    EXPECT_EQ(text(formatter.compactDateText(july, paris)), "5 jui 2026");
    EXPECT_EQ(text(formatter.exportDayLabel(july, paris)), "dim. 5 juil.");
    EXPECT_EQ(text(formatter.longDateText(july, paris)), "5 juillet 2026");
}

TEST(ExportFormatterTest, MoneyUsesTheCurrencyFormatFromTheExactDigits) {
    struct Case {
        const char* amount;
        std::optional<QString> code;
        QLocale locale;
        const char* expected;
    };
    // With a code, the currency sets the decimals (EUR and USD two, JPY none), so the long 33.33…4
    // rounds to €33.33. Without a code, a plain locale number drops trailing zeros, so German
    // "87.50" becomes "87.5".
    const Case cases[] = {
        {"330", QStringLiteral("EUR"), kEnUS, "€330.00"},
        {"87.5", QStringLiteral("EUR"), kEnUS, "€87.50"},
        {"1234.5", QStringLiteral("USD"), kEnUS, "$1,234.50"},
        {"0", QStringLiteral("USD"), kEnUS, "$0.00"},
        {"1234", QStringLiteral("JPY"), kEnUS, "¥1,234"},
        {"33.333333333333333333333333333333333334", QStringLiteral("EUR"), kEnUS, "€33.33"},
        // Beyond what a double holds: every digit survives.
        {"12345678901234567890.5", QStringLiteral("USD"), kEnUS, "$12,345,678,901,234,567,890.50"},
        {"1234.5", QStringLiteral("EUR"), QLocale(QLocale::German, QLocale::Germany),
         "1.234,50\u00A0€"},
        {"150", std::nullopt, kEnUS, "150"},
        {"87.50", std::nullopt, QLocale(QLocale::German, QLocale::Germany), "87.5"},
        {"0", std::nullopt, kEnUS, "0"},
    };
    for (const Case& c : cases) {
        // A new formatter is built for each case because the locale changes per row, and streaming
        // the amount names the failing case.
        const ExportDocumentFormatter formatter{c.locale};
        EXPECT_EQ(text(formatter.moneyText(dec(c.amount), c.code)), c.expected) << c.amount;
        // Only cases with a code also check that moneyText agrees with the free currencyText
        // function.
        if (c.code) {
            EXPECT_EQ(currencyText(dec(c.amount), *c.code, c.locale),
                      formatter.moneyText(dec(c.amount), c.code));
        }
    }
}

// Builds the local day of an ISO date in the named zone's calendar.
LocalDay dayOf(const char* date, const char* zone) {
    return test::calendarIn(zone).dayOfDate(
        QDate::fromString(QString::fromLatin1(date), Qt::ISODate));
}

// A range within one month collapses to "2–6 March 2026" with an en dash. Any difference in month
// or year writes both full dates.
TEST(ExportFormatterTest, PeriodTextWritesTheMonthAndYearOnceWhenTheyAgree) {
    struct Case {
        const char* first;
        const char* last;
        const char* expected;
    };
    const Case cases[] = {
        {"2026-03-02", "2026-03-02", "2 March 2026"},
        {"2026-03-02", "2026-03-06", "2\u20136 March 2026"},
        {"2026-02-28", "2026-03-06", "28 February 2026 \u2013 6 March 2026"},
        {"2025-12-29", "2026-01-02", "29 December 2025 \u2013 2 January 2026"},
        {"2025-03-02", "2026-03-02", "2 March 2025 \u2013 2 March 2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            text(exportPeriodText(dayOf(c.first, "Europe/Berlin"), dayOf(c.last, "Europe/Berlin"))),
            c.expected);
    }
}

// In Tokyo, 1 March starts at 16:00 on 28 February in Berlin, so reading the start instant in
// Berlin would give 28 February.
TEST(ExportFormatterTest, PeriodTextTakesDaysAndMonthsInTheFirstDaysZone) {
    // The first of March in Tokyo starts on the last evening of February in Berlin.
    EXPECT_EQ(text(exportPeriodText(dayOf("2026-03-01", "Asia/Tokyo"),
                                    dayOf("2026-03-01", "Asia/Tokyo"))),
              "1 March 2026");
    // The day keeps Berlin's start instant but names an unresolvable zone, so the result shows the
    // fallback to the system zone.
    const LocalDay unknown{dayOf("2026-03-01", "Europe/Berlin").start, QStringLiteral("Not/AZone")};
    EXPECT_EQ(text(exportPeriodText(unknown, unknown)), "1 March 2026");
}

TEST(ExportFormatterTest, PeriodTextFollowsTheCurrentLocale) {
    // The default is restored before the assertion, so it never stays German for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = exportPeriodText(dayOf("2026-03-02", "Europe/Berlin"),
                                            dayOf("2026-03-06", "Europe/Berlin"));
    QLocale::setDefault(saved);
    EXPECT_EQ(text(german), "2\u20136 März 2026");
}

TEST(ExportFormatterTest, LocaleTextsKeepTheLocalesScript) {
    const QLocale saved;
    const LocalDay day = dayOf("2026-03-02", "Europe/Berlin");
    // The Serbian Latin and Cyrillic locales differ only in script and must give different month
    // spellings, while the C locale gives English names.
    QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
    const QString latin = exportPeriodText(day, day);
    QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia));
    const QString cyrillic = exportPeriodText(day, day);
    QLocale::setDefault(QLocale::c());
    const QString posix = exportPeriodText(day, day);
    QLocale::setDefault(saved);
    EXPECT_EQ(text(latin), "2 mart 2026.");
    EXPECT_EQ(text(cyrillic), "2 март 2026.");
    EXPECT_EQ(text(posix), "2 March 2026");
}

} // namespace
} // namespace marrowby
