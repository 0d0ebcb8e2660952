#include "domain/DayRevision.h"

#include "domain/Sha256.h"
#include "domain/TimedOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace marrowby {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The eight lower-case hexadecimal digits of `value`, most significant first, as the word whose
// bytes in memory are those characters. A day's text writes tens of thousands of identifiers
// and times: every nibble is spread into a byte of its own and turned into its digit at once,
// instead of a digit or a byte at a time.
std::uint64_t hex8Word(std::uint32_t value) {
    std::uint64_t v = value;
    v = (v | v << 16) & 0x0000FFFF0000FFFFULL;
    v = (v | v << 8) & 0x00FF00FF00FF00FFULL;
    v = (v | v << 4) & 0x0F0F0F0F0F0F0F0FULL;
    // Byte k now holds nibble k, counted from the least significant. A nibble of 10 or more
    // carries into bit 4 of its byte when 6 is added; no byte carries into the next.
    const std::uint64_t letters = ((v + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL;
    v += 0x3030303030303030ULL + letters * std::uint64_t('a' - '0' - 10);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

void putHex8(char* out, std::uint32_t value) {
    const std::uint64_t word = hex8Word(value);
    std::memcpy(out, &word, sizeof word);
}

constexpr std::size_t kTimeSize = 16;
constexpr std::size_t kUuidSize = 36;

// Writes the instant's text (see CanonicalWriter::time) at `out`; returns where it ends.
char* putTime(char* out, Instant instant) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(instant.unixSeconds());
    // Without leading zeros; zero itself is the one digit "0".
    const int count = bits == 0 ? 1 : (67 - std::countl_zero(bits)) / 4;
    // Any time since 1970 has all sixteen digits: written in place.
    if (count == int(kTimeSize)) {
        putHex8(out, std::uint32_t(bits >> 32));
        putHex8(out + 8, std::uint32_t(bits));
        return out + kTimeSize;
    }
    char digits[kTimeSize];
    putHex8(digits, std::uint32_t(bits >> 32));
    putHex8(digits + 8, std::uint32_t(bits));
    std::memcpy(out, digits + kTimeSize - count, size_t(count));
    return out + count;
}

// Writes the identifier's text (see CanonicalWriter::uuid) at `out`; returns where it ends.
char* putUuid(char* out, const QUuid& id) {
    char digits[32];
    putHex8(digits, id.data1);
    putHex8(digits + 8, std::uint32_t(id.data2) << 16 | id.data3);
    putHex8(digits + 16, std::uint32_t(id.data4[0]) << 24 | std::uint32_t(id.data4[1]) << 16 |
                             std::uint32_t(id.data4[2]) << 8 | id.data4[3]);
    putHex8(digits + 24, std::uint32_t(id.data4[4]) << 24 | std::uint32_t(id.data4[5]) << 16 |
                             std::uint32_t(id.data4[6]) << 8 | id.data4[7]);
    std::memcpy(out, digits, 8);
    out[8] = '-';
    std::memcpy(out + 9, digits + 8, 4);
    out[13] = '-';
    std::memcpy(out + 14, digits + 12, 4);
    out[18] = '-';
    std::memcpy(out + 19, digits + 16, 4);
    out[23] = '-';
    std::memcpy(out + 24, digits + 20, 12);
    return out + kUuidSize;
}

// Builds the canonical text straight into UTF-8 bytes: a day holds thousands of slices, and
// going through QString for every field costs more than the digest itself.
class CanonicalWriter {
public:
    explicit CanonicalWriter(std::string& bytes) : m_bytes(bytes) {}

    CanonicalWriter& operator<<(std::string_view text) {
        m_bytes.append(text);
        return *this;
    }
    CanonicalWriter& operator<<(char c) {
        m_bytes.push_back(c);
        return *this;
    }

    // The instant as seconds since 1970, written as the lower-case hexadecimal bit pattern of
    // the double without leading zeros, so the text is exact and independent of any number
    // formatting.
    void time(Instant instant) {
        char text[kTimeSize];
        m_bytes.append(text, size_t(putTime(text, instant) - text));
    }

    // The identifier in its usual 8-4-4-4-12 form, lower-case.
    void uuid(const QUuid& id) {
        char text[kUuidSize];
        m_bytes.append(text, size_t(putUuid(text, id) - text));
    }

    // A source slice as "identifier@start-end", added to the text at once. A slice mostly
    // starts where the one before ended: that time's digits are used again instead of written
    // anew.
    void slice(const ReviewedSourceSlice& slice) {
        char text[kUuidSize + 1 + kTimeSize + 1 + kTimeSize];
        char* at = putUuid(text, slice.segmentID);
        *at++ = '@';
        if (m_hasEnd && bitsOf(slice.start) == m_endBits) {
            std::memcpy(at, m_endDigits, sizeof m_endDigits);
            at += kTimeSize;
        } else {
            at = putTime(at, slice.start);
        }
        *at++ = '-';
        m_endBits = bitsOf(slice.end);
        // Kept only with all sixteen digits, as every time since 1970 has.
        m_hasEnd = std::countl_zero(m_endBits) < 4;
        if (m_hasEnd) {
            m_endDigits[0] = hex8Word(std::uint32_t(m_endBits >> 32));
            m_endDigits[1] = hex8Word(std::uint32_t(m_endBits));
            std::memcpy(at, m_endDigits, sizeof m_endDigits);
            at += kTimeSize;
        } else {
            at = putTime(at, slice.end);
        }
        m_bytes.append(text, size_t(at - text));
    }

    void number(qsizetype value) { m_bytes.append(std::to_string(value)); }

private:
    // The bits a time's text is written from: equal bits, equal text.
    static std::uint64_t bitsOf(Instant instant) {
        return std::bit_cast<std::uint64_t>(instant.unixSeconds());
    }

    std::string& m_bytes;
    // The latest slice's end and its sixteen digits, when it has sixteen.
    std::uint64_t m_endBits = 0;
    std::uint64_t m_endDigits[2] = {};
    bool m_hasEnd = false;
};

void writeLine(CanonicalWriter& out, const ReviewedInterval& interval) {
    out << "id=";
    out.uuid(interval.id);
    out << "|start=";
    out.time(interval.start);
    out << "|end=";
    out.time(interval.end);
    out << "|origin=" << RawTexts<ReviewedItemOrigin>::values[size_t(interval.origin)];
    const auto& assignment = interval.assignment;
    out << "|client=";
    assignment ? out.uuid(assignment->clientID) : void(out << "none");
    out << "|project=";
    assignment ? out.uuid(assignment->projectID) : void(out << "none");
    out << "|billable=" << (assignment ? (assignment->isBillable ? "1" : "0") : "none");
    // The byte length before the text keeps separators inside a description unambiguous.
    const QByteArray description = interval.description.value_or(QString()).toUtf8();
    out << "|description=";
    out.number(description.size());
    out << ':' << std::string_view(description.constData(), size_t(description.size()));
    out << "|slices=";
    bool first = true;
    for (const ReviewedSourceSlice& slice : interval.slices) {
        if (!first)
            out << ',';
        first = false;
        out.slice(slice);
    }
}

std::string canonicalBytes(const QList<ReviewedInterval>& intervals) {
    QList<const ReviewedInterval*> sorted;
    sorted.reserve(intervals.size());
    for (const ReviewedInterval& interval : intervals)
        sorted.append(&interval);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ReviewedInterval* a, const ReviewedInterval* b) {
                         return timedMembersLess(*a, *b);
                     });
    std::string bytes;
    // Roughly what a line and a slice take, so the text is seldom moved while it grows.
    qsizetype slices = 0;
    for (const ReviewedInterval& interval : intervals)
        slices += interval.slices.size();
    bytes.reserve(size_t(intervals.size() * 260 + slices * 72));
    CanonicalWriter out(bytes);
    bool first = true;
    for (const ReviewedInterval* interval : std::as_const(sorted)) {
        if (!first)
            out << '\n';
        first = false;
        writeLine(out, *interval);
    }
    return bytes;
}

} // namespace

QString ReviewedDayRevision::canonicalText(const QList<ReviewedInterval>& intervals) {
    const std::string bytes = canonicalBytes(intervals);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

ReviewedDayRevision ReviewedDayRevision::fingerprint(const QList<ReviewedInterval>& intervals) {
    const std::string text = canonicalBytes(intervals);
    const std::array<unsigned char, 32> digest = sha256(text);
    QString hex(2 * digest.size(), Qt::Uninitialized);
    QChar* out = hex.data();
    for (unsigned char byte : digest) {
        *out++ = QLatin1Char(kHexDigits[byte >> 4]);
        *out++ = QLatin1Char(kHexDigits[byte & 0xF]);
    }
    return ReviewedDayRevision{hex};
}

} // namespace marrowby
