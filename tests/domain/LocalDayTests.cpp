/*
 * Checks the text forms the domain stores and compares, and how local days are formed and ordered.
 * Doubles are written as their shortest round-trip digits with a fractional part, and identifiers
 * as upper-case text. A local day's key joins its zone name with that text form of its start. The
 * byte and text identifier readers are checked against Qt's own reader over many malformed inputs,
 * and identifier order against text order. Calendar tests cover days of 23 and 25 hours and
 * instants at the edge of a day.
 */
#include "domain/LocalDay.h"
#include "domain/TextFormats.h"
#include "support/TestCalendars.h"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

using namespace marrowby;
using marrowby::test::calendarIn;
using marrowby::test::instantAt;

TEST(DoubleText, WritesShortestRoundTripDigitsWithAFractionalPart) {
    // Whole values get .0 instead of being written as integers, and 1e16 is spelled out in full
    // rather than in exponent form.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"}, {86400.0, "86400.0"},          {-86400.0, "-86400.0"}, {1.5, "1.5"},
        {0.1, "0.1"}, {1e16, "10000000000000000.0"}, {123.456, "123.456"},   {-0.25, "-0.25"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(doubleText(value), QString::fromLatin1(text)) << value;
}

TEST(UuidText, IsUpperCaseWithoutBracesAndReadsBack) {
    const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(uuidText(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(uuidFromText(uuidText(id)), id);
    EXPECT_FALSE(uuidFromText(QStringLiteral("not a uuid")).has_value());
}

// Stored identifiers are read from their UTF-8 bytes: every text, well formed or not, reads as
// its decoded text does.
TEST(UuidText, BytesReadAsTheirText) {
    // Covers mixed case, braces, truncation, trailing text, an embedded NUL kept by explicit
    // lengths, a byte-order mark, multi-byte characters, a lone 0xFF byte and the empty string.
    // Each must read the same from bytes as from its decoded text, whatever that reading is.
    const std::string texts[] = {
        "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "0f8fad5b-d9cb-469f-a165-70867728950e",
        "{0F8FAD5B-D9CB-469F-A165-70867728950E}",
        "{0F8FAD5B-D9CB-469F-A165-70867728950E",
        "0F8FAD5B-D9CB-469F-A165-70867728950E trailing",
        "0F8FAD5B-D9CB-469F-A165-70867728950",
        "{0F8FAD5B-D9CB-469F-A165-70867728950",
        "0F8FAD5BxD9CB-469F-A165-70867728950E",
        "00000000-0000-0000-0000-000000000000",
        "{00000000-0000-0000-0000-000000000000}",
        "00000000-0000-0000-0000-000000000000 ",
        std::string("0F8FAD5B-D9CB-469F-A165-70867728950E\0x", 38),
        std::string("0F8FAD5B-D9CB-469F-A165-7086772\0950E", 36),
        "\xEF\xBB\xBF"
        "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "0F8FAD5B-D9CB-469F-A165-70867728950E\xC3\xA9",
        "0F8FAD5B-D9CB-469F-A165-7086772895\xC3\xA9",
        "0F8FAD5B-D9CB-469F-A165-70867728950\xFF",
        "",
        "not a uuid",
        "0f8FAD5b-D9cb-469F-a165-70867728950E",
        "0F8FAD5B-D9CB-469F-A165-70867728950G",
        "0F8FAD5B-D9CB-469F-A165+70867728950E",
        "0F8FAD5BD-9CB-469F-A165-70867728950E",
        "-F8FAD5B-D9CB-469F-A165-70867728950E",
        "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(uuidFromUtf8(text), uuidFromText(QString::fromUtf8(text.data(), text.size())))
            << text;
    }
    // The loop shows only that the two readers agree, which would hold even if both refused
    // everything. These three checks pin real outcomes, including that the unbraced nil form reads
    // as a value and the braced form does not.
    EXPECT_TRUE(uuidFromUtf8(texts[0]).has_value());
    EXPECT_TRUE(uuidFromUtf8(texts[8]).has_value());
    EXPECT_FALSE(uuidFromUtf8(texts[9]).has_value());
}

// Every byte value, and every UTF-16 unit of the first two planes' edges, in place of every
// character of a well-formed identifier reads as Qt's reader reads its text: the digits'
// values and the hyphens' places, in either case, from bytes and from text alike.
TEST(UuidText, EveryUnitInEveryPlaceReadsAsQtReadsIt) {
    // The base mixes upper and lower case, so case handling is tested in every text.
    const QString base = QStringLiteral("0F8FAD5B-D9CB-469F-a165-70867728950e");
    // QUuid::fromString returns a null id on failure, so a null result counts as failure unless
    // the text is the plain spelling of the null id.
    const auto qtReading = [](const QString& text) -> std::optional<QUuid> {
        const QUuid id = QUuid::fromString(text);
        if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
            return std::nullopt;
        return id;
    };
    std::vector<char16_t> units;
    for (int unit = 0; unit < 0x180; ++unit)
        units.push_back(char16_t(unit));
    // Fullwidth digits and letters, a lone surrogate half, the last unit.
    for (int unit : {0xFF10, 0xFF21, 0xFF41, 0xD800, 0xFFFF})
        units.push_back(char16_t(unit));
    for (qsizetype place = 0; place < base.size(); ++place) {
        for (char16_t unit : units) {
            QString text = base;
            text[place] = QChar(unit);
            const std::optional<QUuid> expected = qtReading(text);
            ASSERT_EQ(uuidFromText(text), expected) << place << " " << int(unit);
            // Only ASCII units encode as the same single byte in Latin-1 and UTF-8, so only they
            // are also checked through the byte reader.
            if (unit < 0x80) {
                const QByteArray bytes = text.toLatin1();
                ASSERT_EQ(uuidFromUtf8(std::string_view(bytes.constData(), 36)), expected)
                    << place << " " << int(unit);
            }
        }
        // A byte from 0x80 up, on its own, is malformed UTF-8. The byte reader must agree with
        // Qt's reading of the decoded text.
        for (int byte = 0x80; byte < 0x100; ++byte) {
            std::string bytes = base.toStdString();
            bytes[std::size_t(place)] = char(byte);
            ASSERT_EQ(uuidFromUtf8(bytes), qtReading(QString::fromUtf8(bytes.data(), 36)))
                << place << " " << byte;
        }
    }
}

// Identifiers differing in each field, in letters against digits and in the last byte only:
// the comparison agrees with comparing their texts both ways round.
TEST(UuidText, OrderIsTheOrderOfTheText) {
    // Listed in ascending order. Some pairs differ in one field, some as letter against digit, and
    // some only in the last byte.
    const char* texts[] = {
        "00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000001",
        "00000000-0000-0000-0000-0000000000a0", "00000000-0000-0000-0001-000000000000",
        "00000000-0000-0000-ff00-000000000000", "00000000-0000-000a-0000-000000000000",
        "00000000-0009-0000-0000-000000000000", "00000000-a000-0000-0000-000000000000",
        "0000000f-0000-0000-0000-000000000000", "90000000-0000-0000-0000-000000000000",
        "a0000000-0000-0000-0000-000000000000", "ffffffff-ffff-ffff-ffff-fffffffffffe",
        "ffffffff-ffff-ffff-ffff-ffffffffffff",
    };
    // Every ordered pair is checked, including each text against itself, so both directions and
    // equality are covered.
    for (const char* a : texts) {
        for (const char* b : texts) {
            const QUuid idA = QUuid::fromString(QLatin1StringView(a));
            const QUuid idB = QUuid::fromString(QLatin1StringView(b));
            EXPECT_EQ(uuidTextLess(idA, idB), uuidText(idA) < uuidText(idB)) << a << " " << b;
        }
    }
}

TEST(LocalDay, KeyIsZoneHashAndShortestStart) {
    // The key is the zone, a hash sign, then the start in doubleText form: 86400 becomes 86400.0
    // and 1.5 stays 1.5.
    EXPECT_EQ((LocalDay{Instant(86400), QStringLiteral("Europe/Berlin")}.id()),
              QStringLiteral("Europe/Berlin#86400.0"));
    EXPECT_EQ((LocalDay{Instant(0), QStringLiteral("UTC")}.id()), QStringLiteral("UTC#0.0"));
    EXPECT_EQ((LocalDay{Instant(-86400), QStringLiteral("UTC")}.id()),
              QStringLiteral("UTC#-86400.0"));
    EXPECT_EQ((LocalDay{Instant(1.5), QStringLiteral("UTC")}.id()), QStringLiteral("UTC#1.5"));
}

TEST(LocalDay, EqualStartsInDifferentZonesAreUnequalAndUnordered) {
    const LocalDay berlin{Instant(1000), QStringLiteral("Europe/Berlin")};
    const LocalDay paris{Instant(1000), QStringLiteral("Europe/Paris")};
    // The zone counts toward equality and the key, but ordering uses the start alone. Neither day
    // here is less than the other, so <= and >= both hold. A day starting at 1 comes before one
    // starting at 1000, whatever the zone.
    EXPECT_NE(berlin, paris);
    EXPECT_NE(berlin.id(), paris.id());
    EXPECT_FALSE(berlin < paris);
    EXPECT_FALSE(paris < berlin);
    EXPECT_TRUE(berlin <= paris);
    EXPECT_TRUE(berlin >= paris);
    EXPECT_TRUE((LocalDay{Instant(1), QStringLiteral("Z")}) < berlin);
}

TEST(CalendarContext, FormsDaysAcrossDaylightSavingChanges) {
    const auto calendar = calendarIn("America/New_York");
    // 2026-03-08 is the day daylight saving time begins in New York: 23 hours long.
    const LocalDay spring = calendar.day(instantAt("2026-03-08T12:00:00", "America/New_York"));
    EXPECT_EQ(spring.start, instantAt("2026-03-08T00:00:00", "America/New_York"));
    EXPECT_EQ(spring.timeZoneIdentifier, QStringLiteral("America/New_York"));
    // The day's length is the next day's start minus its own: 23 hours on the day clocks go
    // forward.
    EXPECT_EQ(calendar.nextDay(spring).start - spring.start, 23 * 3600.0);
    // 2026-11-01 is the day it ends: 25 hours long.
    const LocalDay autumn = calendar.day(instantAt("2026-11-01T12:00:00", "America/New_York"));
    // On the day clocks go back, endOfDay is 25 hours after the start, and stepping forward then
    // back returns the same day.
    EXPECT_EQ(calendar.endOfDay(autumn) - autumn.start, 25 * 3600.0);
    EXPECT_EQ(calendar.previousDay(calendar.nextDay(autumn)), autumn);
}

TEST(CalendarContext, DayStartsAreWholeSecondsAndKeysEndInPointZero) {
    const auto calendar = calendarIn("Europe/Berlin");
    // Berlin is one hour ahead of UTC at this instant, so the instant falls at 02:00:00.25 local
    // time. Its day began at local midnight, 86400 − 3600 = 82800 UTC, and the quarter second does
    // not carry into the start.
    const LocalDay day = calendar.day(Instant(86400 + 3600 + 0.25));
    EXPECT_EQ(day.start, Instant(86400 - 3600));
    EXPECT_EQ(day.id(), QStringLiteral("Europe/Berlin#82800.0"));
    // An instant just before midnight still belongs to the earlier day.
    EXPECT_EQ(calendar.day(calendar.endOfDay(day) - 0.0004), day);
}

TEST(LocalDay, EarliestDayIsTheFirstOfTheEarliestStarts) {
    const LocalDay berlin{Instant(100), QStringLiteral("Europe/Berlin")};
    const LocalDay paris{Instant(100), QStringLiteral("Europe/Paris")};
    const LocalDay later{Instant(200), QStringLiteral("Europe/Berlin")};
    // An empty list gives no day. Among equal starts, the one listed first wins, whatever its
    // zone.
    EXPECT_EQ(earliestLocalDay({}), std::nullopt);
    EXPECT_EQ(earliestLocalDay({later, paris, berlin}), paris);
    EXPECT_EQ(earliestLocalDay({later, berlin, paris}), berlin);
}
