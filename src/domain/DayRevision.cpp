#include "domain/DayRevision.h"

#include "domain/Sha256.h"
#include "domain/TimedOrder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace marrowby {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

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
        int count = 0;
        std::uint64_t rest = bits;
        do {
            digits[15 - count++] = kHexDigits[rest & 0xF];
            rest >>= 4;
        } while (rest != 0);
        m_bytes.append(digits + 16 - count, size_t(count));
    }

    // The identifier in its usual 8-4-4-4-12 form, lower-case.
    void uuid(const QUuid& id) {
        char text[36];
        int at = 0;
        auto put = [&](std::uint64_t value, int digits) {
            for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
                text[at++] = kHexDigits[(value >> shift) & 0xF];
        };
        put(id.data1, 8);
        text[at++] = '-';
        put(id.data2, 4);
        text[at++] = '-';
        put(id.data3, 4);
        text[at++] = '-';
        put(std::uint64_t(id.data4[0]) << 8 | id.data4[1], 4);
        text[at++] = '-';
        for (int i = 2; i < 8; ++i)
            put(id.data4[i], 2);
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
