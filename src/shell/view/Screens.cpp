#include "shell/view/Screens.h"

#include "shell/view/MainWindow.h"

namespace marrowby {

void installScreens(MainWindow& window, const ScreenContext& context) {
    // Each screen adds its line here, e.g.
    //   window.setScreenFactory(SidebarDestination::clients,
    //                           [&context] { return new ClientsView(context...); });
    Q_UNUSED(window);
    Q_UNUSED(context);
}

} // namespace marrowby
