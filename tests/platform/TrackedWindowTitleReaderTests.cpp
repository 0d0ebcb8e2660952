#include "platform/linux/wayland/ActiveWindowTracker.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace marrowby;

// A source that reports no process ids (the wlroots toplevel list): a title is read only while
// the focused window still resolves to the asked application.
TEST(TrackedWindowTitleReader, WindowsWithoutProcessIdsGiveTitlesToTheirOwnApplicationOnly) {
    auto tracker = std::make_shared<ActiveWindowTracker>();
    tracker->setLive(true);
    TrackedWindowTitleReader titles(tracker, std::make_shared<DesktopEntryResolver>(QStringList{}));
    auto window = [](const char* appId, const char* title, std::int32_t pid) {
        WindowApplicationHints hints;
        if (*appId)
            hints.waylandAppId = QString::fromLatin1(appId);
        return ActiveWindow{hints, QString::fromLatin1(title), pid};
    };
    const FrontmostApplicationSnapshot foot{{"foot", "foot"}, 0, {}};
    const FrontmostApplicationSnapshot unknown{{"unknown", "Unknown application"}, 0, {}};
    struct Case {
        ActiveWindow active;
        FrontmostApplicationSnapshot asked;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {window("foot", "~/src", 0), foot, QStringLiteral("~/src")},
        {window("foot", "make test", 0), foot, QStringLiteral("make test")},
        {window("kitty", "notes", 0), foot, std::nullopt},
        {window("foot", "~/src", 77), foot, std::nullopt},
        {window("foot", "~/src", 77), {{"foot", "foot"}, 77, {}}, QStringLiteral("~/src")},
        {window("", "untitled", 0), unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        tracker->publish(c.active);
        const FocusedWindowReading reading = QCoro::waitFor(titles.focusedWindow(c.asked, 2.0f));
        EXPECT_EQ(reading.title, c.title) << c.active.title.toStdString() << " asked by "
                                          << c.asked.identity.bundleIdentifier.toStdString();
    }
}
