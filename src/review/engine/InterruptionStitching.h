#pragma once

#include "domain/ActivitySegment.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// How stitching treats an application's time.
enum class InterruptionKind {
    interruption,  // a transient system agent (launcher, notification, shell) or this program
    sessionEnding, // the session is locked or being ended: the time is not work
    ordinary,
};

// Longest stretch of interruptions credited to the work before it, in seconds.
inline constexpr double kInterruptionLimit = 120.0;

// The identifier this program records for itself (its desktop-file id), which production
// callers pass to stitching as the own identifier.
QString ownBundleIdentifier();

// Transient system agents, compared as exact text: the macOS agents a record imported from
// there may carry, and the launchers, shells and notification daemons of the common Linux
// desktops by desktop-file id and window class.
const QSet<QString>& transientSystemBundleIdentifiers();

// Session-ending applications, compared as exact text: the macOS login window and screen saver
// and the screen lockers of the common Linux desktops.
const QSet<QString>& sessionEndingBundleIdentifiers();

InterruptionKind interruptionKind(const std::optional<ApplicationIdentity>& application,
                                  const std::optional<QString>& ownBundleIdentifier);

// Segment order: earlier start, then earlier end, then the smaller identifier text.
bool segmentPrecedes(const ActivitySegment& a, const ActivitySegment& b);

struct StitchedSegments {
    QList<ActivitySegment> stitched; // in segment order
    QList<ActivitySegment> absorbed; // the stitched segments shown as brief activity instead
    bool operator==(const StitchedSegments&) const = default;
};

// Rewrites a list of segments for review: session-ending time becomes idle (folded into a
// touching session-inactive gap), and a run of interruptions is credited to the ordinary work
// just before it for at most 120 s, turned into idle time, or kept and reported as absorbed.
// Stored segments are never changed; pieces cut from a segment get stable derived identifiers.
StitchedSegments stitchInterruptions(QList<ActivitySegment> segments,
                                     const std::optional<QString>& ownBundleIdentifier);

// Folds each converted segment into a touching session-inactive gap, in list order.
QList<ActivitySegment> mergeIntoSessionGaps(const QList<ActivitySegment>& segments,
                                            const QSet<QUuid>& convertedIDs);

} // namespace marrowby
