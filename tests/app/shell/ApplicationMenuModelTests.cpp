/*
 * Tests applicationMenus, which builds the whole menu tree from ApplicationMenuInputs: the capture
 * status, its status line and an optional review availability. byPath flattens the tree into
 * "Menu/Sub/Title" keys so entries can be looked up by path. The first test checks menu titles and
 * shortcut lists. The second checks enabled states and help text as the review availability
 * changes.
 */
#include "shell/model/ApplicationMenuModel.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

// Every entry with a command, submenus flattened, as "Menu/Title".
QHash<QString, ApplicationMenuEntry> byPath(const QList<ApplicationMenu>& menus) {
    // Entries with children are recursed into, not recorded, and leaves without a command are left
    // out, so only commands appear in the map.
    QHash<QString, ApplicationMenuEntry> found;
    // A std::function, not a plain lambda, so that the lambda can call itself through the
    // reference it captures.
    std::function<void(const QString&, const QList<ApplicationMenuEntry>&)> walk =
        [&](const QString& path, const QList<ApplicationMenuEntry>& entries) {
            for (const ApplicationMenuEntry& entry : entries) {
                if (!entry.children.isEmpty())
                    walk(path + u'/' + entry.title, entry.children);
                else if (entry.command)
                    found.insert(path + u'/' + entry.title, entry);
            }
        };
    for (const ApplicationMenu& menu : menus)
        walk(menu.title, menu.entries);
    return found;
}

TEST(ApplicationMenuModel, MenusTitlesAndShortcuts) {
    ApplicationMenuInputs inputs;
    // Active with permission granted, so the Capture menu offers Pause and shows the status line
    // as its first entry.
    inputs.captureStatus = {CaptureRuntimeState::active(), CapturePermissionState::granted};
    inputs.captureStatusLine = QStringLiteral("Capturing");
    const auto menus = applicationMenus(inputs);
    QStringList titles;
    for (const ApplicationMenu& menu : menus)
        titles.append(menu.title);
    EXPECT_EQ(titles, (QStringList{"Marrowby", "Edit", "View", "Work", "Capture", "Help"}));

    const auto entries = byPath(menus);
    // An empty list means the entry exists but has no shortcut; Ignore is the one entry with two
    // keys.
    const std::pair<const char*, QStringList> shortcuts[] = {
        {"Marrowby/Settings\u2026", {"Ctrl+,"}},
        {"Marrowby/Quit Marrowby", {"Ctrl+Q"}},
        {"Marrowby/Check for Updates\u2026", {}},
        {"Edit/Find", {"Ctrl+F"}},
        {"View/Review", {"Ctrl+1"}},
        {"View/Rules", {"Ctrl+4"}},
        {"View/Show Inspector", {"Ctrl+Alt+I"}},
        {"Work/Previous Day", {"Ctrl+["}},
        {"Work/Next Day", {"Ctrl+]"}},
        {"Work/Today", {"Ctrl+T"}},
        {"Work/Next Unresolved", {"Ctrl+J"}},
        {"Work/Previous Unresolved", {"Ctrl+Shift+J"}},
        {"Work/Add Missing Work\u2026", {"Ctrl+N"}},
        {"Work/Split\u2026", {"Ctrl+D"}},
        {"Work/Merge with Next", {"Ctrl+M"}},
        {"Work/Ignore", {"Del", "Backspace"}},
        {"Work/Mark Ready to Bill", {"Ctrl+Return"}},
        {"Work/Export\u2026", {"Ctrl+E"}},
        {"Capture/Capturing", {}},
        {"Capture/Pause", {"Ctrl+Shift+P"}},
        {"Capture/Pause for\u2026/15 Minutes", {}},
        {"Capture/Pause for\u2026/1 Hour", {}},
        {"Capture/Pause for\u2026/Until Tomorrow", {}},
        {"Help/Keyboard Navigation/Clients", {"Ctrl+3"}},
    };
    for (const auto& [path, keys] : shortcuts) {
        const QString key = QString::fromUtf8(path);
        ASSERT_TRUE(entries.contains(key)) << path;
        EXPECT_EQ(entries.value(key).shortcuts, keys) << path;
    }
    // The pause-for submenu offers only fixed durations, not an open-ended pause.
    EXPECT_FALSE(entries.contains(QString::fromUtf8("Capture/Pause for\u2026/Until I Resume")));
}

TEST(ApplicationMenuModel, EnabledStatesFollowTheReviewAndTheUpdater) {
    ApplicationMenuInputs inputs;
    // Paused with no end and the permission left default; inputs.review stays unset, meaning no
    // review screen at all.
    inputs.captureStatus = {CaptureRuntimeState::paused(std::nullopt), {}};
    auto entries = byPath(applicationMenus(inputs));
    // Without a review screen every review command is disabled and says why.
    for (const char* path : {"Work/Previous Day", "Work/Ignore", "Work/Export\u2026", "Edit/Find",
                             "View/Show Inspector"}) {
        const auto entry = entries.value(QString::fromUtf8(path));
        EXPECT_FALSE(entry.enabled) << path;
        EXPECT_FALSE(entry.helpText.isEmpty()) << path;
    }
    const auto updates = entries.value(QString::fromUtf8("Marrowby/Check for Updates\u2026"));
    EXPECT_FALSE(updates.enabled);
    EXPECT_EQ(updates.helpText, "Marrowby is updated by your system's package manager.");
    // While paused, the Capture menu offers Resume.
    EXPECT_TRUE(entries.contains("Capture/Resume"));
    // Switching screens does not depend on the review.
    EXPECT_TRUE(entries.value("View/Clients").enabled);

    // Off the review screen only the on-screen commands are disabled.
    ReviewCommandAvailability review;
    review.isReviewOnScreen = false;
    review.canMarkReadyToBill = true;
    review.canIgnore = true;
    review.canAddMissingWork = true;
    inputs.review = review;
    entries = byPath(applicationMenus(inputs));
    EXPECT_FALSE(entries.value("Work/Previous Day").enabled);
    // Its sheet belongs to the review screen: elsewhere it would open later, unasked.
    EXPECT_FALSE(entries.value(QString::fromUtf8("Work/Add Missing Work\u2026")).enabled);
    EXPECT_FALSE(entries.value("Edit/Find").enabled);
    EXPECT_TRUE(entries.value("Work/Mark Ready to Bill").enabled);
    EXPECT_TRUE(entries.value("Work/Ignore").enabled);
    EXPECT_TRUE(entries.value("Work/Ignore").helpText.isEmpty());
    // Day navigation belongs to the visible screen, so it stays off even with a review present.
    EXPECT_FALSE(entries.value("Work/Today").enabled);

    // Once the review is on screen, its sheet command follows canAddMissingWork.
    review.isReviewOnScreen = true;
    inputs.review = review;
    entries = byPath(applicationMenus(inputs));
    EXPECT_TRUE(entries.value(QString::fromUtf8("Work/Add Missing Work\u2026")).enabled);
}

} // namespace
} // namespace marrowby
