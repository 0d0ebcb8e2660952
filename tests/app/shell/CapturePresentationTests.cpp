/*
 * Tests how capture status is presented. CapturePresentation::of reduces a runtime state plus a
 * permission to one presentation, and that presentation gives a symbol. sidebarCaptureText formats
 * the matching sidebar line for a locale and zone. MenuBarState lists the tray menu rows for a
 * status and gives each row its title.
 */
#include "shell/model/CapturePresentation.h"
#include "shell/model/MenuBarState.h"
#include "support/TestCalendars.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {
using Kind = CapturePresentation::Kind;
using Permission = CapturePermissionState;
// A pause end given as a Berlin wall time; the texts below are formatted in Berlin with the en_US
// locale.
const Instant kEnd = test::instantAt("2026-03-10T14:30:00", "Europe/Berlin");
} // namespace

// Each row lists the expected presentation, sidebar text and symbol for one pairing of runtime
// state and permission.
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
    // A fixed locale and zone, so the time reads "2:30 PM" on any machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone berlin("Europe/Berlin");
    for (const Case& c : cases) {
        const CaptureStatus status{c.runtime, c.permission};
        const CapturePresentation presentation = CapturePresentation::of(status);
        EXPECT_EQ(presentation, c.presentation) << c.text;
        QString expected = QString::fromUtf8(c.text);
        QString text = sidebarCaptureText(status, english, berlin);
        // Locale data differ on the space before "PM"; the words and the time are what matter.
        text.replace(QChar(0x202F), QLatin1Char(' '));
        expected.replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(text, expected);
        EXPECT_EQ(presentation.symbol(), QLatin1String(c.symbol));
    }
    // A paused presentation carries its end, so two pauses with different ends are unequal.
    EXPECT_NE(CapturePresentation::paused(kEnd), CapturePresentation::paused(std::nullopt));
}

TEST(MenuBarStateTests, RowsFollowPauseAndPermission) {
    using Row = MenuBarState::Row;
    // Active with permission granted: Pause is offered and there is no Restore Access.
    EXPECT_EQ(MenuBarState::rows({CaptureRuntimeState::active(), Permission::granted}),
              (QList<Row>{Row::openReview, Row::pause, Row::settings, Row::quit}));
    // Paused: Resume replaces Pause, and the revoked permission adds Restore Access.
    EXPECT_EQ(
        MenuBarState::rows({CaptureRuntimeState::paused(std::nullopt), Permission::revoked}),
        (QList<Row>{Row::openReview, Row::resume, Row::restoreAccess, Row::settings, Row::quit}));
    // Stopped still offers Pause, not Resume.
    EXPECT_EQ(
        MenuBarState::rows({CaptureRuntimeState::stopped(), Permission::notGranted}),
        (QList<Row>{Row::openReview, Row::pause, Row::restoreAccess, Row::settings, Row::quit}));
    EXPECT_EQ(MenuBarState::title(Row::restoreAccess), QString::fromUtf8("Restore Access\u2026"));
    EXPECT_EQ(MenuBarState::title(Row::settings), QString::fromUtf8("Settings\u2026"));
    EXPECT_EQ(MenuBarState::title(Row::openReview), QStringLiteral("Open Review"));
    // The Quit title is built from the application name, so the name is set before the title is
    // asked for.
    QCoreApplication::setApplicationName(QStringLiteral("Marrowby"));
    EXPECT_EQ(MenuBarState::title(Row::quit), QStringLiteral("Quit Marrowby"));
}
