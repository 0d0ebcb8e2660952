#include "shell/view/AppShell.h"

#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "app/AppPreferences.h"
#include "app/DetachedTask.h"
#include "design/LocalDataProblemView.h"
#include "shell/model/ReviewBadgeModel.h"
#include "shell/model/SidebarModel.h"
#include "shell/view/MainWindow.h"
#include "shell/view/SidebarCaptureLine.h"

#include <QEvent>
#include <QVBoxLayout>

namespace marrowby {

AppShell::AppShell(MainWindow& window, AppEnvironment& environment, AppNavigation& navigation,
                   Actions actions, QObject* parent)
    : QObject(parent), m_window(window), m_environment(environment), m_navigation(navigation),
      m_actions(std::move(actions)),
      m_badge(new ReviewBadgeModel(CalendarContext::autoUpdating(),
                                   environment.timeSource() ? environment.timeSource()
                                                            : std::make_shared<SystemTimeSource>(),
                                   this)),
      m_captureLine(new SidebarCaptureLine(environment.capture(), navigation, m_actions.quit)) {
    window.sidebarFooter()->addWidget(m_captureLine);

    connect(m_badge, &ReviewBadgeModel::unresolvedDayCountChanged, this, [this] {
        m_window.sidebarModel()->setReviewBadgeCount(m_badge->unresolvedDayCount());
    });
    connect(&navigation, &AppNavigation::destinationChanged, this, &AppShell::refreshBadge);
    StoreSession& store = environment.store();
    connect(&store, &StoreSession::activityDataRevisionChanged, this, &AppShell::refreshBadge);
    connect(&store, &StoreSession::storeProblemChanged, this, &AppShell::showStoreProblem);
    window.installEventFilter(this);
    showStoreProblem();
    if (window.isVisible()) {
        refreshBadge();
        presentSetupSoon();
    }
}

AppShell::~AppShell() {
    m_window.removeEventFilter(this);
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    // Each time the window comes on screen the badge counts afresh.
    if (watched == &m_window && event->type() == QEvent::Show) {
        refreshBadge();
        presentSetupSoon();
    }
    return false;
}

void AppShell::presentSetupSoon() {
    // The Show event comes before the main window is on screen. The setup window stands above
    // the main window as its dialog, and a window manager learns that only for a dialog mapped
    // after its main window: shown from in here it would come first, be taken for a window of
    // its own, and the main window, once raised, would cover it. So it waits for the loop.
    QMetaObject::invokeMethod(this, &AppShell::presentSetupIfNeeded, Qt::QueuedConnection);
}

void AppShell::showStoreProblem() {
    StoreSession& store = m_environment.store();
    if (!store.hasStoreProblem()) {
        m_window.setDetailOverlay(nullptr);
        return;
    }
    if (!m_recovery) {
        auto* view = new LocalDataProblemView(store.storeProblem());
        connect(view, &LocalDataProblemView::retryRequested, this,
                [&store] { startDetached(store.retryStore(), "Opening the store again"); });
        connect(&store, &StoreSession::isRetryingStoreChanged, view,
                [&store, view] { view->setRetrying(store.isRetryingStore()); });
        connect(&store, &StoreSession::storeRetryMessageChanged, view,
                [&store, view] { view->setRetryMessage(store.storeRetryMessage()); });
        m_recovery = view;
        m_window.setDetailOverlay(view);
    }
    m_recovery->setMessage(store.storeProblem());
    m_recovery->setRetrying(store.isRetryingStore());
    m_recovery->setRetryMessage(store.storeRetryMessage());
}

void AppShell::refreshBadge() {
    startDetached(
        m_badge->refresh(m_environment.store().repository(), m_environment.store().reviewStore()),
        "Counting the days to review");
}

void AppShell::presentSetupIfNeeded() {
    if (m_environment.preferences().hasCompletedOnboarding() ||
        m_environment.hasPresentedOnboarding() || !m_actions.openSetupWindow)
        return;
    m_environment.setHasPresentedOnboarding(true);
    m_actions.openSetupWindow();
}

} // namespace marrowby
