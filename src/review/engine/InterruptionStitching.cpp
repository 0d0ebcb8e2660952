/*
 * Rewrites activity segments for review by sorting work segments' applications into ordinary ones,
 * interruptions and session-ending ones. stitchInterruptions sorts the segments when needed and
 * returns them untouched when every work segment is ordinary. Otherwise a Stitcher walks them once
 * in order: it turns session-ending segments into idle copies and collects their identifiers. It
 * credits each run of touching interruptions to neighbouring ordinary work, turns the run idle, or
 * keeps it as absorbed. mergeIntoSessionGaps then folds the collected idle copies into touching
 * session-inactive gaps.
 */
#include "review/engine/InterruptionStitching.h"

#include "domain/Loggers.h"
#include "domain/TextFormats.h"
#include "domain/TimedOrder.h"
#include "review/engine/StableDerivedID.h"

#include <QVarLengthArray>
#include <algorithm>

namespace marrowby {

// The log subsystem constant read as Latin-1, so the logs and stitching name this program with one
// text.
QString ownBundleIdentifier() {
    return QString::fromLatin1(kLogSubsystem);
}

// A function-local static built on the first call; several names appear in two capitalisations
// because matching is exact text, with no case folding.
const QSet<QString>& transientSystemBundleIdentifiers() {
    static const QSet<QString> identifiers = {
        // macOS agents.
        QStringLiteral("com.apple.UserNotificationCenter"),
        QStringLiteral("com.apple.dock"),
        QStringLiteral("com.apple.controlcenter"),
        QStringLiteral("com.apple.Spotlight"),
        QStringLiteral("com.apple.notificationcenterui"),
        QStringLiteral("com.apple.controlstrip"),
        QStringLiteral("com.apple.coreservices.uiagent"),
        QStringLiteral("com.apple.screencaptureui"),
        QStringLiteral("com.apple.wallpaper.agent"),
        QStringLiteral("com.apple.AccessibilityUIServer"),
        QStringLiteral("com.apple.AirPlayUIAgent"),
        // Desktop shells and their overview and search.
        QStringLiteral("org.gnome.Shell"),
        QStringLiteral("gnome-shell"),
        QStringLiteral("Gnome-shell"),
        QStringLiteral("org.kde.plasmashell"),
        QStringLiteral("plasmashell"),
        // Application launchers.
        QStringLiteral("org.kde.krunner"),
        QStringLiteral("krunner"),
        QStringLiteral("xfce4-appfinder"),
        QStringLiteral("Xfce4-appfinder"),
        QStringLiteral("org.xfce.appfinder"),
        QStringLiteral("rofi"),
        QStringLiteral("Rofi"),
        QStringLiteral("dmenu"),
        QStringLiteral("ulauncher"),
        QStringLiteral("Ulauncher"),
        QStringLiteral("albert"),
        QStringLiteral("Albert"),
        // Notification daemons.
        QStringLiteral("xfce4-notifyd"),
        QStringLiteral("Xfce4-notifyd"),
        QStringLiteral("dunst"),
        QStringLiteral("Dunst"),
    };
    return identifiers;
}

const QSet<QString>& sessionEndingBundleIdentifiers() {
    static const QSet<QString> identifiers = {
        // macOS login window and screen saver.
        QStringLiteral("com.apple.loginwindow"),
        QStringLiteral("com.apple.ScreenSaver.Engine"),
        // Screen lockers and screen savers.
        QStringLiteral("light-locker"),
        QStringLiteral("Light-locker"),
        QStringLiteral("xscreensaver"),
        QStringLiteral("XScreenSaver"),
        QStringLiteral("gnome-screensaver"),
        QStringLiteral("Gnome-screensaver"),
        QStringLiteral("i3lock"),
        QStringLiteral("xsecurelock"),
        QStringLiteral("kscreenlocker_greet"),
        QStringLiteral("xfce4-screensaver"),
        QStringLiteral("cinnamon-screensaver"),
        QStringLiteral("mate-screensaver"),
    };
    return identifiers;
}

InterruptionKind interruptionKind(const std::optional<ApplicationIdentity>& application,
                                  const std::optional<QString>& ownBundleIdentifier) {
    // Without an application there is nothing to classify, so the time counts as ordinary.
    if (!application)
        return InterruptionKind::ordinary;
    const QString& identifier = application->bundleIdentifier;
    // Session-ending is tested first, so an identifier in that set is session-ending even if it is
    // also the own identifier.
    if (sessionEndingBundleIdentifiers().contains(identifier))
        return InterruptionKind::sessionEnding;
    if (transientSystemBundleIdentifiers().contains(identifier))
        return InterruptionKind::interruption;
    if (ownBundleIdentifier && identifier == *ownBundleIdentifier)
        return InterruptionKind::interruption;
    return InterruptionKind::ordinary;
}

bool segmentPrecedes(const ActivitySegment& a, const ActivitySegment& b) {
    return timedMembersLess(a, b);
}

namespace {

// Walks segments already in segment order exactly once, building the stitched list, the absorbed
// list and the identifiers of session-ending segments turned idle; it holds references to its
// inputs, so it must not outlive the single run call.
class Stitcher {
public:
    Stitcher(const QList<ActivitySegment>& sorted, const std::optional<QString>& own)
        : s(sorted), own(own) {}

    StitchedSegments run() {
        const qsizetype n = s.size();
        qsizetype i = 0;
        while (i < n) {
            const ActivitySegment& segment = s[i];
            // Non-work segments and work without an application pass through unchanged and never
            // start or join a run.
            if (segment.kind != ActivityKind::work || !segment.application) {
                stitched.append(segment);
                ++i;
            } else if (kind(segment) == InterruptionKind::sessionEnding) {
                // The identifier is kept so mergeIntoSessionGaps can recognise this idle copy
                // afterwards.
                stitched.append(idleCopy(segment));
                converted.insert(segment.id);
                ++i;
            } else if (isInterruption(segment)) {
                // stitchRun returns the index after the run, at least i + 1, so the loop always
                // advances.
                i = stitchRun(i);
            } else {
                stitched.append(segment);
                ++i;
            }
        }
        return {mergeIntoSessionGaps(stitched, converted), absorbed};
    }

private:
    InterruptionKind kind(const ActivitySegment& segment) const {
        return interruptionKind(segment.application, own);
    }
    bool isOrdinaryWork(const ActivitySegment& segment) const {
        return segment.kind == ActivityKind::work && segment.application &&
               kind(segment) == InterruptionKind::ordinary;
    }
    bool isInterruption(const ActivitySegment& segment) const {
        return segment.kind == ActivityKind::work && segment.application &&
               kind(segment) == InterruptionKind::interruption;
    }

    // The session-ending stretch as idle time, keeping its identity and bounds.
    static ActivitySegment idleCopy(const ActivitySegment& segment) {
        // Application and browser domain stay unset, so the idle copy carries nothing of the
        // session-ending application.
        ActivitySegment idle;
        idle.id = segment.id;
        idle.start = segment.start;
        idle.end = segment.end;
        idle.kind = ActivityKind::idle;
        idle.context = FocusedContext::none();
        idle.evidence = ContextEvidence::none;
        idle.origin = segment.origin;
        idle.timeZone = segment.timeZone;
        return idle;
    }

    // A piece of `member` from `start` to `end`, of `kind`, showing the context of `source`
    // (the work it is credited to), or no context at all without a source.
    static ActivitySegment piece(const ActivitySegment& member, Instant start, Instant end,
                                 ActivityKind kind, const ActivitySegment* source) {
        ActivitySegment result;
        // A piece with the member's full bounds keeps its identifier; a cut piece gets one derived
        // from the member's identifier and the piece's bounds.
        result.id = (start == member.start && end == member.end)
                        ? member.id
                        : stableDerivedID(member.id, start, end);
        result.start = start;
        result.end = end;
        result.kind = kind;
        if (source) {
            result.application = source->application;
            result.context = source->context;
            result.browserDomain = source->browserDomain;
            result.evidence = source->evidence;
        } else {
            result.context = FocusedContext::none();
            result.evidence = ContextEvidence::none;
        }
        result.origin = member.origin;
        result.timeZone = member.timeZone;
        return result;
    }

    // Handles the run of touching interruptions starting at `first`; returns the index after it.
    qsizetype stitchRun(qsizetype first) {
        const qsizetype n = s.size();
        qsizetype j = first + 1;
        // The run grows only while each next segment starts exactly where the previous one ends
        // and is itself an interruption; any gap, or ordinary work, ends it.
        while (j < n && s[j].start == s[j - 1].end && isInterruption(s[j]))
            ++j;
        const ActivitySegment& head = s[first];
        const ActivitySegment& last = s[j - 1];

        const ActivitySegment* predecessor = nullptr;
        // Neighbours count only when they are ordinary work touching the run exactly at its ends.
        if (first >= 1 && isOrdinaryWork(s[first - 1]) && s[first - 1].end == head.start)
            predecessor = &s[first - 1];
        const bool successor = j < n && s[j].start == last.end && isOrdinaryWork(s[j]);

        if (predecessor && successor) {
            // The first 120 s of the run go to the work before it, the rest is idle.
            const Instant limit = head.start + kInterruptionLimit;
            for (qsizetype m = first; m < j; ++m) {
                const ActivitySegment& member = s[m];
                // A member starting at or after the limit yields no work piece, and std::max keeps
                // its idle piece from starting before the member.
                const Instant workEnd = std::min(member.end, limit);
                if (workEnd > member.start)
                    stitched.append(
                        piece(member, member.start, workEnd, ActivityKind::work, predecessor));
                if (member.end > limit)
                    stitched.append(piece(member, std::max(limit, member.start), member.end,
                                          ActivityKind::idle, predecessor));
            }
        } else if (predecessor) {
            for (qsizetype m = first; m < j; ++m)
                stitched.append(piece(s[m], s[m].start, s[m].end, ActivityKind::idle, predecessor));
        } else if (successor && last.end - head.start <= kInterruptionLimit) {
            for (qsizetype m = first; m < j; ++m) {
                stitched.append(s[m]);
                absorbed.append(s[m]);
            }
        } else {
            for (qsizetype m = first; m < j; ++m)
                stitched.append(piece(s[m], s[m].start, s[m].end, ActivityKind::idle, nullptr));
        }
        return j;
    }

    const QList<ActivitySegment>& s;
    const std::optional<QString>& own;
    QList<ActivitySegment> stitched;
    QList<ActivitySegment> absorbed;
    QSet<QUuid> converted;
};

bool isSessionGap(const ActivitySegment& segment) {
    // Only gaps with the session-inactive reason take in converted time; other gaps stay separate.
    return segment.kind == ActivityKind::gap && segment.gapReason == GapReason::sessionInactive;
}

bool touchEitherWay(const ActivitySegment& a, const ActivitySegment& b) {
    return a.end == b.start || b.end == a.start;
}

} // namespace

StitchedSegments stitchInterruptions(QList<ActivitySegment> segments,
                                     const std::optional<QString>& ownBundleIdentifier) {
    // Stores and day readings hand segments over already in order; moving whole segments
    // around is only worth it when they are not.
    if (!std::is_sorted(segments.cbegin(), segments.cend(), segmentPrecedes))
        std::stable_sort(segments.begin(), segments.end(), segmentPrecedes);
    // Without interruptions and session-ending time there is nothing to rewrite. Segments read
    // from the store share each repeated identifier's text, and a day switches between a few
    // applications: a text where an ordinary one already met is (the list keeps it alive, so no
    // other text can be there) is ordinary too, without looking it up again. A few dozen are
    // remembered, so texts that are not shared cost a short search at most.
    constexpr qsizetype kRemembered = 32;
    QVarLengthArray<std::pair<const QChar*, qsizetype>, kRemembered> ordinaryTexts;
    const bool rewritesNothing =
        std::none_of(segments.cbegin(), segments.cend(), [&](const ActivitySegment& segment) {
            if (segment.kind != ActivityKind::work || !segment.application)
                return false;
            const QString& identifier = segment.application->bundleIdentifier;
            const std::pair text{identifier.constData(), identifier.size()};
            if (std::find(ordinaryTexts.cbegin(), ordinaryTexts.cend(), text) !=
                ordinaryTexts.cend())
                return false;
            // Any interruption or session-ending application ends the scan at once, since none_of
            // stops at its first true result.
            if (interruptionKind(segment.application, ownBundleIdentifier) !=
                InterruptionKind::ordinary)
                return true;
            // Past 32 remembered texts, further ordinary ones are simply classified again each
            // time they appear.
            if (ordinaryTexts.size() < kRemembered)
                ordinaryTexts.append(text);
            return false;
        });
    if (rewritesNothing)
        return {std::move(segments), {}};
    return Stitcher(segments, ownBundleIdentifier).run();
}

QList<ActivitySegment> mergeIntoSessionGaps(const QList<ActivitySegment>& segments,
                                            const QSet<QUuid>& convertedIDs) {
    // With nothing converted the input comes back as it is.
    if (convertedIDs.isEmpty())
        return segments;
    QList<ActivitySegment> merged;
    merged.reserve(segments.size());
    for (const ActivitySegment& x : segments) {
        if (merged.isEmpty()) {
            merged.append(x);
            continue;
        }
        // Only the last kept segment is compared, so a converted segment folds only into a gap
        // right beside it in list order.
        ActivitySegment& p = merged.last();
        // A gap followed by a touching converted segment grows over it: a gap 9:00–9:30 and a
        // converted idle 9:30–9:40 leave one gap 9:00–9:40, and the idle copy is dropped.
        if (isSessionGap(p) && convertedIDs.contains(x.id) && touchEitherWay(p, x)) {
            const Instant start = std::min(p.start, x.start);
            const Instant end = std::max(p.end, x.end);
            p.start = start;
            p.end = end;
        } else if (isSessionGap(x) && convertedIDs.contains(p.id) && touchEitherWay(p, x)) {
            // A converted segment followed by a touching gap is replaced by that gap widened over
            // both, so the gap's identifier and fields survive.
            ActivitySegment widened = x;
            widened.start = std::min(p.start, x.start);
            widened.end = std::max(p.end, x.end);
            p = widened;
        } else {
            merged.append(x);
        }
    }
    return merged;
}

} // namespace marrowby
