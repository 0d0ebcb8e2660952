/*
 * Turns a segment's identifier and a piece's bounds into a fixed text and hashes it into a UUID,
 * so rebuilding a day gives each cut the same identifier.
 */
#include "review/engine/StableDerivedID.h"

#include <QCryptographicHash>
#include <bit>
#include <cstdint>

namespace marrowby {

namespace {

// The bit pattern of the instant as seconds since 1970, lower-case hexadecimal without
// leading zeros ("0" for 0.0).
QString bitsText(Instant instant) {
    const double unixSeconds = instant.secondsSinceReferenceDate + Instant::kUnixOffset;
    // The exact bit pattern is used rather than a decimal rendering, so bounds that differ only in
    // their last bit still give different texts.
    return QString::number(std::bit_cast<std::uint64_t>(unixSeconds), 16);
}

} // namespace

QString stableDerivedIDText(const QUuid& sourceSegmentID, Instant start, Instant end) {
    return sourceSegmentID.toString(QUuid::WithoutBraces).toLower() + QLatin1Char('|') +
           bitsText(start) + QLatin1Char('|') + bitsText(end);
}

QUuid stableDerivedID(const QUuid& sourceSegmentID, Instant start, Instant end) {
    // SHA-256 yields 32 bytes, and only the first 16 are kept because a UUID holds 16.
    QByteArray bytes =
        QCryptographicHash::hash(stableDerivedIDText(sourceSegmentID, start, end).toUtf8(),
                                 QCryptographicHash::Sha256)
            .left(16);
    bytes[6] = char(0x50 | (quint8(bytes[6]) & 0x0F));
    bytes[8] = char(0x80 | (quint8(bytes[8]) & 0x3F));
    return QUuid::fromRfc4122(bytes);
}

} // namespace marrowby
