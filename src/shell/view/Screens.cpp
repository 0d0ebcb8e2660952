/*
 * Registers one screen factory per destination on the main window. Each lambda captures the
 * context by reference, so the ScreenContext must outlive the window's factories. Every call
 * builds a new widget from the shared objects.
 */
#include "shell/view/Screens.h"

#include "app/AppEnvironment.h"
#include "clients/view/ClientsScreen.h"
#include "records/view/RecordsView.h"
#include "review/view/ReviewScreen.h"
#include "rules/view/RulesView.h"
#include "shell/view/HiddenTrayIconBar.h"
#include "shell/view/MainWindow.h"

namespace marrowby {

void installScreens(MainWindow& window, const ScreenContext& context) {
    // One line per destination whose screen exists.
    window.setScreenFactory(SidebarDestination::review, [&context] {
        auto* screen = new ReviewScreen(context.environment, context.navigation, context.review,
                                        context.openSettings);
        // Each new review screen gets its own bar, bound to the process's single placement.
        if (context.trayNotice)
            screen->setNotice(new HiddenTrayIconBar(*context.trayNotice));
        return screen;
    });
    window.setScreenFactory(SidebarDestination::clients, [&context] {
        return new ClientsView(context.environment.store(), context.navigation);
    });
    window.setScreenFactory(SidebarDestination::records, [&context] {
        AppEnvironment& environment = context.environment;
        return new RecordsView(environment.store(), environment.preferences(),
                               environment.timeSource(), context.navigation,
                               context.recordsReadings);
    });
    window.setScreenFactory(SidebarDestination::rules, [&context] {
        return new RulesView(context.environment.store(), context.environment.timeSource(),
                             context.navigation);
    });
}

} // namespace marrowby
