#pragma once

#include "domain/ActivitySegment.h"
#include "domain/LocalDay.h"

#include <QList>
#include <optional>
#include <variant>

namespace marrowby {

// What capture saw in front at one instant.
struct ContextObservation {
    ApplicationIdentity application;
    FocusedContext context;
    std::optional<BrowserDomain> browserDomain;
    ContextEvidence evidence = ContextEvidence::applicationOnly;
    Instant observedAt;

    bool operator==(const ContextObservation&) const = default;
};

size_t qHash(const ContextObservation& observation, size_t seed = 0);

// One input of the segment builder: an observation, a change of input idleness, or the
// beginning of a gap.
struct SegmentInput {
    struct IdleChanged {
        bool isIdle = false;
        Instant at;
        bool operator==(const IdleChanged&) const = default;
    };
    struct GapBegan {
        GapReason reason = GapReason::noObservation;
        Instant at;
        bool operator==(const GapBegan&) const = default;
    };

    std::variant<ContextObservation, IdleChanged, GapBegan> value;

    static SegmentInput observation(ContextObservation observation) {
        return {std::move(observation)};
    }
    static SegmentInput idleChanged(bool isIdle, Instant at) { return {IdleChanged{isIdle, at}}; }
    static SegmentInput gapBegan(GapReason reason, Instant at) { return {GapBegan{reason, at}}; }

    bool operator==(const SegmentInput&) const = default;
};

size_t qHash(const SegmentInput& input, size_t seed = 0);

// Turns observations, idleness and gaps into finished segments. It keeps one segment open at
// a time and, when that segment ends, cuts it at every local midnight so that no recorded
// segment crosses a calendar day. It reads no clock and never fails; its single owner calls
// it one input at a time.
class SegmentBuilder {
public:
    struct OpenSegment {
        Instant start;
        ActivityKind kind = ActivityKind::work;
        std::optional<ApplicationIdentity> application;
        FocusedContext context;
        std::optional<BrowserDomain> browserDomain;
        ContextEvidence evidence = ContextEvidence::applicationOnly;
        std::optional<GapReason> gapReason;

        bool operator==(const OpenSegment&) const = default;
    };

    explicit SegmentBuilder(CalendarContext calendarContext);

    // The calendar that cuts and stamps segments closed from now on; replacing it does not
    // close the open segment.
    const CalendarContext& calendarContext() const { return m_calendar; }
    void setCalendarContext(CalendarContext calendarContext) {
        m_calendar = std::move(calendarContext);
    }

    const std::optional<OpenSegment>& open() const { return m_open; }
    bool isIdle() const { return m_isIdle; }

    // Each operation appends the segments it closes, oldest first, to `closed`.
    void observe(const ContextObservation& observation, QList<ActivitySegment>& closed);
    void idleChanged(bool isIdle, Instant at, QList<ActivitySegment>& closed);
    void gapBegan(GapReason reason, Instant at, QList<ActivitySegment>& closed);
    // Closes the open segment, if any, at `at` and leaves nothing open; the idle flag stays.
    void finish(Instant at, QList<ActivitySegment>& closed);
    // Passes one input to the matching operation above.
    void apply(const SegmentInput& input, QList<ActivitySegment>& closed);

    // The finished pieces of `segment` ending at `end`, cut at each local midnight of the
    // current calendar; nothing when `end` is not after the start.
    QList<ActivitySegment> close(const OpenSegment& segment, Instant end) const;

    // Whether two open segments describe the same activity (start and gap reason aside).
    static bool sameContext(const OpenSegment& candidate, const OpenSegment& open);

private:
    void closeOpen(Instant at, QList<ActivitySegment>& closed);

    CalendarContext m_calendar;
    std::optional<OpenSegment> m_open;
    bool m_isIdle = false;
};

} // namespace marrowby
