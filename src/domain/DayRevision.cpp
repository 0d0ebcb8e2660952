#include "domain/DayRevision.h"

#include "domain/TextFormats.h"
#include "domain/TimedOrder.h"

#include <QCryptographicHash>
#include <algorithm>
#include <bit>
#include <cstdint>

namespace marrowby {

namespace {

// The instant as seconds since 1970, written as the hexadecimal bit pattern of the double, so
// the text is exact and independent of any number formatting.
QString timeText(Instant instant) {
    return QString::number(std::bit_cast<std::uint64_t>(instant.unixSeconds()), 16);
}

QString lowerUuid(const QUuid& id) {
    return uuidText(id).toLower();
}

QString line(const ReviewedInterval& interval) {
    const QString description = interval.description.value_or(QString());
    QStringList slices;
    for (const ReviewedSourceSlice& slice : interval.slices) {
        slices << lowerUuid(slice.segmentID) + QLatin1Char('@') + timeText(slice.start) +
                      QLatin1Char('-') + timeText(slice.end);
    }
    const auto& assignment = interval.assignment;
    const QString none = QStringLiteral("none");
    const QStringList fields = {
        QStringLiteral("id=") + lowerUuid(interval.id),
        QStringLiteral("start=") + timeText(interval.start),
        QStringLiteral("end=") + timeText(interval.end),
        QStringLiteral("origin=") + rawValue(interval.origin),
        QStringLiteral("client=") + (assignment ? lowerUuid(assignment->clientID) : none),
        QStringLiteral("project=") + (assignment ? lowerUuid(assignment->projectID) : none),
        QStringLiteral("billable=") +
            (assignment
                 ? QString(assignment->isBillable ? QStringLiteral("1") : QStringLiteral("0"))
                 : none),
        // The byte length before the text keeps separators inside a description unambiguous.
        QStringLiteral("description=") + QString::number(description.toUtf8().size()) +
            QLatin1Char(':') + description,
        QStringLiteral("slices=") + slices.join(QLatin1Char(',')),
    };
    return fields.join(QLatin1Char('|'));
}

} // namespace

QString ReviewedDayRevision::canonicalText(const QList<ReviewedInterval>& intervals) {
    QList<ReviewedInterval> sorted = intervals;
    std::stable_sort(sorted.begin(), sorted.end(), timedMembersLess<ReviewedInterval>);
    QStringList lines;
    for (const ReviewedInterval& interval : std::as_const(sorted))
        lines << line(interval);
    return lines.join(QLatin1Char('\n'));
}

ReviewedDayRevision ReviewedDayRevision::fingerprint(const QList<ReviewedInterval>& intervals) {
    const QByteArray digest =
        QCryptographicHash::hash(canonicalText(intervals).toUtf8(), QCryptographicHash::Sha256);
    return ReviewedDayRevision{QString::fromLatin1(digest.toHex())};
}

} // namespace marrowby
