#include "shell/view/Screens.h"

#include "rules/view/RulesView.h"
#include "shell/view/MainWindow.h"

namespace marrowby {

void installScreens(MainWindow& window, const ScreenContext& context) {
    // Each screen adds its line here.
    window.setScreenFactory(SidebarDestination::rules, [&context] {
        return new RulesView(context.environment, context.navigation);
    });
}

} // namespace marrowby
