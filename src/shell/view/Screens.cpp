#include "shell/view/Screens.h"

#include "clients/view/ClientsScreen.h"
#include "records/view/RecordsView.h"
#include "review/view/ReviewScreen.h"
#include "rules/view/RulesView.h"
#include "shell/view/MainWindow.h"

namespace marrowby {

void installScreens(MainWindow& window, const ScreenContext& context) {
    // One line per destination whose screen exists.
    window.setScreenFactory(SidebarDestination::review, [&context] {
        return new ReviewScreen(context.environment, context.navigation, context.review,
                                context.openSettings);
    });
    window.setScreenFactory(SidebarDestination::clients, [&context] {
        return new ClientsView(context.environment, context.navigation);
    });
    window.setScreenFactory(SidebarDestination::records, [&context] {
        return new RecordsView(context.environment, context.navigation, context.recordsReadings);
    });
    window.setScreenFactory(SidebarDestination::rules, [&context] {
        return new RulesView(context.environment, context.navigation);
    });
}

} // namespace marrowby
