/*
 * Tests the text functions behind the capture settings and onboarding screens: permission
 * sentences and badge words, browser-context reasons, window-title source sentences, the GNOME
 * extension install offer, and the onboarding accessibility page. None of them needs a store or a
 * fixture. Most tests build a table of cases, compare exact strings and stream the case data on
 * failure so that the failing row can be found.
 */
#include "onboarding/model/OnboardingPages.h"
#include "settings/model/CaptureSettingsTexts.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace CaptureSettingsTexts;
using State = CapturePermissionState;

// Titles count as recorded only when access is granted and the titles flag is true; every other
// state says they aren't recorded, whatever the flag.
TEST(CaptureSettingsTexts, TheStatusSaysWhetherTitlesAreReallyRecorded) {
    const QString recorded = QStringLiteral("Window and document titles are being recorded.");
    const QString notRecorded = QStringLiteral("Window and document titles aren't recorded.");
    struct Case {
        State state;
        bool titles;
        QString text;
        QString badge;
    };
    // The badge depends only on the state: notGranted and revoked share "Not granted".
    for (const Case& c : {Case{State::granted, true, recorded, "Granted"},
                          Case{State::granted, false, notRecorded, "Granted"},
                          Case{State::notGranted, true, notRecorded, "Not granted"},
                          Case{State::revoked, true, notRecorded, "Not granted"},
                          Case{State::awaitingUserAction, true,
                               "Waiting for access to window titles to be granted.", "Waiting"}}) {
        // Streams the state as a number and the titles flag, because a loop over cases gives no
        // other clue to which row failed.
        EXPECT_EQ(accessibilityStatusText(c.state, c.titles), c.text) << int(c.state) << c.titles;
        EXPECT_EQ(permissionStatusWord(c.state), c.badge);
    }
    // The application name is put into the sentence as given.
    EXPECT_EQ(applicationContextDetail(QStringLiteral("Marrowby")),
              QStringLiteral("Always on. Marrowby needs it to know what you were working in."));
    // Exactly two browser-context choices, "Off" first; the last one is enabled.
    ASSERT_EQ(browserContextChoices().size(), 2);
    EXPECT_EQ(browserContextChoices().first().title, QStringLiteral("Off"));
    EXPECT_TRUE(browserContextChoices().last().enabled);
}

TEST(CaptureSettingsTexts, TheBrowserRowNamesWhatIsReallyMissing) {
    using Browser = BrowserContextState;
    // The same list of browsers appears in several expected sentences, so it is built once.
    const QString browsers =
        QStringLiteral("Firefox, Chromium, Google Chrome, Brave, Microsoft Edge or Vivaldi");
    // This sentence already ends by asking to choose Domain only again, so the refused case
    // without a browser gets no extra suffix.
    const QString noBrowser = QStringLiteral("Browser context needs ") + browsers +
                              QStringLiteral(" open. Open one, then choose Domain only again.");
    const QString accessibility =
        QStringLiteral("Browser context needs your desktop's accessibility turned on and ") +
        browsers + QStringLiteral(" open.");
    const QString noPages = QStringLiteral(
        "Your browser doesn't show its pages to accessibility tools yet. Restart it now that "
        "accessibility is on; start Chromium-based browsers with --force-renderer-accessibility.");
    // Added only when enabled is false: compare the refused and "on" rows for needsPermission and
    // denied.
    const QString again = QStringLiteral(" Then choose Domain only again.");
    struct Case {
        const char* name;
        Browser state;
        bool enabled;
        bool browserRunning;
        std::optional<QString> reason;
    };
    // Active and off give no reason whatever browserRunning says; unavailable gives a fixed
    // sentence whatever the flags are.
    const Case cases[] = {
        // Nothing to restart when nothing runs: the step left is to open a browser.
        {"no browser, refused", Browser::needsPermission, false, false, noBrowser},
        {"no browser, on", Browser::needsPermission, true, false,
         QStringLiteral("Browser context needs ") + browsers + QStringLiteral(" open.")},
        {"a browser waiting for accessibility", Browser::needsPermission, false, true,
         accessibility + again},
        // A running browser that shows no page is the one to restart.
        {"a browser without pages, refused", Browser::denied, false, true, noPages + again},
        {"a browser without pages, on", Browser::denied, true, true, noPages},
        {"working", Browser::active, true, true, std::nullopt},
        {"working, the browser since closed", Browser::active, true, false, std::nullopt},
        {"off", Browser::off, false, true, std::nullopt},
        {"no reader", Browser::unavailable, false, false,
         QStringLiteral("The browser's domain can't be read on this computer.")},
    };
    // The case name is streamed so a failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(browserContextReason(c.state, c.enabled, c.browserRunning), c.reason) << c.name;
}

TEST(WindowTitleSourceTexts, SayWhereTitlesComeFromOrWhyTheyCannotBeRead) {
    // For wlroots with access granted, the sentence names the compositor's window list.
    const WindowTitleSource sway{WindowTitleSourceKind::wlroots, QStringLiteral("sway")};
    EXPECT_EQ(windowTitleSourceText(sway, true),
              QStringLiteral("Window titles come from sway's window list."));
    // On an xwaylandOnly desktop the sentence says titles cannot be read, and it names the
    // desktop.
    const WindowTitleSource weston{WindowTitleSourceKind::xwaylandOnly, QStringLiteral("Weston")};
    EXPECT_EQ(windowTitleSourceText(weston, false),
              QStringLiteral("Weston does not tell applications which window is in front, so "
                             "window titles cannot be read here."));
    // A desktop that does not name itself is still explained.
    EXPECT_TRUE(windowTitleSourceText({WindowTitleSourceKind::wlroots, {}}, false)
                    .startsWith(QStringLiteral("This desktop does not share its window list")));
    // A default-constructed source, with access granted, yields the X11 sentence.
    EXPECT_EQ(windowTitleSourceText({}, true), QStringLiteral("Window titles are read from X11."));
}

// The extension state chooses the GNOME sentence: notInstalled gives the install instruction,
// installed the turn-it-on instruction, running the source sentence whether or not access is
// granted. With no known state the granted flag decides between "missing" and "running".
TEST(WindowTitleSourceTexts, OnGnomeTheExtensionsStateDecidesTheSentenceAndTheInstallOffer) {
    using State = DesktopExtensionState;
    const WindowTitleSource gnome{WindowTitleSourceKind::gnomeShell, QStringLiteral("GNOME")};
    const QString running =
        QStringLiteral("Window titles come from the Marrowby GNOME Shell extension.");
    const QString missing = QStringLiteral(
        "GNOME Shell shares window titles only through the Marrowby extension. Install it, turn "
        "it on in Extensions, then check again.");
    const QString installed = QStringLiteral(
        "The Marrowby extension is installed but GNOME Shell does not run it yet. Turn it on in "
        "Extensions (GNOME lists it after you log out and back in), then check again.");
    struct Case {
        std::optional<State> state;
        bool granted;
        QString text;
        bool offersInstall;
    };
    // Only notInstalled offers the install; an unknown state shows the missing sentence but offers
    // nothing.
    const Case cases[] = {
        {State::notInstalled, false, missing, true}, {State::installed, false, installed, false},
        {State::running, false, running, false},     {State::running, true, running, false},
        {std::nullopt, false, missing, false},       {std::nullopt, true, running, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowTitleSourceText(gnome, c.granted, c.state), c.text);
        EXPECT_EQ(offersExtensionInstall(gnome, c.state), c.offersInstall);
    }
    // Desktops that need no extension never offer one.
    for (auto kind : {WindowTitleSourceKind::x11, WindowTitleSourceKind::wlroots,
                      WindowTitleSourceKind::kwin, WindowTitleSourceKind::xwaylandOnly})
        EXPECT_FALSE(offersExtensionInstall({kind, {}}, State::notInstalled));
}

// The onboarding accessibility page puts the source's sentence into its detail: granted KWin ends
// with the script sentence, and not granted mentions that the script did not run.
TEST(OnboardingPages, TheAccessibilityPageNamesTheSourceInUse) {
    const WindowTitleSource kwin{WindowTitleSourceKind::kwin, QStringLiteral("KDE Plasma")};
    const auto granted = onboardingPageHeader(OnboardingModel::Step::accessibility, true,
                                              QStringLiteral("Marrowby"), kwin);
    EXPECT_TRUE(granted.detail.endsWith(QStringLiteral(
        "Window titles come from KWin, through a small script Marrowby loads into it.")))
        << granted.detail.toStdString();
    const auto missing = onboardingPageHeader(OnboardingModel::Step::accessibility, false,
                                              QStringLiteral("Marrowby"), kwin);
    EXPECT_TRUE(
        missing.detail.contains(QStringLiteral("KWin did not run Marrowby's window script")))
        << missing.detail.toStdString();
}

} // namespace
} // namespace marrowby
