/*
 * Builds the main window, a sidebar list over a footer layout split from a stacked detail column,
 * and keeps the list's selection, the navigation's destination and the shown screen in step. A
 * changed current row calls navigate. destinationChanged then runs showDestination, which
 * reselects the row, builds a fresh screen from the registered factory or a placeholder, and swaps
 * it for the previous one. An overlay from setDetailOverlay stays current while screens change
 * beneath it. selectSidebarRow touches the selection only when it differs, so reselecting the
 * shown row emits nothing.
 */
#include "shell/view/MainWindow.h"

#include "app/AppNavigation.h"
#include "design/AccessibleRoles.h"
#include "design/EmptyState.h"
#include "design/FocusRingStyle.h"
#include "design/Palette.h"
#include "design/Tint.h"
#include "design/WindowPlacement.h"
#include "shell/model/SidebarModel.h"
#include "shell/view/SidebarDelegate.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace marrowby {

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window's usual size is larger than a small screen: it opens no larger than the screen.
    if (!m_placedOnScreen) {
        m_placedOnScreen = true;
        keepOnScreen(this);
    }
}

MainWindow::MainWindow(AppNavigation& navigation, QWidget* parent)
    : QMainWindow(parent), m_navigation(navigation), m_sidebarModel(new SidebarModel(this)),
      m_sidebarList(new QListView), m_sidebarFooter(new QVBoxLayout), m_detail(new QStackedWidget) {
    installAccessibleRoles(); // before any of our widgets meets an assistive technology
    installFocusRingStyle();
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setMinimumSize(820, 468);
    resize(1200, 760);

    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setMinimumWidth(180);
    sidebar->setMaximumWidth(320);
    sidebar->setAutoFillBackground(true);
    tint(sidebar, QPalette::Window, Palette::toolbarBackground);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 8, 0, 0);
    sidebarLayout->setSpacing(0);

    m_sidebarList->setModel(m_sidebarModel);
    m_sidebarList->setItemDelegate(new SidebarDelegate(m_sidebarList));
    m_sidebarList->setFrameShape(QFrame::NoFrame);
    m_sidebarList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebarList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking lets the delegate receive State_MouseOver, so rows get their hover fill.
    m_sidebarList->setMouseTracking(true);
    m_sidebarList->setAttribute(Qt::WA_MacShowFocusRect, false);
    // With no fill of its own, the list lets the sidebar's tinted background show through.
    m_sidebarList->viewport()->setAutoFillBackground(false);
    m_sidebarList->setAutoFillBackground(false);
    m_sidebarList->setAccessibleName(QStringLiteral("Sidebar"));
    sidebarLayout->addWidget(m_sidebarList, 1);
    m_sidebarFooter->setContentsMargins(8, 0, 8, 8);
    sidebarLayout->addLayout(m_sidebarFooter);

    auto* splitter = new QSplitter(Qt::Horizontal);
    // Neither pane can be dragged to zero width; each keeps its minimum width.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->addWidget(sidebar);
    m_detail->setMinimumWidth(660);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // 220 + 980 adds up to the 1200-pixel default width. With stretch 0 and 1, any later change in
    // width goes to the detail column, and the sidebar stays within 180 to 320.
    splitter->setSizes({220, 980});
    splitter->setAccessibleName(QStringLiteral("Sidebar and screen"));
    // Handle 1 is the one between the sidebar and the detail column.
    splitter->handle(1)->setAccessibleName(QStringLiteral("Sidebar width"));
    setCentralWidget(splitter);

    connect(m_sidebarList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // When no row is current the index is invalid, and no navigation happens.
                if (current.isValid())
                    m_navigation.navigate(SidebarModel::destinationAt(current.row()));
            });
    // A selection that becomes empty (a click beside the rows) is ignored: the current
    // destination stays selected.
    connect(m_sidebarList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_sidebarList->selectionModel()->hasSelection())
            selectSidebarRow(m_navigation.destination());
    });
    connect(&m_navigation, &AppNavigation::destinationChanged, this, &MainWindow::showDestination);

    // Selects the starting destination and builds its screen before the window is shown.
    selectSidebarRow(m_navigation.destination());
    showDestination(m_navigation.destination());
}

void MainWindow::setScreenFactory(SidebarDestination destination, ScreenFactory factory) {
    // insert replaces any earlier factory for the same destination. If that destination is on
    // screen now, it is rebuilt at once, replacing its placeholder or old screen.
    m_factories.insert(destination, std::move(factory));
    if (destination == m_navigation.destination())
        showDestination(destination);
}

void MainWindow::selectSidebarRow(SidebarDestination destination) {
    const QModelIndex index = m_sidebarModel->index(SidebarModel::rowOf(destination));
    if (m_sidebarList->currentIndex() != index ||
        !m_sidebarList->selectionModel()->isSelected(index))
        m_sidebarList->selectionModel()->setCurrentIndex(index,
                                                         QItemSelectionModel::ClearAndSelect);
}

void MainWindow::showDestination(SidebarDestination destination) {
    selectSidebarRow(destination);
    QWidget* previous = m_screen;
    const ScreenFactory factory = m_factories.value(destination);
    // value() gives an empty function for a destination with no factory, and a factory may return
    // null; either way the placeholder is used.
    m_screen = factory ? factory() : nullptr;
    if (!m_screen)
        m_screen = placeholderFor(destination);
    m_screen->setProperty("destination", rawValue(destination));
    // The new screen is added before the previous one is removed, so the stack never goes empty.
    // While an overlay is set, the overlay stays the current widget.
    m_detail->addWidget(m_screen);
    if (!m_overlay)
        m_detail->setCurrentWidget(m_screen);
    if (previous) {
        m_detail->removeWidget(previous);
        // deleteLater, so a previous screen whose own signal led here is not destroyed while that
        // code is still running.
        previous->deleteLater();
    }
}

void MainWindow::setDetailOverlay(QWidget* view) {
    // Setting the same view again must return here; otherwise the view just passed in would be
    // deleted.
    if (view == m_overlay)
        return;
    if (m_overlay) {
        m_detail->removeWidget(m_overlay);
        m_overlay->deleteLater();
    }
    m_overlay = view;
    if (m_overlay) {
        m_detail->addWidget(m_overlay);
        m_detail->setCurrentWidget(m_overlay);
    } else if (m_screen) {
        m_detail->setCurrentWidget(m_screen);
    }
}

QWidget* MainWindow::placeholderFor(SidebarDestination destination) const {
    const QString title = sidebarDestinationTitle(destination);
    return new EmptyState(sidebarDestinationSymbol(destination), title,
                          QStringLiteral("%1 is not available in this version yet.").arg(title));
}

} // namespace marrowby
