/*
 * Builds the settings window by filling in any service the caller left out with a desktop default,
 * creating the privacy and billing models and four panes, and stacking the panes as tabs inside a
 * scroll area that fills the window. The window's size is fixed to the largest pane plus the tab
 * bar, capped at the screen's free height. When the height is capped, a scroll bar's width is
 * added so the content is not narrowed. fitTallestPane runs in the constructor and again at the
 * first show, which also places the window; later shows keep whatever position it then has. Moving
 * focus inside the tabs scrolls the focused control into view.
 */
#include "settings/view/SettingsWindow.h"

#include "app/AppEnvironment.h"
#include "app/WorkspaceApplicationNaming.h"
#include "design/AccessibleRoles.h"
#include "design/ApplicationChooser.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/Tint.h"
#include "design/WindowPlacement.h"
#include "export/view/FileDialogSaveLocation.h"
#include "settings/model/BillingExportSettingsModel.h"
#include "settings/model/LaunchAtLogin.h"
#include "settings/model/PrivacyDataSettingsModel.h"
#include "settings/view/BillingExportSettingsPane.h"
#include "settings/view/CaptureSettingsPane.h"
#include "settings/view/GeneralSettingsPane.h"
#include "settings/view/PrivacyDataSettingsPane.h"
#include "store/PersistentReviewStore.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// The applications the user picks as desktop files, named as the desktop names them.
QList<ExcludedApplication> chooseExcludedApplications(QWidget* parent,
                                                      const InstalledApplicationNaming& naming) {
    // Gets one entry per identifier the chooser returns, in its order. When naming has no display
    // name for an identifier, the identifier itself serves as the name.
    QList<ExcludedApplication> chosen;
    for (const QString& identifier : chooseApplicationBundleIdentifiers(
             parent, QStringLiteral("Add Application"),
             QStringLiteral("Choose the applications to keep out of the billable record."),
             QStringLiteral("Add")))
        chosen.append({identifier, naming.displayName(identifier).value_or(identifier)});
    return chosen;
}

} // namespace

SettingsWindow::SettingsWindow(AppEnvironment& environment, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_exclusions(new ExcludedApplicationsModel(this)),
      m_billingModel(new BillingExportSettingsModel(
          [store = QPointer<StoreSession>(
               &environment.store())]() -> std::shared_ptr<BillingRepository> {
              // The factory holds the store only through a QPointer, so once the StoreSession is
              // destroyed it yields nullptr instead of touching a dangling object.
              return store ? store->reviewStore() : nullptr;
          },
          this)),
      m_tabs(new QTabWidget(this)) {
    installAccessibleRoles(); // announced as a window, not a client area
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("settings"));
    // Each service the caller supplied is kept as given; only empty ones get a default.
    if (!services.launchAtLogin)
        services.launchAtLogin = std::make_shared<LaunchAtLogin>(
            std::shared_ptr<LaunchAtLoginRegistering>(XdgAutostartLaunchAtLogin::forCurrentUser()));
    // Naming is settled before the picker default, because that default captures it.
    if (!services.naming)
        services.naming = std::make_shared<WorkspaceApplicationNaming>();
    if (!services.pickApplications) {
        // Through the QPointer, a picker called after the window is destroyed returns an empty
        // list instead of using a dangling dialog parent.
        QPointer<SettingsWindow> self(this);
        services.pickApplications = [self, naming = services.naming] {
            return self ? chooseExcludedApplications(self, *naming) : QList<ExcludedApplication>{};
        };
    }
    // The default save location opens its dialogs over this window and reads the remembered
    // folders from the preferences store.
    if (!services.saveLocation)
        services.saveLocation = std::make_shared<FileDialogSaveLocation>(
            this,
            std::make_shared<SaveFolders>(SaveFolders::forUser(environment.preferences().store())));
    // Created only after saveLocation is settled, because the model takes that service.
    m_privacyModel = new PrivacyDataSettingsModel(
        environment.store(), environment.preferences(), environment.timeSource(),
        services.saveLocation, [] { return CalendarContext::autoUpdating(); }, this);

    // The panes start without a parent; addTab later makes the tab widget their parent.
    m_general = new GeneralSettingsPane(services.launchAtLogin);
    m_capture = new CaptureSettingsPane(environment, *m_exclusions, services.naming,
                                        services.pickApplications);
    m_privacy = new PrivacyDataSettingsPane(environment.store(), environment.preferences(),
                                            *m_privacyModel);
    m_billing = new BillingExportSettingsPane(environment.preferences(), *m_billingModel);
    // The window keeps the tallest pane's size: a shorter pane sits at its top, on its own
    // background all the way down.
    for (QWidget* pane : {static_cast<QWidget*>(m_general), static_cast<QWidget*>(m_capture),
                          static_cast<QWidget*>(m_privacy), static_cast<QWidget*>(m_billing)}) {
        pane->layout()->setAlignment(Qt::AlignTop);
        pane->setAutoFillBackground(true);
        tint(pane, QPalette::Window, Palette::windowBackground);
    }
    m_tabs->setDocumentMode(true);
    m_tabs->setAccessibleName(QStringLiteral("Settings"));
    m_tabs->addTab(m_general, SymbolCatalog::icon(QStringLiteral("gearshape")),
                   QStringLiteral("General"));
    m_tabs->addTab(m_capture, SymbolCatalog::icon(QStringLiteral("dot.radiowaves.left.and.right")),
                   QStringLiteral("Capture"));
    m_tabs->addTab(m_privacy, SymbolCatalog::icon(QStringLiteral("lock.shield")),
                   QStringLiteral("Privacy && Data"));
    m_tabs->addTab(m_billing, SymbolCatalog::icon(QStringLiteral("creditcard")),
                   QStringLiteral("Billing && Export"));
    // The tabs get a fixed size in fitTallestPane, so when the window is capped shorter than the
    // tabs, this area scrolls them vertically.
    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(QStringLiteral("Settings"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No horizontal scrolling is needed, because fitTallestPane widens the window by the scroll
    // bar's extent whenever the vertical bar can appear.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_tabs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // Keyboard focus moving through a scrolled pane brings its control into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_tabs->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now);
    });
    // Gives the window a size before it is first shown. showEvent fits it again once the window is
    // about to appear.
    fitTallestPane();
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_placed)
        return;
    // First shown centred near the top of the screen, where the panes have room to grow.
    m_placed = true;
    // Fitted again here because the available area of the window's screen feeds into the cap.
    fitTallestPane();
    const QRect area = availableArea(this);
    const QMargins margins = windowFrameMargins(this);
    // Outer size, which is the client size plus the frame margins.
    const QSize frame = size().grownBy(margins);
    // Worked example: an area of 1920×1080 at the origin with an 800×600 frame gives x = 560 and y
    // = min(135, 480) = 135. A 1000-high frame gives y = min(135, 80) = 80, so its bottom meets
    // the area's bottom. fitTallestPane keeps the frame no taller than the area, so y never falls
    // above the area's top.
    const QPoint topLeft(area.x() + (area.width() - frame.width()) / 2,
                         area.y() + std::min(area.height() / 8, area.height() - frame.height()));
    // setGeometry takes the client rectangle, so the frame's left and top margins are added to the
    // outer corner.
    setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), size()));
    keepOnScreen(this);
}

void SettingsWindow::fitTallestPane() {
    // One size for every tab, the tallest pane's, so the window does not jump under the pointer
    // as tabs change; no more than the screen has room for, and the rest of a tall pane scrolls.
    QSize pane;
    // expandedTo takes width and height separately, so the result can combine two panes. For
    // example, 400×300 and 350×500 give 400×500.
    for (int index = 0; index < m_tabs->count(); ++index)
        pane = pane.expandedTo(m_tabs->widget(index)->minimumSizeHint());
    m_tabs->setFixedSize(pane.width(), m_tabs->tabBar()->sizeHint().height() + pane.height());
    // Room is the screen's free height minus the frame's top and bottom margins, so the framed
    // window still fits.
    const int room = availableArea(this).height() - windowFrameMargins(this).top() -
                     windowFrameMargins(this).bottom();
    QSize window = m_tabs->size();
    // Worked example: with room of 700 and tabs of 420×900, the window becomes (420 + scroll bar
    // extent)×700 and the scroll area scrolls the remaining 200.
    if (window.height() > room) {
        window.setHeight(room);
        window.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }
    setFixedSize(window);
    // Before the first placement, showEvent places the window itself; after it, a resize could
    // push the window past the screen's edge.
    if (m_placed)
        keepOnScreen(this);
}

} // namespace marrowby
