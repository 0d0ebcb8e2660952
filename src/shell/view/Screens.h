#pragma once

#include <functional>
#include <memory>

namespace marrowby {

class AppEnvironment;
class AppNavigation;
class HiddenTrayBarPlacement;
class MainWindow;
class RecordsReadingCache;
class ReviewWorkspace;

// What the screens are built from: the process-wide objects they share.
struct ScreenContext {
    AppEnvironment& environment;
    AppNavigation& navigation;
    // The one review workspace (with its model) of the process.
    ReviewWorkspace& review;
    // Opens the settings window; empty while there is none.
    std::function<void()> openSettings;
    // Where the hidden-tray bar stands; none where the window shows no such bar.
    HiddenTrayBarPlacement* trayNotice = nullptr;
    // The day readings the records screens of the process have worked out.
    std::shared_ptr<RecordsReadingCache> recordsReadings;
};

// The one place where screens plug into the main window: one setScreenFactory line per
// destination whose screen exists.
void installScreens(MainWindow& window, const ScreenContext& context);

} // namespace marrowby
