#include "domain/DayRevision.h"

#include "domain/Sha256.h"
#include "domain/TimedOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace marrowby {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Each byte's two lower-case hexadecimal digits: a day's text writes tens of thousands of bytes
// of identifiers and times, a byte at a time instead of a digit at a time.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t byte = 0; byte < 256; ++byte)
        pairs[byte] = {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    return pairs;
}();

// Writes the `count` lowest bytes of `value`, most significant first, as hexadecimal digits.
char* putHexBytes(char* out, std::uint64_t value, int count) {
    for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) {
        const auto& pair = kHexPairs[(value >> shift) & 0xFF];
        *out++ = pair[0];
        *out++ = pair[1];
    }
    return out;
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
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(instant.unixSeconds());
        char digits[16];
        putHexBytes(digits, bits, 8);
        // Without leading zeros; zero itself is the one digit "0".
        const int count = bits == 0 ? 1 : (67 - std::countl_zero(bits)) / 4;
        m_bytes.append(digits + 16 - count, size_t(count));
    }

    // The identifier in its usual 8-4-4-4-12 form, lower-case.
    void uuid(const QUuid& id) {
        char text[36];
        char* at = putHexBytes(text, id.data1, 4);
        *at++ = '-';
        at = putHexBytes(at, id.data2, 2);
        *at++ = '-';
        at = putHexBytes(at, id.data3, 2);
        *at++ = '-';
        at = putHexBytes(at, std::uint64_t(id.data4[0]) << 8 | id.data4[1], 2);
        *at++ = '-';
        for (int i = 2; i < 8; ++i)
            at = putHexBytes(at, id.data4[i], 1);
        m_bytes.append(text, 36);
    }

    void number(qsizetype value) { m_bytes.append(std::to_string(value)); }

private:
    std::string& m_bytes;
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
        out.uuid(slice.segmentID);
        out << '@';
        out.time(slice.start);
        out << '-';
        out.time(slice.end);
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
