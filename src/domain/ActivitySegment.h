/*
 * Defines the recorded segment of activity and the small value types it carries: the application,
 * the focused title, the browser host, the context evidence, the origin, the time zone and, for
 * gaps, the reason. Each enum is paired with a MARROWBY_RAW_TEXTS list in declaration order. Each
 * struct has defaulted equality and a qHash over its fields, so all of them can key Qt hashes.
 */
#pragma once

#include "domain/BrowserDomain.h"
#include "domain/Instant.h"
#include "domain/RawEnum.h"

#include <QString>
#include <QTypeInfo>
#include <QUuid>
#include <optional>

namespace marrowby {

enum class ActivityKind { work, idle, gap };
MARROWBY_RAW_TEXTS(ActivityKind, "work", "idle", "gap")

enum class GapReason { capturePaused, captureStopped, systemSleep, sessionInactive, noObservation };
MARROWBY_RAW_TEXTS(GapReason, "capturePaused", "captureStopped", "systemSleep", "sessionInactive",
                   "noObservation")

enum class SegmentOrigin { observed, manual };
MARROWBY_RAW_TEXTS(SegmentOrigin, "observed", "manual")

enum class ContextEvidence { applicationOnly, applicationAndWindow, none };
MARROWBY_RAW_TEXTS(ContextEvidence, "applicationOnly", "applicationAndWindow", "none")

struct ApplicationIdentity {
    QString bundleIdentifier;
    QString displayName;
    bool operator==(const ApplicationIdentity&) const = default;
};

inline size_t qHash(const ApplicationIdentity& app, size_t seed = 0) {
    return qHashMulti(seed, app.bundleIdentifier, app.displayName);
}

struct SegmentTimeZone {
    QString identifier;
    // The offset is kept beside the identifier. Two zones with the same name but different offsets
    // therefore compare unequal.
    int secondsFromGMT = 0;
    bool operator==(const SegmentTimeZone&) const = default;
};

inline size_t qHash(const SegmentTimeZone& zone, size_t seed = 0) {
    return qHashMulti(seed, zone.identifier, zone.secondsFromGMT);
}

// The focused window title, document title, or nothing.
struct FocusedContext {
    enum class Kind { none, windowTitle, documentTitle };
    Kind kind = Kind::none;
    QString text; // empty for `none`

    static FocusedContext none() { return {}; }
    static FocusedContext windowTitle(QString title) {
        return {Kind::windowTitle, std::move(title)};
    }
    static FocusedContext documentTitle(QString title) {
        return {Kind::documentTitle, std::move(title)};
    }
    bool isNone() const { return kind == Kind::none; }
    bool operator==(const FocusedContext&) const = default;
};

inline size_t qHash(const FocusedContext& context, size_t seed = 0) {
    // A none context hashes as a plain 0 and ignores its text. Equality still compares text, but
    // values that are equal always share a hash, so the hash contract holds.
    if (context.kind == FocusedContext::Kind::none)
        return qHash(0, seed);
    return qHashMulti(seed, int(context.kind), context.text);
}

struct ActivitySegment {
    QUuid id;
    Instant start;
    Instant end;
    ActivityKind kind = ActivityKind::work;
    std::optional<ApplicationIdentity> application;
    FocusedContext context;
    std::optional<BrowserDomain> browserDomain;
    ContextEvidence evidence = ContextEvidence::none;
    SegmentOrigin origin = SegmentOrigin::observed;
    SegmentTimeZone timeZone;
    std::optional<GapReason> gapReason;

    // Derived from end minus start each time it is called, so it always agrees with the two stored
    // ends.
    double duration() const { return end - start; }
    bool operator==(const ActivitySegment&) const = default;
};

size_t qHash(const ActivitySegment& segment, size_t seed = 0);

} // namespace marrowby

// Every member moves by copying its bytes (Qt's texts, plain values, and optionals holding them
// in place), so a growing list of segments (a few days' read grows a list of thousands) moves
// them with its memory instead of one by one.
Q_DECLARE_TYPEINFO(marrowby::ActivitySegment, Q_RELOCATABLE_TYPE);
