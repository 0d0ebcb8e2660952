#include "app/CapturePresentation.h"
#include "support/TestCalendars.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {
using Kind = CapturePresentation::Kind;
using Permission = CapturePermissionState;
const Instant kEnd = test::instantAt("2026-03-10T14:30:00", "Europe/Berlin");
} // namespace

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
    EXPECT_NE(CapturePresentation::paused(kEnd), CapturePresentation::paused(std::nullopt));
}
