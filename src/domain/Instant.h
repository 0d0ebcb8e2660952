#pragma once

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <compare>

namespace marrowby {

// Our own qHash overloads would hide Qt's for built-in types inside this namespace.
using ::qHash;

// An absolute instant as seconds since 2001-01-01T00:00:00Z. Stored keys and fingerprints
// are built from this double exactly, so it is never carried through QDateTime (which
// drops sub-millisecond precision); QDateTime is for calendar arithmetic and display only.
struct Instant {
    double secondsSinceReferenceDate = 0.0;

    static constexpr double kUnixOffset = 978307200.0;

    constexpr Instant() = default;
    constexpr explicit Instant(double seconds) : secondsSinceReferenceDate(seconds) {}

    static constexpr Instant fromUnixSeconds(double unix) { return Instant(unix - kUnixOffset); }
    static Instant fromDateTime(const QDateTime& dateTime) {
        return fromUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
    }
    static Instant systemNow();
    // The earliest and latest instants any reading of "all time" uses: the start of the years
    // 1 and 4001, UTC.
    static constexpr Instant distantPast() { return Instant(-63113904000.0); }
    static constexpr Instant distantFuture() { return Instant(63113904000.0); }

    constexpr double unixSeconds() const { return secondsSinceReferenceDate + kUnixOffset; }
    QDateTime toDateTime() const;

    constexpr Instant operator+(double seconds) const {
        return Instant(secondsSinceReferenceDate + seconds);
    }
    constexpr Instant operator-(double seconds) const {
        return Instant(secondsSinceReferenceDate - seconds);
    }
    // Seconds from `other` to this instant.
    constexpr double operator-(Instant other) const {
        return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
    }
    constexpr bool operator==(const Instant&) const = default;
    constexpr auto operator<=>(const Instant&) const = default;
};

inline size_t qHash(Instant instant, size_t seed = 0) {
    return qHash(instant.secondsSinceReferenceDate, seed);
}

} // namespace marrowby

template <> struct std::hash<marrowby::Instant> {
    size_t operator()(marrowby::Instant i) const noexcept {
        return std::hash<double>{}(i.secondsSinceReferenceDate);
    }
};
