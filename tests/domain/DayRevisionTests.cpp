/*
 * Checks ReviewedDayRevision, which writes a day's reviewed intervals as canonical text, one line
 * per interval, and fingerprints that text with SHA-256. Two example intervals pin the exact text
 * and digest: one observed, with an assignment and two source slices, and one manual, with nothing
 * assigned. Further tests show that input order does not matter, that each decided detail changes
 * the digest, and how descriptions, negative times and every hex digit are written. Each Instant
 * is written as the hex bit pattern of its Unix-seconds double.
 */
#include "domain/DayRevision.h"

#include <QCryptographicHash>
#include <bit>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

QUuid uuid(const char* text) {
    return QUuid::fromString(QLatin1StringView(text));
}

// 2024-01-02 at the given UTC hour and minute.
Instant jan2(int hour, int minute) {
    // For example, jan2(10, 30) adds 37800 seconds to the day's midnight.
    return Instant::fromUnixSeconds(1704153600.0 + hour * 3600.0 + minute * 60.0);
}

ReviewedInterval firstExampleInterval() {
    return ReviewedInterval{
        uuid("00000000-0000-0000-0000-000000000001"),
        jan2(9, 0),
        jan2(10, 30),
        ReviewedItemOrigin::observedReviewed,
        AttributionAssignment{uuid("00000000-0000-0000-0000-0000000000AA"),
                              uuid("00000000-0000-0000-0000-0000000000BB"), true},
        QString::fromUtf8("Café review"),
        {{uuid("00000000-0000-0000-0000-00000000000C"), jan2(9, 0), jan2(10, 0)},
         {uuid("00000000-0000-0000-0000-00000000000D"), jan2(10, 0), jan2(10, 30)}}};
}

ReviewedInterval secondExampleInterval() {
    return ReviewedInterval{uuid("00000000-0000-0000-0000-000000000002"),
                            jan2(10, 30),
                            jan2(11, 0),
                            ReviewedItemOrigin::manual,
                            std::nullopt,
                            std::nullopt,
                            {}};
}

} // namespace

TEST(DayRevision, ReproducesTheReferenceLinesAndDigest) {
    // The second interval comes first here, yet the text starts with the 9:00 interval, so lines
    // follow the intervals' bounds, not the input order. Identifiers are written in lower case,
    // and absent values as none. The description carries its UTF-8 byte count: 12 for Café review,
    // where é takes two bytes.
    const QList<ReviewedInterval> intervals = {secondExampleInterval(), firstExampleInterval()};
    EXPECT_EQ(
        ReviewedDayRevision::canonicalText(intervals),
        QString::fromUtf8(
            "id=00000000-0000-0000-0000-000000000001|start=41d964f424000000|end=41d964f96a000000|"
            "origin=observed-reviewed|client=00000000-0000-0000-0000-0000000000aa|project=00000000-"
            "0000-0000-0000-0000000000bb|billable=1|description=12:Café review|slices=00000000-"
            "0000-0000-0000-00000000000c@41d964f424000000-41d964f7a8000000,00000000-0000-0000-"
            "0000-00000000000d@41d964f7a8000000-41d964f96a000000\n"
            "id=00000000-0000-0000-0000-000000000002|start=41d964f96a000000|end=41d964fb2c000000|"
            "origin=manual|client=none|project=none|billable=none|description=0:|slices="));
    // The digest covers the whole text, so any change to the format above changes it.
    EXPECT_EQ(ReviewedDayRevision::fingerprint(intervals).value,
              QStringLiteral("ef6c0e49b85134370d5b89f63c706cac4ac50b592f2c86aeab9db95485e61bbd"));
}

// With no intervals the text is empty, so the fingerprint equals the SHA-256 of an empty byte
// array. The literal in the second check pins the same value without calling QCryptographicHash.
TEST(DayRevision, EmptyDayIsTheDigestOfEmptyText) {
    EXPECT_EQ(ReviewedDayRevision::fingerprint({}).value,
              QString::fromLatin1(
                  QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(ReviewedDayRevision::fingerprint({}).value,
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(DayRevision, EqualBoundsAreOrderedByIdentifierText) {
    ReviewedInterval a = secondExampleInterval();
    // The copies share bounds and content and differ only by identifier, so only the identifier
    // text can decide their order.
    ReviewedInterval b = a;
    // Text order puts b first; QUuid's own order (variant first) would put a first.
    a.id = uuid("00000001-0000-0000-0000-000000000000");
    b.id = uuid("00000000-0000-0000-8000-000000000000");
    const QString text = ReviewedDayRevision::canonicalText({a, b});
    EXPECT_TRUE(text.startsWith(QStringLiteral("id=00000000-0000-0000-8000-")))
        << text.toStdString();
    // Because the order comes from the content, swapping the input gives the same fingerprint.
    EXPECT_EQ(ReviewedDayRevision::fingerprint({a, b}), ReviewedDayRevision::fingerprint({b, a}));
}

TEST(DayRevision, EveryDecidedDetailChangesTheFingerprint) {
    const ReviewedInterval base = firstExampleInterval();
    const ReviewedDayRevision original = ReviewedDayRevision::fingerprint({base});
    // Each variant copies base and changes one field: the billable flag, the accent in the
    // description, a slice end, or the origin.
    QList<ReviewedInterval> variants;
    variants << base;
    variants.back().assignment->isBillable = false;
    variants << base;
    variants.back().description = QStringLiteral("Cafe review");
    variants << base;
    // Moving the end by 1e-6 seconds still alters the double's bits, and so the written time.
    variants.back().slices[0].end = variants.back().slices[0].end + 1e-6;
    variants << base;
    variants.back().origin = ReviewedItemOrigin::manual;
    for (const ReviewedInterval& variant : variants)
        EXPECT_NE(ReviewedDayRevision::fingerprint({variant}), original);
}

TEST(DayRevision, AbsentAndEmptyDescriptionsAgreeAndSeparatorsCountAsBytes) {
    ReviewedInterval absent = secondExampleInterval();
    ReviewedInterval empty = absent;
    // The manual example already has no description, and an empty string gives the same text,
    // written as 0: with nothing after it.
    empty.description = QString();
    EXPECT_EQ(ReviewedDayRevision::fingerprint({absent}),
              ReviewedDayRevision::fingerprint({empty}));

    ReviewedInterval tricky = absent;
    // The separators inside the description are not escaped. The byte count in front, 8 for seven
    // characters because é takes two bytes, marks where the description ends.
    tricky.description = QString::fromUtf8("a|b,c@é");
    EXPECT_TRUE(ReviewedDayRevision::canonicalText({tricky}).contains(
        QString::fromUtf8("|description=8:a|b,c@é|slices=")));
}

TEST(DayRevision, TimesBefore1970KeepTheSignBit) {
    ReviewedInterval interval = secondExampleInterval();
    // Negative seconds set the double's sign bit, so -1.0 is written with a leading b, and 0.0 is
    // a bare 0 with no padding.
    interval.start = Instant::fromUnixSeconds(-1.0);
    interval.end = Instant::fromUnixSeconds(0.0);
    const QString text = ReviewedDayRevision::canonicalText({interval});
    EXPECT_TRUE(text.contains(QStringLiteral("|start=bff0000000000000|end=0|")))
        << text.toStdString();
}

TEST(DayRevision, WritesEveryDigitOfIdentifiersAndTimesInItsPlace) {
    // Every hexadecimal digit at every place of an identifier and of a time's bit pattern.
    const char* identifiers[] = {
        "0123abcd-ef45-6789-a0b1-c2d3e4f56789", "fedcba98-7654-3210-fedc-ba9876543210",
        "89abcdef-0123-4567-89ab-cdef01234567", "ffffffff-ffff-ffff-ffff-ffffffffffff",
        "10000000-0001-0001-0100-000000000001"};
    // The times include a half second, a negative value, a tiny positive value and fractions that
    // binary cannot hold exactly, so many different bit patterns are exercised.
    const double times[] = {1704153600.5, -1704153600.25, 1e-300, 123456789.0123, 0.1};
    for (const char* identifier : identifiers) {
        for (const double seconds : times) {
            SCOPED_TRACE(testing::Message() << identifier << " " << seconds);
            ReviewedInterval interval = secondExampleInterval();
            interval.id = uuid(identifier);
            interval.start = Instant::fromUnixSeconds(seconds);
            interval.end = Instant::fromUnixSeconds(seconds + 1.0);
            // The slice reuses the identifier and bounds, so the end of the line checks the slice
            // format too.
            interval.slices = {{uuid(identifier), interval.start, interval.end}};
            // The expected time text is the IEEE bit pattern taken through std::bit_cast, written
            // in lower-case hex without leading zeros.
            const QString start =
                QString::number(std::bit_cast<quint64>(interval.start.unixSeconds()), 16);
            const QString end =
                QString::number(std::bit_cast<quint64>(interval.end.unixSeconds()), 16);
            const QString text = ReviewedDayRevision::canonicalText({interval});
            EXPECT_TRUE(text.startsWith(QStringLiteral("id=%1|start=%2|end=%3|")
                                            .arg(QLatin1StringView(identifier), start, end)))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(
                QStringLiteral("|slices=%1@%2-%3").arg(QLatin1StringView(identifier), start, end)))
                << text.toStdString();
        }
    }
}

TEST(DayRevision, ContiguousSlicesWriteEveryTimeAsItsOwnText) {
    // Times with all sixteen digits, with one (zero), and with the sign bit, each where one
    // slice ends and the next begins.
    const double bounds[] = {-1.0, 0.0, 0.5, 0.75, 1704153600.0, 1704157200.25};
    // Six bounds make five slices, each ending where the next begins, so every inner bound appears
    // twice in the expected text.
    ReviewedInterval interval = secondExampleInterval();
    interval.origin = ReviewedItemOrigin::observedReviewed;
    interval.start = Instant::fromUnixSeconds(bounds[0]);
    interval.end = Instant::fromUnixSeconds(bounds[std::size(bounds) - 1]);
    QStringList expected;
    for (std::size_t i = 0; i + 1 < std::size(bounds); ++i) {
        const QUuid id = uuid("00000000-0000-0000-0000-0000000000f1");
        interval.slices.append(ReviewedSourceSlice{id, Instant::fromUnixSeconds(bounds[i]),
                                                   Instant::fromUnixSeconds(bounds[i + 1])});
        expected.append(QStringLiteral("00000000-0000-0000-0000-0000000000f1@%1-%2")
                            .arg(QString::number(std::bit_cast<quint64>(bounds[i]), 16),
                                 QString::number(std::bit_cast<quint64>(bounds[i + 1]), 16)));
    }
    const QString text = ReviewedDayRevision::canonicalText({interval});
    EXPECT_TRUE(text.endsWith(QStringLiteral("|slices=") + expected.join(QLatin1Char(','))))
        << text.toStdString();
}
