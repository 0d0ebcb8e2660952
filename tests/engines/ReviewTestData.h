/*
 * Supplies small builders for the review engine's tests: a fixed calendar and time base,
 * identifiers made from numbers, activity segments of each kind, rule matches and rules, a client
 * and project catalogue, and observed reviewed items. Times are doubles of seconds added to
 * base(), so at(90) is one and a half minutes after the base instant. Every segment carries the
 * same zone. The builders are inline, so each test file that includes the header gets the same
 * values.
 */
#pragma once

#include "domain/ActivitySegment.h"
#include "domain/AttributionRule.h"
#include "domain/Client.h"
#include "domain/ExclusionRule.h"
#include "domain/Project.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/RuleMatch.h"
#include "support/TestCalendars.h"

#include <QString>
#include <QUuid>
#include <optional>

// Small builders for the review engine's tests. Times are seconds after 09:00 on
// 2026-03-10 in Europe/Berlin unless a test says otherwise.
namespace marrowby::reviewtest {

// The zone used by both the calendar and every segment's SegmentTimeZone; changing it changes
// which calendar day an instant falls on.
inline constexpr const char* kZone = "Europe/Berlin";

inline CalendarContext calendar() {
    return test::calendarIn(kZone);
}

inline Instant base() {
    return test::instantAt("2026-03-10T09:00:00", kZone);
}
// base() is recomputed on each call; at(0) is the base instant itself, and negative seconds reach
// before it.
inline Instant at(double seconds) {
    return base() + seconds;
}

// A fixed identifier whose text ends in the given number, e.g. id(10) = "...-00000000000A".
inline QUuid id(quint64 n) {
    // n is padded in hexadecimal to the 12 digits of the last group, so distinct numbers give
    // distinct ids, and n must fit in 12 hex digits for the text to stay a UUID.
    return QUuid::fromString(
        QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 16, QLatin1Char('0')));
}

inline ApplicationIdentity app(const QString& bundle) {
    return ApplicationIdentity{bundle, bundle + QStringLiteral(" app")};
}

inline ActivitySegment segment(QUuid segmentID, Instant start, Instant end, ActivityKind kind) {
    ActivitySegment s;
    s.id = segmentID;
    s.start = start;
    s.end = end;
    s.kind = kind;
    // Every segment gets the test zone with an offset of 3600 s, whatever its instant.
    s.timeZone = SegmentTimeZone{QString::fromLatin1(kZone), 3600};
    return s;
}

inline ActivitySegment work(QUuid segmentID, const QString& bundle, double from, double to,
                            const QString& title = {}, const QString& host = {}) {
    ActivitySegment s = segment(segmentID, at(from), at(to), ActivityKind::work);
    s.application = app(bundle);
    // A segment starts as application-only evidence and is upgraded to application-and-window only
    // when a title is given; an empty title leaves no focused context.
    s.evidence = ContextEvidence::applicationOnly;
    if (!title.isEmpty()) {
        s.context = FocusedContext::windowTitle(title);
        s.evidence = ContextEvidence::applicationAndWindow;
    }
    // An empty host leaves browserDomain unset.
    if (!host.isEmpty())
        s.browserDomain = BrowserDomain::fromHost(host);
    return s;
}

inline ActivitySegment idle(QUuid segmentID, double from, double to) {
    return segment(segmentID, at(from), at(to), ActivityKind::idle);
}

inline ActivitySegment gap(QUuid segmentID, double from, double to, GapReason reason) {
    ActivitySegment s = segment(segmentID, at(from), at(to), ActivityKind::gap);
    s.gapReason = reason;
    return s;
}

inline RuleMatch appMatch(const QString& bundle) {
    // The result of RuleMatch::make is dereferenced without a check; each of the three helpers
    // sets exactly one of application, domain and title.
    return *RuleMatch::make(bundle, std::nullopt, std::nullopt);
}
inline RuleMatch domainMatch(const QString& host) {
    return *RuleMatch::make(std::nullopt, BrowserDomain::fromHost(host), std::nullopt);
}
inline RuleMatch titleMatch(const QString& fragment) {
    return *RuleMatch::make(std::nullopt, std::nullopt, fragment);
}

inline AttributionRule rule(QUuid ruleID, int priority, RuleMatch match, QUuid clientID,
                            QUuid projectID, std::optional<bool> billableOverride = std::nullopt,
                            bool enabled = true) {
    // Rules are enabled by default, and the billable override defaults to none.
    return AttributionRule{ruleID,   enabled,   priority,        std::move(match),
                           clientID, projectID, billableOverride};
}

inline ExclusionRule exclusion(QUuid ruleID, RuleMatch match, int priority = 0) {
    // Exclusions built here are always enabled.
    return ExclusionRule{ruleID, true, priority, std::move(match)};
}

// Two clients with projects: P1 and P2 (billable) and P3 (not billable) belong to C1, P4 to C2.
struct Catalog {
    // The ids are fixed numbers, so two Catalog instances hold equal ids, and items built in
    // different places agree on them.
    QUuid c1 = id(0xC1), c2 = id(0xC2);
    QUuid p1 = id(0xA1), p2 = id(0xA2), p3 = id(0xA3), p4 = id(0xA4);
    QList<Client> clients{{c1, QStringLiteral("Client one"), false, std::nullopt},
                          {c2, QStringLiteral("Client two"), false, std::nullopt}};
    // p3 differs from the other projects only in its fourth field, which is what gives the
    // not-billable case.
    QList<Project> projects{{p1, c1, QStringLiteral("One"), true, false},
                            {p2, c1, QStringLiteral("Two"), true, false},
                            {p3, c1, QStringLiteral("Three"), false, false},
                            {p4, c2, QStringLiteral("Four"), true, false}};
};

// An observed reviewed item covering one slice of a segment, on the test day.
inline ReviewedWorkItem
reviewedItem(QUuid itemID, QUuid segmentID, double from, double to,
             const AttributionAssignment& assignment,
             ReviewedItemDisposition disposition = ReviewedItemDisposition::included) {
    // The item's day is taken from its start, and its one source slice covers exactly its own
    // span; the disposition defaults to included.
    const CalendarContext cal = calendar();
    return ReviewedWorkItem(itemID, cal.day(at(from)), at(from), at(to),
                            ReviewedItemOrigin::observedReviewed, assignment, std::nullopt,
                            {ReviewedSourceSlice{segmentID, at(from), at(to)}}, disposition, cal);
}

} // namespace marrowby::reviewtest
