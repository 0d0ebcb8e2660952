#pragma once

namespace marrowby {

class AppEnvironment;
class AppNavigation;
class MainWindow;

// What the screens are built from: the process-wide objects they share.
struct ScreenContext {
    AppEnvironment& environment;
    AppNavigation& navigation;
};

// The one place where screens plug into the main window: one setScreenFactory line per
// destination whose screen exists.
void installScreens(MainWindow& window, const ScreenContext& context);

} // namespace marrowby
