/*
 * Checks the pure conversions from platform provider data to capture values: building a frontmost
 * snapshot from a running application, turning system notifications into boundaries, the rule for
 * a focused-window reading, and that equal provider values hash alike.
 */
#include "capture/BrowserDomainReading.h"
#include "capture/FocusedWindowReading.h"
#include "capture/RunningApplication.h"
#include "capture/SupportedBrowser.h"
#include "capture/SystemBoundaryNotification.h"

#include <gtest/gtest.h>

using namespace marrowby;

// The identifier is trimmed and inner whitespace in the name collapsed, and a blank name falls
// back to the identifier. With no usable identifier the identifier becomes unknown, and a present
// name passes through untouched while a missing one gets a fixed fallback. An application whose
// last field is true yields no snapshot.
TEST(FrontmostSnapshot, BuildsTheIdentityAndFallsBackForUnidentifiedApplications) {
    const Instant at(800000000.5);
    const struct {
        RunningApplication application;
        std::optional<ApplicationIdentity> expected;
    } cases[] = {
        {{"  org.gnome.TextEditor ", "Text  Editor", 41, false},
         ApplicationIdentity{"org.gnome.TextEditor", "Text Editor"}},
        {{"org.example.Tool", "  ", 42, false},
         ApplicationIdentity{"org.example.Tool", "org.example.Tool"}},
        {{std::nullopt, "  Raw\tName ", 43, false}, ApplicationIdentity{"unknown", "  Raw\tName "}},
        {{"   ", std::nullopt, 44, false}, ApplicationIdentity{"unknown", "Unknown application"}},
        {{"org.kde.plasmashell", "Plasma", 45, true}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto snapshot = frontmostSnapshot(c.application, at);
        if (!c.expected) {
            EXPECT_FALSE(snapshot.has_value());
            continue;
        }
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(*snapshot,
                  (FrontmostApplicationSnapshot{*c.expected, c.application.processIdentifier, at}));
    }
}

// The notifications come in sleep, wake, session-inactive, session-active order. Each is stamped
// with the instant it was received, and that instant takes part in equality.
TEST(SystemBoundaries, EachNotificationBecomesItsBoundaryStampedOnReceipt) {
    const Instant at(1000.25);
    const QList<SystemBoundary> expected = {
        SystemBoundary::activitySuspended(GapReason::systemSleep, at),
        SystemBoundary::activityResumed(SystemResumeCause::systemWake, at),
        SystemBoundary::activitySuspended(GapReason::sessionInactive, at),
        SystemBoundary::activityResumed(SystemResumeCause::sessionActive, at),
    };
    QList<SystemBoundary> boundaries;
    for (auto notification : boundaryNotifications())
        boundaries.append(boundaryFor(notification, at));
    EXPECT_EQ(boundaries, expected);
    EXPECT_NE(boundaries[0], SystemBoundary::activitySuspended(GapReason::systemSleep, at + 1));
}

// A reading with neither a title nor a document collapses to unavailable. A document alone still
// counts as a window with no title.
TEST(FocusedWindowReadings, AWindowNeedsATitleOrADocument) {
    EXPECT_EQ(FocusedWindowReading::window(std::nullopt, std::nullopt),
              FocusedWindowReading::unavailable());
    const auto documentOnly = FocusedWindowReading::window(std::nullopt, "file:///tmp/a.txt");
    EXPECT_EQ(documentOnly.kind, FocusedWindowReading::Kind::window);
    EXPECT_FALSE(documentOnly.title.has_value());
}

// For each provider value type, equal values give equal hashes.
TEST(ProviderValues, EqualValuesHashAlike) {
    const Instant at(5.0);
    const auto a = BrowserDomainReading::failed(-1708);
    EXPECT_EQ(qHash(a), qHash(BrowserDomainReading::failed(-1708)));
    EXPECT_EQ(qHash(FocusedWindowReading::window("T", std::nullopt)),
              qHash(FocusedWindowReading::window("T", std::nullopt)));
    EXPECT_EQ(qHash(SystemBoundary::activityResumed(SystemResumeCause::systemWake, at)),
              qHash(SystemBoundary::activityResumed(SystemResumeCause::systemWake, at)));
    const FrontmostApplicationSnapshot snapshot{{"a", "A"}, 1, at};
    EXPECT_EQ(qHash(snapshot), qHash(FrontmostApplicationSnapshot{{"a", "A"}, 1, at}));
    EXPECT_EQ(qHash(SupportedBrowser::all()[0]), qHash(SupportedBrowser::all()[0]));
}
