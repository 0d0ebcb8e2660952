/*
 * Keeps a system tray icon and its context menu in step with a CaptureSession. The menu is emptied
 * and refilled from MenuBarState's rows each time it is about to show, so it reflects the capture
 * status at that moment. Each row's action either calls into the session or runs one of the
 * Actions callbacks passed in. The icon and tooltip are redrawn whenever the session reports a
 * capture status change.
 */
#include "shell/view/TrayMenu.h"

#include "app/CapturePresentation.h"
#include "app/CaptureSession.h"
#include "app/DetachedTask.h"
#include "capture/CaptureCoordinator.h"
#include "design/SymbolCatalog.h"
#include "shell/model/MenuBarState.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace marrowby {

TrayMenu::TrayMenu(CaptureSession& capture, Actions actions, QObject* parent)
    : QObject(parent), m_capture(capture), m_actions(std::move(actions)), m_menu(new QMenu()),
      m_tray(new QSystemTrayIcon(this)) {
    m_tray->setContextMenu(m_menu);
    // Refilling on aboutToShow, not on status changes, keeps the rows matched to the status at the
    // moment the menu opens, whether by right click or by the popup below.
    connect(m_menu, &QMenu::aboutToShow, this, &TrayMenu::rebuild);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // Only a single left click (Trigger) pops the menu up at the cursor; other
                // activation reasons are left to the tray's own handling.
                if (why == QSystemTrayIcon::Trigger)
                    m_menu->popup(QCursor::pos());
            });
    connect(&m_capture, &CaptureSession::captureStatusChanged, this, &TrayMenu::updateIcon);
    // Filled and drawn before show, so the icon never appears without an image, tooltip or menu.
    rebuild();
    updateIcon();
    m_tray->show();
}

// QSystemTrayIcon does not take ownership of its context menu, and m_menu was created without a
// parent, so it is deleted here.
TrayMenu::~TrayMenu() {
    delete m_menu;
}

void TrayMenu::rebuild() {
    m_menu->clear();
    // clear() keeps submenus as children of the menu; drop the old ones.
    for (QMenu* submenu : m_menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    // The first row is a disabled line carrying the status text, shown as a label rather than a
    // command.
    QAction* status = m_menu->addAction(m_capture.menuBarStatusText());
    status->setEnabled(false);
    // Which rows appear, and in what order, comes from MenuBarState for the current status; the
    // switch only decides what each row does.
    for (MenuBarState::Row row : MenuBarState::rows(m_capture.captureStatus())) {
        const QString title = MenuBarState::title(row);
        switch (row) {
        case MenuBarState::Row::openReview: {
            QAction* action = m_menu->addAction(title, this, [this] {
                if (m_actions.openReview)
                    m_actions.openReview();
            });
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
            break;
        }
        case MenuBarState::Row::pause: {
            // Pause opens a submenu with one entry per TimedPauseOption; each lambda captures its
            // option by value, so each entry pauses for its own length.
            QMenu* lengths = m_menu->addMenu(title);
            for (TimedPauseOption option : allCases<TimedPauseOption>())
                lengths->addAction(timedPauseOptionTitle(option), this,
                                   [this, option] { m_capture.pauseCaptureForOption(option); });
            break;
        }
        case MenuBarState::Row::resume:
            m_menu->addAction(title, this, [this] { m_capture.resumeCapture(); });
            break;
        case MenuBarState::Row::restoreAccess:
            m_menu->addAction(title, this, &TrayMenu::restoreAccess);
            break;
        case MenuBarState::Row::settings: {
            m_menu->addSeparator();
            QAction* action = m_menu->addAction(title, this, [this] {
                if (m_actions.openSettings)
                    m_actions.openSettings();
            });
            // With no settings callback the entry still shows, but greyed out.
            action->setEnabled(bool(m_actions.openSettings));
            break;
        }
        case MenuBarState::Row::quit:
            m_menu->addAction(title, this, [this] {
                if (m_actions.quit)
                    m_actions.quit();
            });
            break;
        }
    }
}

void TrayMenu::restoreAccess() {
    std::shared_ptr<CaptureCoordinator> coordinator = m_capture.coordinator();
    // Without a coordinator there is nothing to ask or recheck, so nothing happens.
    if (!coordinator)
        return;
    // There is no system prompt or settings page for window access on X11: asking checks
    // access again.
    if (m_capture.permissionState() != CapturePermissionState::granted) {
        // The coroutine takes the shared_ptr by value, so the coordinator stays alive until the
        // request finishes, even after this method returns.
        auto ask = [](std::shared_ptr<CaptureCoordinator> coordinator) -> QCoro::Task<> {
            co_await coordinator->requestAccessibilityAccess();
        };
        startDetached(ask(coordinator), "Asking for accessibility access");
    }
    // The recheck runs whether or not access was already granted. Both tasks are started detached
    // without awaiting either, so nothing in this method orders the recheck after the request.
    startDetached(m_capture.refreshAccessibilityPermission(), "Checking accessibility access");
}

void TrayMenu::updateIcon() {
    // The paused image is used only for the paused runtime kind; every other state shows the
    // normal icon.
    const bool paused = m_capture.captureStatus().runtime.kind == CaptureRuntimeState::Kind::paused;
    m_tray->setIcon(paused ? pausedIcon(normalIcon()) : normalIcon());
    const CapturePresentation presentation = CapturePresentation::of(m_capture.captureStatus());
    // A held capture failure replaces the status text as the tooltip.
    m_tray->setToolTip(presentation.failure ? heldCaptureExplanation(*presentation.failure)
                                            : m_capture.menuBarStatusText());
}

QIcon TrayMenu::normalIcon() {
    const QIcon symbol = SymbolCatalog::icon(QStringLiteral("calendar.day.timeline.left"));
    // Falls back to the plain calendar symbol when SymbolCatalog gives a null icon for the
    // timeline symbol.
    return symbol.isNull() ? SymbolCatalog::icon(QStringLiteral("calendar")) : symbol;
}

QIcon TrayMenu::pausedIcon(const QIcon& icon) {
    QIcon paused;
    // One pixmap per common tray size lets the tray pick a sharp one. A size the icon cannot
    // render starts as a transparent square, so only the slash is drawn.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = icon.pixmap(size, size);
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        // Works in device-independent units, so the geometry scales with the pixmap. For example,
        // at 32 with ratio 1, s is 32, the inset is 3.2, the cleared band is 14.72 wide and the
        // slash is 6.4 wide.
        const QRectF r(QPointF(0, 0), pixmap.deviceIndependentSize());
        const qreal s = std::min(r.width(), r.height());
        // From bottom left to top right, inset by a tenth of the shorter side.
        const QLineF slash(r.left() + 0.1 * s, r.bottom() - 0.1 * s, r.right() - 0.1 * s,
                           r.top() + 0.1 * s);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Clear mode first erases a band 0.46·s wide along the line; the 0.2·s slash then drawn
        // over its middle leaves a transparent margin of 0.13·s on each side.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, 0.46 * s, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(Qt::black, 0.2 * s, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
        // Painting is finished before the pixmap is added to the icon.
        painter.end();
        paused.addPixmap(pixmap);
    }
    return paused;
}

} // namespace marrowby
