#include "onboarding/model/OnboardingPages.h"
#include "settings/model/CaptureSettingsTexts.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace CaptureSettingsTexts;
using State = CapturePermissionState;

TEST(CaptureSettingsTexts, TheStatusSaysWhetherTitlesAreReallyRecorded) {
    const QString recorded = QStringLiteral("Window and document titles are being recorded.");
    const QString notRecorded = QStringLiteral("Window and document titles aren't recorded.");
    struct Case {
        State state;
        bool titles;
        QString text;
        QString badge;
    };
    for (const Case& c : {Case{State::granted, true, recorded, "Granted"},
                          Case{State::granted, false, notRecorded, "Granted"},
                          Case{State::notGranted, true, notRecorded, "Not granted"},
                          Case{State::revoked, true, notRecorded, "Not granted"},
                          Case{State::awaitingUserAction, true,
                               "Waiting for access to window titles to be granted.", "Waiting"}}) {
        EXPECT_EQ(accessibilityStatusText(c.state, c.titles), c.text) << int(c.state) << c.titles;
        EXPECT_EQ(permissionStatusWord(c.state), c.badge);
    }
    EXPECT_EQ(applicationContextDetail(QStringLiteral("Marrowby")),
              QStringLiteral("Always on. Marrowby needs it to know what you were working in."));
    ASSERT_EQ(browserContextChoices().size(), 2);
    EXPECT_EQ(browserContextChoices().first().title, QStringLiteral("Off"));
    EXPECT_TRUE(browserContextChoices().last().enabled);
}

} // namespace
} // namespace marrowby
