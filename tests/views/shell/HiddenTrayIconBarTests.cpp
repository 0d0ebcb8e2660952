#include "shell/view/HiddenTrayIconBar.h"
#include "support/FakeCaptureClock.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace test;

struct NoTray final : MenuBarIconLocating {
    bool isIconDrawn() override { return false; }
};

TEST(HiddenTrayIconBar, AppearsOnceTheWindowHasShownWithoutATrayForTenSeconds) {
    auto clock = std::make_shared<FakeCaptureClock>(Instant(0));
    QMainWindow window;
    bool displayAsleep = false;
    MenuBarIconNotice notice(
        std::make_shared<NoTray>(),
        std::make_shared<MainWindowSource>(&window, [&] { return displayAsleep; }), clock,
        std::make_shared<TaskMenuBarNoticeWake>(clock), clock);
    auto* bar = new HiddenTrayIconBar(notice, &window);
    window.addToolBar(bar);
    window.show();
    pumpEvents();
    EXPECT_FALSE(bar->isVisible());
    clock->advance(10);
    pumpEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->findChild<QLabel*>()->text().startsWith(
        "Marrowby's menu bar icon isn't visible on this display."));
    EXPECT_EQ(bar->findChild<QPushButton*>()->text(), QString::fromUtf8("Learn More\u2026"));

    // A display that went to sleep hides the bar at the next evaluation.
    displayAsleep = true;
    window.hide();
    pumpEvents();
    EXPECT_FALSE(notice.isShown());
}

} // namespace
} // namespace marrowby
