/*
 * Tests interruptionKind and stitchInterruptions, which rework runs of brief system or
 * own-application segments lying between pieces of work. interruptionKind classes an application
 * by its exact bundle text as sessionEnding, interruption or ordinary; the own identifier counts
 * as an interruption only when one is passed. stitchInterruptions returns the segments in time
 * order and credits a touching run of interruptions to the work just before it. When work follows
 * directly, the run's first 120 s become work and the rest idle; otherwise the whole run is idle
 * with the predecessor's context. Runs with no predecessor are absorbed when at most 120 s and
 * become bare idle when longer, and session-ending time folds into a touching session gap.
 */
#include "ReviewTestData.h"
#include "review/engine/InterruptionStitching.h"
#include "review/engine/StableDerivedID.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

const QString kEditor = QStringLiteral("org.example.Editor");
const QString kSpotlight = QStringLiteral("com.apple.Spotlight");
// Passed as the own identifier in most calls, and what ownBundleIdentifier is expected to return.
const QString kOwn = QStringLiteral("dev.tamberwick.marrowby");

// Editor work with a title, a browser domain and application-and-window evidence, so a credited
// piece can be checked to take over all of these from it.
ActivitySegment editorWork(QUuid segmentID, double from, double to) {
    ActivitySegment s = work(segmentID, kEditor, from, to, QStringLiteral("Plan.txt"),
                             QStringLiteral("docs.example.org"));
    s.evidence = ContextEvidence::applicationAndWindow;
    return s;
}

// An interruption member whose origin and zone differ from editorWork's, so checks can tell the
// member's own fields from those taken from the credited segment.
ActivitySegment agent(QUuid segmentID, const QString& bundle, double from, double to) {
    ActivitySegment s = work(segmentID, bundle, from, to, QStringLiteral("Agent window"));
    s.origin = SegmentOrigin::manual; // pieces keep the member's own origin and zone
    s.timeZone = SegmentTimeZone{QStringLiteral("Europe/Lisbon"), 0};
    return s;
}

// Expects `piece` to be a piece of `member` credited to the editor segment `credited`.
void expectCredited(const ActivitySegment& piece, const ActivitySegment& member,
                    const ActivitySegment& credited, ActivityKind kind, double from, double to) {
    EXPECT_EQ(piece.kind, kind);
    EXPECT_EQ(piece.start, at(from));
    EXPECT_EQ(piece.end, at(to));
    // A piece covering its whole member keeps the member's identifier; a partial piece, such as
    // 1800–1920 of an 1800–2100 member, gets stableDerivedID of the member and the piece's bounds.
    EXPECT_EQ(piece.id, (at(from) == member.start && at(to) == member.end)
                            ? member.id
                            : stableDerivedID(member.id, at(from), at(to)));
    EXPECT_EQ(piece.application, credited.application);
    EXPECT_EQ(piece.context, credited.context);
    EXPECT_EQ(piece.browserDomain, credited.browserDomain);
    EXPECT_EQ(piece.evidence, credited.evidence);
    // Origin and zone stay the member's while application, context, domain and evidence come from
    // the credited segment.
    EXPECT_EQ(piece.origin, member.origin);
    EXPECT_EQ(piece.timeZone, member.timeZone);
    EXPECT_EQ(piece.gapReason, std::nullopt);
}

// A bare idle piece keeps the member's identifier, bounds, origin and zone but carries no
// application, context, domain or evidence.
void expectBareIdle(const ActivitySegment& piece, const ActivitySegment& member) {
    EXPECT_EQ(piece.id, member.id);
    EXPECT_EQ(piece.kind, ActivityKind::idle);
    EXPECT_EQ(piece.start, member.start);
    EXPECT_EQ(piece.end, member.end);
    EXPECT_EQ(piece.application, std::nullopt);
    EXPECT_TRUE(piece.context.isNone());
    EXPECT_EQ(piece.browserDomain, std::nullopt);
    EXPECT_EQ(piece.evidence, ContextEvidence::none);
    EXPECT_EQ(piece.origin, member.origin);
    EXPECT_EQ(piece.timeZone, member.timeZone);
}

} // namespace

TEST(InterruptionKind, ClassesOfApplications) {
    struct Case {
        std::optional<QString> bundle;
        std::optional<QString> own;
        InterruptionKind kind;
    };
    // Matching is on exact text, so the dock in capitals is ordinary. The own bundle is an
    // interruption only when the own identifier is also passed, and a missing application is
    // ordinary.
    const std::vector<Case> cases{
        {std::nullopt, kOwn, InterruptionKind::ordinary},
        {QStringLiteral("com.apple.loginwindow"), kOwn, InterruptionKind::sessionEnding},
        {QStringLiteral("com.apple.ScreenSaver.Engine"), kOwn, InterruptionKind::sessionEnding},
        {QStringLiteral("light-locker"), kOwn, InterruptionKind::sessionEnding},
        {QStringLiteral("xscreensaver"), kOwn, InterruptionKind::sessionEnding},
        {QStringLiteral("i3lock"), std::nullopt, InterruptionKind::sessionEnding},
        {QStringLiteral("com.apple.dock"), std::nullopt, InterruptionKind::interruption},
        {QStringLiteral("com.apple.AirPlayUIAgent"), kOwn, InterruptionKind::interruption},
        {QStringLiteral("org.kde.krunner"), kOwn, InterruptionKind::interruption},
        {QStringLiteral("org.gnome.Shell"), kOwn, InterruptionKind::interruption},
        {QStringLiteral("rofi"), kOwn, InterruptionKind::interruption},
        {QStringLiteral("dunst"), kOwn, InterruptionKind::interruption},
        {QStringLiteral("com.apple.DOCK"), kOwn, InterruptionKind::ordinary}, // exact text
        {kOwn, kOwn, InterruptionKind::interruption},
        {kOwn, std::nullopt, InterruptionKind::ordinary},
        {kEditor, kOwn, InterruptionKind::ordinary},
    };
    for (const Case& c : cases) {
        const std::optional<ApplicationIdentity> application =
            c.bundle ? std::optional(app(*c.bundle)) : std::nullopt;
        // The streamed bundle names the failing case, or none for the missing application.
        EXPECT_EQ(interruptionKind(application, c.own), c.kind)
            << (c.bundle ? c.bundle->toStdString() : "none");
    }
    EXPECT_EQ(ownBundleIdentifier(), kOwn);
    // Only a lower bound on the size is checked, so the list can grow without breaking the test.
    EXPECT_EQ(transientSystemBundleIdentifiers().size() >= 11, true);
}

TEST(StitchInterruptions, ShortInterruptionBetweenWorkIsCreditedToThePredecessor) {
    const auto before = editorWork(id(1), 0, 1800);
    const auto spotlight = agent(id(2), kSpotlight, 1800, 1840);
    const auto after = editorWork(id(3), 1840, 3600);
    // The input is out of order and comes back sorted. The 40 s run is under 120 s, so it is
    // credited whole as work and keeps the member's identifier; the work on either side is
    // unchanged and nothing is absorbed.
    const StitchedSegments result = stitchInterruptions({after, spotlight, before}, kOwn);
    ASSERT_EQ(result.stitched.size(), 3);
    EXPECT_EQ(result.stitched[0], before);
    expectCredited(result.stitched[1], spotlight, before, ActivityKind::work, 1800, 1840);
    EXPECT_EQ(result.stitched[2], after);
    EXPECT_TRUE(result.absorbed.isEmpty());
}

TEST(StitchInterruptions, LongRunBecomesWorkForItsFirst120SecondsThenIdle) {
    const auto before = editorWork(id(1), 0, 1800);
    const auto spotlight = agent(id(2), kSpotlight, 1800, 2100);
    const auto after = editorWork(id(3), 2100, 3600);
    // The 300 s run is cut 120 s in: 1800–1920 is work and 1920–2100 idle, both with the editor's
    // context. Neither piece covers the whole member, so both get derived identifiers.
    const auto result = stitchInterruptions({before, spotlight, after}, kOwn);
    ASSERT_EQ(result.stitched.size(), 4);
    expectCredited(result.stitched[1], spotlight, before, ActivityKind::work, 1800, 1920);
    expectCredited(result.stitched[2], spotlight, before, ActivityKind::idle, 1920, 2100);
    EXPECT_NE(result.stitched[1].id, spotlight.id);
    EXPECT_NE(result.stitched[2].id, spotlight.id);
}

TEST(StitchInterruptions, TouchingInterruptionsFormOneRun) {
    const auto before = editorWork(id(1), 0, 600);
    const auto dock = agent(id(2), QStringLiteral("com.apple.dock"), 600, 630);
    const auto own = agent(id(3), kOwn, 630, 690);
    const auto after = editorWork(id(4), 690, 1200);
    // Dock then own application touch and form one 90 s run, so each member is credited in full as
    // work.
    const auto result = stitchInterruptions({before, dock, own, after}, kOwn);
    ASSERT_EQ(result.stitched.size(), 4);
    expectCredited(result.stitched[1], dock, before, ActivityKind::work, 600, 630);
    expectCredited(result.stitched[2], own, before, ActivityKind::work, 630, 690);

    // A run of 100 s and 80 s: the limit falls 20 s into the second member.
    const auto first = agent(id(2), kSpotlight, 600, 700);
    const auto second = agent(id(3), QStringLiteral("dunst"), 700, 780);
    // The 120 s limit counts from the run's start, not per member: 100 s of the first plus 20 s of
    // the second is work and the second's last 60 s idle, giving five segments.
    const auto long3 =
        stitchInterruptions({before, first, second, editorWork(id(4), 780, 900)}, kOwn);
    ASSERT_EQ(long3.stitched.size(), 5);
    expectCredited(long3.stitched[1], first, before, ActivityKind::work, 600, 700);
    expectCredited(long3.stitched[2], second, before, ActivityKind::work, 700, 720);
    expectCredited(long3.stitched[3], second, before, ActivityKind::idle, 720, 780);
}

TEST(StitchInterruptions, WithoutQualifyingSuccessorTheRunIsIdleWithThePredecessorsContext) {
    const auto before = editorWork(id(1), 0, 600);
    const auto spotlight = agent(id(2), kSpotlight, 600, 640);
    // No tail gives work that touches the run's end: a sleep gap, idle, editor work 1 ms late,
    // nothing at all, or a session-ending segment. Each time the 40 s run turns idle yet keeps the
    // predecessor's context, and nothing is absorbed.
    const std::vector<std::pair<const char*, QList<ActivitySegment>>> endings{
        {"gap", {gap(id(3), 640, 900, GapReason::systemSleep)}},
        {"idle", {idle(id(3), 640, 900)}},
        {"hole", {editorWork(id(3), 640.001, 900)}},
        {"end of list", {}},
        {"session-ending", {agent(id(3), QStringLiteral("com.apple.loginwindow"), 640, 700)}},
    };
    for (const auto& [name, tail] : endings) {
        const auto result =
            stitchInterruptions(QList<ActivitySegment>{before, spotlight} + tail, kOwn);
        ASSERT_GE(result.stitched.size(), 2) << name;
        expectCredited(result.stitched[1], spotlight, before, ActivityKind::idle, 600, 640);
        EXPECT_TRUE(result.absorbed.isEmpty()) << name;
    }
}

TEST(StitchInterruptions, WithoutPredecessorShortRunsAreAbsorbedLongOnesBecomeBareIdle) {
    const QString centre = QStringLiteral("com.apple.notificationcenterui");
    struct Case {
        const char* name;
        QList<ActivitySegment> leading;
        double length;
        bool absorbed;
    };
    // None of the leading lists ends in work touching the run: nothing, idle, a login window, or
    // an interruption or work ending before 0. Runs up to and including 120 s are absorbed, 120.5
    // s and more become bare idle.
    const std::vector<Case> cases{
        {"start of list, 40 s", {}, 40, true},
        {"start of list, exactly 120 s", {}, 120, true},
        {"start of list, 120.5 s", {}, 120.5, false},
        {"start of list, 3 min", {}, 180, false},
        {"after idle, 40 s", {idle(id(9), -60, 0)}, 40, true},
        {"after idle, 3 min", {idle(id(9), -60, 0)}, 180, false},
        {"after login window",
         {agent(id(9), QStringLiteral("com.apple.loginwindow"), -60, 0)},
         40,
         true},
        {"after another interruption app with a hole",
         {agent(id(9), kSpotlight, -60, -1)},
         40,
         true},
        {"after work in a hole", {editorWork(id(9), -60, -0.5)}, 40, true},
    };
    for (const Case& c : cases) {
        // The member always starts at 0 with editor work right after it, so only what comes before
        // and the run's length vary between cases.
        const auto member = agent(id(2), centre, 0, c.length);
        const auto after = editorWork(id(3), c.length, c.length + 600);
        const auto result = stitchInterruptions(c.leading + QList{member, after}, kOwn);
        const auto found =
            std::find_if(result.stitched.cbegin(), result.stitched.cend(),
                         [&](const ActivitySegment& s) { return s.id == member.id; });
        ASSERT_NE(found, result.stitched.cend()) << c.name;
        // An absorbed member is returned unchanged in stitched and also listed in absorbed.
        if (c.absorbed) {
            EXPECT_EQ(*found, member) << c.name;
            EXPECT_EQ(result.absorbed, QList<ActivitySegment>{member}) << c.name;
        } else {
            expectBareIdle(*found, member);
            EXPECT_TRUE(result.absorbed.isEmpty()) << c.name;
        }
    }
}

TEST(StitchInterruptions, OwnApplicationIsOrdinaryWithoutOwnIdentifier) {
    const auto before = editorWork(id(1), 0, 600);
    const auto own = agent(id(2), kOwn, 600, 640);
    const auto after = editorWork(id(3), 640, 900);
    // Without an own identifier the own application is ordinary and the list passes through
    // unchanged; with one, the same segment takes the editor's application.
    EXPECT_EQ(stitchInterruptions({before, own, after}, std::nullopt).stitched,
              (QList<ActivitySegment>{before, own, after}));
    EXPECT_EQ(stitchInterruptions({before, own, after}, kOwn).stitched[1].application,
              before.application);
}

TEST(StitchInterruptions, SessionEndingTimeFoldsIntoATouchingSessionGap) {
    const auto login = agent(id(1), QStringLiteral("com.apple.loginwindow"), 0, 300);
    const auto sessionGap = gap(id(2), 300, 3600, GapReason::sessionInactive);
    // The 300 s login ends where a sessionInactive gap starts, so the result is the gap alone,
    // keeping its identifier, reason and end, with its start moved back to 0.
    auto result = stitchInterruptions({login, sessionGap}, kOwn);
    ASSERT_EQ(result.stitched.size(), 1);
    ActivitySegment widened = sessionGap;
    widened.start = login.start;
    EXPECT_EQ(result.stitched[0], widened);

    // The other order: the gap first, then the locker; and a run of lockers folds one by one.
    const auto gapFirst = gap(id(3), 0, 300, GapReason::sessionInactive);
    const auto locker = agent(id(4), QStringLiteral("light-locker"), 300, 400);
    const auto saver = agent(id(5), QStringLiteral("com.apple.ScreenSaver.Engine"), 400, 500);
    // The gap at 0–300 takes the locker and then the saver, growing to 0–500 under its own
    // identifier.
    result = stitchInterruptions({gapFirst, locker, saver}, kOwn);
    ASSERT_EQ(result.stitched.size(), 1);
    EXPECT_EQ(result.stitched[0].id, gapFirst.id);
    EXPECT_EQ(result.stitched[0].start, at(0));
    EXPECT_EQ(result.stitched[0].end, at(500));

    // Without a session gap it stays idle under its own identifier; another gap reason does
    // not take it either.
    const auto sleepGap = gap(id(6), 300, 900, GapReason::systemSleep);
    // A sleep gap does not take the login; the gap comes back unchanged and the login stays a
    // separate segment.
    result = stitchInterruptions({login, sleepGap}, kOwn);
    ASSERT_EQ(result.stitched.size(), 2);
    expectBareIdle(result.stitched[0], login);
    EXPECT_EQ(result.stitched[1], sleepGap);
}

TEST(StitchInterruptions, SegmentsWithoutApplicationPassUnchangedAndEmptyGivesEmpty) {
    ActivitySegment workWithoutApp = idle(id(1), 0, 60);
    workWithoutApp.kind = ActivityKind::work;
    // Work without an application is not an interruption and passes unchanged beside idle and a
    // gap; an empty list gives an empty stitched and an empty absorbed list.
    const QList<ActivitySegment> input{workWithoutApp, idle(id(2), 60, 120),
                                       gap(id(3), 120, 180, GapReason::sessionInactive)};
    EXPECT_EQ(stitchInterruptions(input, kOwn).stitched, input);
    EXPECT_EQ(stitchInterruptions({}, kOwn), StitchedSegments{});
}
