/*
 * Turns a stream of inputs into closed activity segments. `apply` passes each SegmentInput to
 * observe, idleChanged or gapBegan. Each of these may end the single open segment through
 * closeOpen, which hands it to `close` to be cut at local midnights and appended to the caller's
 * list. The open segment and the idle flag are the only state kept between calls; `finish` ends
 * the open segment without touching the flag. The qHash overloads let observations and inputs
 * serve as keys in Qt hash containers.
 */
#include "capture/SegmentBuilder.h"

#include "domain/RawEnum.h"

namespace marrowby {

// Hashes the same fields the defaulted equality compares, so equal observations hash equally; the
// optional domain is folded in first with the seed.
size_t qHash(const ContextObservation& observation, size_t seed) {
    return qHashMulti(qHashOptional(observation.browserDomain, seed), observation.application,
                      observation.context, observation.evidence, observation.observedAt);
}

size_t qHash(const SegmentInput& input, size_t seed) {
    // Mixing in the variant index keeps an idle change and a gap with equal fields from hashing
    // alike.
    seed = qHash(int(input.value.index()), seed);
    if (const auto* observation = std::get_if<ContextObservation>(&input.value))
        return qHash(*observation, seed);
    if (const auto* idle = std::get_if<SegmentInput::IdleChanged>(&input.value))
        return qHashMulti(seed, idle->isIdle, idle->at);
    // Reached only when the variant holds neither of the other two alternatives, so std::get
    // cannot throw here.
    const auto& gap = std::get<SegmentInput::GapBegan>(input.value);
    return qHashMulti(seed, gap.reason, gap.at);
}

SegmentBuilder::SegmentBuilder(CalendarContext calendarContext)
    : m_calendar(std::move(calendarContext)) {}

// Start and gap reason are left out so that a fresh observation of an unchanged context compares
// equal to the segment already running.
bool SegmentBuilder::sameContext(const OpenSegment& candidate, const OpenSegment& open) {
    return candidate.kind == open.kind && candidate.application == open.application &&
           candidate.context == open.context && candidate.browserDomain == open.browserDomain &&
           candidate.evidence == open.evidence;
}

void SegmentBuilder::closeOpen(Instant at, QList<ActivitySegment>& closed) {
    if (!m_open)
        return;
    // The copy is taken before the reset so the segment can still be cut after the builder no
    // longer holds it.
    const OpenSegment segment = *m_open;
    m_open.reset();
    closed.append(close(segment, at));
}

void SegmentBuilder::observe(const ContextObservation& observation,
                             QList<ActivitySegment>& closed) {
    // Any observation ends idleness without closing an idle segment here; a later
    // idleChanged(false) is then ignored as a repeat.
    m_isIdle = false;
    OpenSegment candidate{observation.observedAt,
                          ActivityKind::work,
                          observation.application,
                          observation.context,
                          observation.browserDomain,
                          observation.evidence,
                          std::nullopt};
    // An unchanged context extends the running segment. A gap is never extended, and an idle
    // segment differs in kind, so an observation after either always closes it, even for the same
    // application.
    if (m_open && m_open->kind != ActivityKind::gap && sameContext(candidate, *m_open))
        return;
    closeOpen(observation.observedAt, closed);
    m_open = std::move(candidate);
}

void SegmentBuilder::idleChanged(bool isIdle, Instant at, QList<ActivitySegment>& closed) {
    // Repeated reports of the same state are ignored, so two idle reports in a row do not split
    // the idle segment.
    if (isIdle == m_isIdle)
        return;
    m_isIdle = isIdle;
    // A gap outranks idleness: the flag is updated, but the open gap is neither closed nor
    // replaced.
    if (m_open && m_open->kind == ActivityKind::gap)
        return;
    // Saved before closing, because the idle segment takes over the context of what was in front.
    const std::optional<OpenSegment> previous = m_open;
    closeOpen(at, closed);
    // Becoming active closes the idle segment and leaves nothing open until the next observation.
    if (!isIdle)
        return;
    OpenSegment idle{at,           ActivityKind::idle,
                     std::nullopt, FocusedContext::none(),
                     std::nullopt, ContextEvidence::applicationOnly,
                     std::nullopt};
    // With nothing open before, the idle segment keeps no application and no context, with
    // application-only evidence.
    if (previous) {
        idle.application = previous->application;
        idle.context = previous->context;
        idle.browserDomain = previous->browserDomain;
        idle.evidence = previous->evidence;
    }
    m_open = std::move(idle);
}

void SegmentBuilder::gapBegan(GapReason reason, Instant at, QList<ActivitySegment>& closed) {
    // A second gap with the same reason keeps the existing gap and its start; a different reason
    // closes it and opens a new gap at `at`.
    if (m_open && m_open->kind == ActivityKind::gap && m_open->gapReason == reason)
        return;
    closeOpen(at, closed);
    m_open = OpenSegment{at,           ActivityKind::gap,     std::nullopt, FocusedContext::none(),
                         std::nullopt, ContextEvidence::none, reason};
}

void SegmentBuilder::finish(Instant at, QList<ActivitySegment>& closed) {
    closeOpen(at, closed);
}

void SegmentBuilder::apply(const SegmentInput& input, QList<ActivitySegment>& closed) {
    if (const auto* observation = std::get_if<ContextObservation>(&input.value))
        observe(*observation, closed);
    else if (const auto* idle = std::get_if<SegmentInput::IdleChanged>(&input.value))
        idleChanged(idle->isIdle, idle->at, closed);
    else if (const auto* gap = std::get_if<SegmentInput::GapBegan>(&input.value))
        gapBegan(gap->reason, gap->at, closed);
}

QList<ActivitySegment> SegmentBuilder::close(const OpenSegment& segment, Instant end) const {
    QList<ActivitySegment> pieces;
    // An end equal to or before the start yields no pieces, so a segment closed at the instant it
    // opened is dropped.
    if (!(end > segment.start))
        return pieces;
    // The zone identifier is read once. Each piece's offset is taken at that piece's own start, so
    // a piece after an offset change carries the new offset.
    const QString zoneIdentifier = QString::fromUtf8(m_calendar.timeZone().id());
    auto addPiece = [&](Instant from, Instant to) {
        pieces.append(ActivitySegment{
            QUuid::createUuid(), from, to, segment.kind, segment.application, segment.context,
            segment.browserDomain, segment.evidence, SegmentOrigin::observed,
            SegmentTimeZone{zoneIdentifier, m_calendar.secondsFromGMT(from)}, segment.gapReason});
    };
    Instant cursor = segment.start;
    // Example: a segment from 22:00 to 02:00 the next day. The first boundary, midnight, lies
    // before the end, so 22:00–00:00 is added and the cursor moves to midnight. The following
    // midnight is not before 02:00, so the loop stops and 00:00–02:00 becomes the last piece.
    for (;;) {
        const QDate date = m_calendar.date(cursor);
        // An invalid date for the cursor, or no valid day after it, stops the cutting and leaves
        // the remainder as one piece.
        const QDate nextDate = date.isValid() ? date.addDays(1) : QDate();
        if (!nextDate.isValid())
            break;
        const Instant boundary = m_calendar.dayOfDate(nextDate).start;
        // A calendar that cannot move forward would cut forever; the rest becomes one piece.
        if (!(boundary > cursor) || !(boundary < end))
            break;
        addPiece(cursor, boundary);
        cursor = boundary;
    }
    // The last piece runs from the last boundary, or the start, to the end, so the pieces together
    // cover the whole segment without holes.
    addPiece(cursor, end);
    return pieces;
}

} // namespace marrowby
