/*
 * Checks the duration and time-range texts: how seconds are rounded and split into hours, minutes
 * and seconds, how negative, NaN and infinite inputs are held at their limits, how minute counts
 * are clamped and grouped, and how each function formats with the locale or calendar it is given.
 * Most tests are tables of seconds against expected English text, and each failure prints the
 * input that broke. One test calls the formatter from two threads at once across three locales, so
 * any text kept between calls must stay separate per locale.
 */
#include "domain/DurationText.h"

#include "support/TestCalendars.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace marrowby;

namespace {

// Every expected text in the tables is written for US English, so thousands are grouped with
// commas.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// One table row: the input in seconds and the exact text it must produce.
struct SecondsCase {
    double seconds;
    const char* expected;
};

} // namespace

TEST(FormattedDuration, ShowsSecondsUnderAMinuteElseHoursAndMinutes) {
    // Rounding goes to the nearest unit: 59.4 shows 59s, 89 seconds is 1.48 minutes and shows 1m,
    // and 90 is 1.5 and shows 2m. Zero parts are left out, so 3629 seconds, which is 60.48
    // minutes, rounds to 60 and shows 1h alone. Hours never roll into days: 259260 seconds is 72h
    // 1m.
    const SecondsCase cases[] = {
        {0, "0s"},
        {-5, "0s"},
        {std::nan(""), "0s"},
        {45, "45s"},
        {59.4, "59s"},
        {60, "1m"},
        {89, "1m"},
        {90, "2m"},
        {3'900, "1h 5m"},
        {7'200, "2h"},
        {36'000, "10h"},
        {3'629, "1h"},
        {86'400 * 3 + 60, "72h 1m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formattedDuration(c.seconds, kEnglish), QString::fromUtf8(c.expected))
            << c.seconds;
}

TEST(FormattedDuration, StaysWholeOnHugeDurations) {
    // Infinity must still give a whole, positive hour count, and 1e300 must give the same text, so
    // both are held at one largest value.
    const QString infinite = formattedDuration(std::numeric_limits<double>::infinity(), kEnglish);
    EXPECT_TRUE(infinite.endsWith(QLatin1String("h"))) << infinite.toStdString();
    EXPECT_FALSE(infinite.startsWith(QLatin1Char('-'))) << infinite.toStdString();
    EXPECT_EQ(formattedDuration(1e300, kEnglish), infinite);
}

TEST(FormattedMinutes, ShowsMinutesOnly) {
    EXPECT_EQ(formattedMinutes(90, kEnglish), QStringLiteral("90m"));
    EXPECT_EQ(formattedMinutes(0, kEnglish), QStringLiteral("0m"));
    EXPECT_EQ(formattedMinutes(1'500, kEnglish), QStringLiteral("1,500m"));
}

TEST(FormattedMinutes, ClampsCountsWhoseSecondsOverflow) {
    // This is the largest count whose seconds fit in qint64: 9223372036854775807 / 60 =
    // 153722867280912930. Every larger count gives the same text, and the minimum is held at its
    // negative.
    const qint64 most = std::numeric_limits<qint64>::max() / 60;
    const QString largest = formattedMinutes(most, kEnglish);
    EXPECT_EQ(largest, QStringLiteral("153,722,867,280,912,930m"));
    EXPECT_EQ(formattedMinutes(most + 1, kEnglish), largest);
    EXPECT_EQ(formattedMinutes(std::numeric_limits<qint64>::max(), kEnglish), largest);
    EXPECT_EQ(formattedMinutes(std::numeric_limits<qint64>::min(), kEnglish),
              QStringLiteral("-153,722,867,280,912,930m"));
}

TEST(FormattedTotalDuration, ShowsWholeMinutesWithAMarkForLessThanOne) {
    // Anything above zero but under a whole minute shows <1m instead of rounding, so 59.6 seconds
    // is still <1m. From 60 on, minutes round as before, and 4500 seconds is 75 minutes, shown as
    // 1h 15m.
    const SecondsCase cases[] = {
        {0, "0m"},     {-5, "0m"}, {std::nan(""), "0m"}, {0.4, "<1m"},
        {59.6, "<1m"}, {60, "1m"}, {90, "2m"},           {4'500, "1h 15m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formattedTotalDuration(c.seconds, kEnglish), QString::fromUtf8(c.expected))
            << c.seconds;
}

TEST(FormattedDurationWithSeconds, ShowsTwoAdjacentUnitsFromTheLargest) {
    // Only the two largest adjacent units are kept, after rounding to whole seconds. 125.6 rounds
    // to 126 and shows 2m 6s. 3599.6 rounds to 3600 and shows 1h. 3725 shows 1h 2m and drops its 5
    // seconds. 3605 shows 1h, because its minutes are zero and seconds never appear beside hours.
    const SecondsCase cases[] = {
        {-1, "0s"},      {std::nan(""), "0s"}, {0.4, "0s"},      {45, "45s"},
        {60, "1m"},      {125, "2m 5s"},       {125.6, "2m 6s"}, {3'599.4, "59m 59s"},
        {3'599.6, "1h"}, {3'725, "1h 2m"},     {3'605, "1h"},    {3'660, "1h 1m"},
        {36'000, "10h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formattedDurationWithSeconds(c.seconds, kEnglish), QString::fromUtf8(c.expected))
            << c.seconds;
}

TEST(DurationTexts, FollowTheCallersLocale) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // The German text must differ from the English one but keep the digits 1 and 5; its exact form
    // is not pinned.
    const QString text = formattedDuration(3'900, german);
    EXPECT_NE(text, formattedDuration(3'900, kEnglish));
    EXPECT_TRUE(text.startsWith(QLatin1Char('1')) && text.contains(QLatin1Char('5')))
        << text.toStdString();
    // German groups thousands with a full stop.
    EXPECT_TRUE(formattedMinutes(1'500, german).startsWith(QStringLiteral("1.500")))
        << formattedMinutes(1'500, german).toStdString();

    // Locales asked in turn, on this thread and on another at the same time, each keep their
    // own text: a remembered text never answers for another locale.
    const QLocale french(QLocale::French, QLocale::France);
    const QList<QPair<QLocale, QString>> expected = {
        {kEnglish, QStringLiteral("1,500m")},
        {german, formattedMinutes(1'500, german)},
        {french, formattedMinutes(1'500, french)},
    };
    // German and French must differ, or a text kept for the wrong one of them could pass
    // unnoticed.
    EXPECT_NE(expected[1].second, expected[2].second);
    const auto askInTurn = [&expected] {
        QStringList wrong;
        for (int round = 0; round < 50; ++round)
            for (const auto& [locale, text] : expected)
                if (formattedMinutes(1'500, locale) != text)
                    wrong << locale.bcp47Name();
        return wrong;
    };
    QStringList wrongElsewhere;
    // Runs the same loop on a second thread while this thread runs it, so requests for different
    // locales overlap. wrongElsewhere is read only after join.
    std::thread elsewhere([&] { wrongElsewhere = askInTurn(); });
    const QStringList wrongHere = askInTurn();
    elsewhere.join();
    EXPECT_TRUE(wrongHere.isEmpty()) << wrongHere.join(u' ').toStdString();
    EXPECT_TRUE(wrongElsewhere.isEmpty()) << wrongElsewhere.join(u' ').toStdString();
}

TEST(TimeRangeText, JoinsShortTimesWithOneSpaceEachSideOfTheDash) {
    const auto calendar = test::calendarIn("Europe/Berlin");
    const Instant start = test::instantAt("2026-03-09T09:05:00", "Europe/Berlin");
    const Instant end = test::instantAt("2026-03-09T13:40:00", "Europe/Berlin");
    EXPECT_EQ(timeRangeText(start, end, calendar), QStringLiteral("9:05 AM \u2013 1:40 PM"));
    // The production form reads the current locale and the system zone the tests pin.
    EXPECT_EQ(timeRangeText(start, end), QStringLiteral("9:05 AM \u2013 1:40 PM"));

    const CalendarContext tokyo(QTimeZone("Asia/Tokyo"),
                                QLocale(QLocale::German, QLocale::Germany));
    // The same instants in another zone and locale: 09:05 in Berlin, at UTC+1 then, is 08:05 UTC
    // and 17:05 in Tokyo at UTC+9. German uses a 24-hour clock with no AM or PM.
    EXPECT_EQ(timeRangeText(start, end, tokyo), QStringLiteral("17:05 \u2013 21:40"));
}
