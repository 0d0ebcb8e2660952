/*
 * Tests how a capture status becomes the texts and symbols shown to the user: the sidebar line,
 * the status text, the held-capture explanation and the quit warning. A status combines a runtime
 * state, a permission and an optional save failure. Most checks walk a table of cases, each giving
 * the expected presentation, text and symbol for one combination.
 */
#include "app/AppEnvironment.h"
#include "app/CapturePresentation.h"
#include "support/TestCalendars.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {
using Kind = CapturePresentation::Kind;
using Permission = CapturePermissionState;
// A fixed pause end of 14:30 in Berlin. Formatted in Berlin time with a US English locale, it
// reads 2:30 PM.
const Instant kEnd = test::instantAt("2026-03-10T14:30:00", "Europe/Berlin");
} // namespace

// The runtime state decides first. Active with any permission other than granted is limited, while
// paused and stopped ignore the permission.
TEST(CapturePresentationTests, SidebarLineTextAndSymbolForEveryCaptureState) {
    struct Case {
        CaptureRuntimeState runtime;
        Permission permission;
        CapturePresentation presentation;
        const char* text;
        const char* symbol;
    };
    const Case cases[] = {
        {CaptureRuntimeState::active(), Permission::granted, CapturePresentation::active(),
         "Capturing", "record.circle"},
        {CaptureRuntimeState::active(), Permission::notGranted, CapturePresentation::limited(),
         "Work context is limited", "circle.lefthalf.filled"},
        {CaptureRuntimeState::active(), Permission::awaitingUserAction,
         CapturePresentation::limited(), "Work context is limited", "circle.lefthalf.filled"},
        {CaptureRuntimeState::active(), Permission::revoked, CapturePresentation::limited(),
         "Work context is limited", "circle.lefthalf.filled"},
        // A pause wins over a missing permission.
        {CaptureRuntimeState::paused(std::nullopt), Permission::revoked,
         CapturePresentation::paused(std::nullopt), "Capture paused", "pause.circle"},
        {CaptureRuntimeState::paused(kEnd), Permission::granted, CapturePresentation::paused(kEnd),
         "Capture paused until 2:30\u202fPM", "pause.circle"},
        {CaptureRuntimeState::stopped(), Permission::granted, CapturePresentation::stopped(),
         "Not capturing", "stop.circle"},
        {CaptureRuntimeState::stopped(), Permission::notGranted, CapturePresentation::stopped(),
         "Not capturing", "stop.circle"},
    };
    // A fixed US English locale and the Berlin zone make the expected 12-hour time match kEnd
    // whatever the machine's settings are.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone berlin("Europe/Berlin");
    for (const Case& c : cases) {
        const CaptureStatus status{c.runtime, c.permission};
        const CapturePresentation presentation = CapturePresentation::of(status);
        // Streaming the case's text into the failure message tells failing rows apart.
        EXPECT_EQ(presentation, c.presentation) << c.text;
        QString expected = QString::fromUtf8(c.text);
        QString text = sidebarCaptureText(status, english, berlin);
        // Locale data differ on the space before "PM"; the words and the time are what matter.
        text.replace(QChar(0x202F), QLatin1Char(' '));
        expected.replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(text, expected);
        EXPECT_EQ(presentation.symbol(), QLatin1String(c.symbol));
    }
    // A pause's end time takes part in equality, so a pause with an end and one without differ.
    EXPECT_NE(CapturePresentation::paused(kEnd), CapturePresentation::paused(std::nullopt));
}

// A save failure turns active and paused states into a held-recording line, with the failure's
// reason in parentheses. The other failure has no reason to add, and stopped wins over any
// failure.
TEST(CapturePresentationTests, FailingSavesHoldRecordingWhateverElseCaptureIsDoing) {
    struct Case {
        CaptureRuntimeState runtime;
        Permission permission;
        std::optional<CaptureSaveFailure> failure;
        const char* text;
        const char* symbol;
    };
    const Case cases[] = {
        {CaptureRuntimeState::active(), Permission::granted, CaptureSaveFailure::diskFull,
         "Recording held: store cannot be written (disk full)", "exclamationmark.triangle"},
        {CaptureRuntimeState::active(), Permission::notGranted, CaptureSaveFailure::readOnly,
         "Recording held: store cannot be written (read-only)", "exclamationmark.triangle"},
        // What is held is at risk during a pause too.
        {CaptureRuntimeState::paused(kEnd), Permission::granted, CaptureSaveFailure::other,
         "Recording held: store cannot be written", "exclamationmark.triangle"},
        // Once stopped there is nothing left to hold.
        {CaptureRuntimeState::stopped(), Permission::granted, CaptureSaveFailure::diskFull,
         "Not capturing", "stop.circle"},
    };
    for (const Case& c : cases) {
        // sidebarCaptureText is called here without a locale or zone. None of these expected texts
        // contains a time, even the paused case.
        const CaptureStatus status{c.runtime, c.permission, c.failure};
        EXPECT_EQ(sidebarCaptureText(status), QLatin1String(c.text));
        EXPECT_EQ(CapturePresentation::of(status).symbol(), QLatin1String(c.symbol));
    }
    // The menus and the tray say the same.
    const std::pair<CaptureSaveFailure, const char*> lines[] = {
        {CaptureSaveFailure::diskFull, "Recording held: store cannot be written (disk full)"},
        {CaptureSaveFailure::readOnly, "Recording held: store cannot be written (read-only)"},
        {CaptureSaveFailure::other, "Recording held: store cannot be written"},
    };
    // Each failure kind is checked with an active, granted status, so only the failure can change
    // the text.
    for (const auto& [failure, line] : lines)
        EXPECT_EQ(CaptureSession::statusText(
                      {CaptureRuntimeState::active(), Permission::granted, failure}),
                  QLatin1String(line));
    EXPECT_EQ(heldCaptureExplanation(CaptureSaveFailure::diskFull),
              "Recording is held because the local store cannot be written: the disk is full. "
              "What is recorded waits in memory and is saved as soon as the store accepts it "
              "again. Free some space on the disk.");
}

// A warning needs three things at once: a save failure, a runtime state other than stopped, and
// something unsaved. Each of the first three checks leaves out one of them.
TEST(CapturePresentationTests, QuitWarnsOnlyWhileSavesFailAndSomethingIsUnsaved) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const CaptureStatus held{CaptureRuntimeState::active(), Permission::granted,
                             CaptureSaveFailure::diskFull};
    const CaptureStatus saving{CaptureRuntimeState::active(), Permission::granted};
    const CaptureStatus stopped{CaptureRuntimeState::stopped(), Permission::granted,
                                CaptureSaveFailure::diskFull};
    EXPECT_FALSE(quitWarning(saving, {9, 19}, english));
    EXPECT_FALSE(quitWarning(held, {0, 0}, english));
    EXPECT_FALSE(quitWarning(stopped, {9, 19}, english));

    // {9, 19} is 9 segments and 19 seconds of activity, rendered as "9 segments, 19s" in the
    // warning text.
    const std::optional<QuitWarning> warning = quitWarning(held, {9, 19}, english);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text, "Quitting now loses 9 segments, 19s of activity that could not be "
                             "saved.");
    EXPECT_EQ(warning->informativeText,
              "The local store cannot be written: the disk is full. Keep Marrowby running and "
              "what it recorded is saved as soon as the store accepts it again. Free some space "
              "on the disk.");
    EXPECT_EQ(warning->keepRunningTitle, "Keep Running");
    EXPECT_EQ(warning->quitAnywayTitle, "Quit Anyway");

    // Fractions below a second show as 0s, and only the two largest units are kept. So 125 s gives
    // 2m 5s, and 3 h plus 125 s gives 3h 2m, dropping the 5 s.
    const std::pair<UnsavedCapture, const char*> amounts[] = {
        {{1, 0.4}, "1 segment, 0s of activity"},
        {{2, 125}, "2 segments, 2m 5s of activity"},
        {{40, 3 * 3600 + 125}, "40 segments, 3h 2m of activity"},
    };
    for (const auto& [unsaved, text] : amounts)
        EXPECT_EQ(unsavedCaptureAmount(unsaved, english), QLatin1String(text));
}
