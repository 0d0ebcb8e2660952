#include "shell/view/HiddenTrayIconBar.h"

#include "domain/SupportPage.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

namespace marrowby {

bool SystemTrayIconLocator::isIconDrawn() {
    return QSystemTrayIcon::isSystemTrayAvailable() && m_icon && m_icon->isVisible();
}

std::optional<ReviewWindowSnapshot> MainWindowSource::snapshot() {
    if (!m_window)
        return std::nullopt;
    ReviewWindowSnapshot snapshot;
    snapshot.isVisible = m_window->isVisible() && !m_window->isMinimized();
    snapshot.isFullScreen = m_window->isFullScreen();
    snapshot.isOnAwakeDisplay = m_window->screen() && !(m_isDisplayAsleep && m_isDisplayAsleep());
    return snapshot;
}

QString HiddenTrayIconBar::sentence() {
    return QStringLiteral("Marrowby's menu bar icon isn't visible on this display. This desktop "
                          "shows no tray icons; the Capture menu of this window offers the same.");
}

HiddenTrayIconBar::HiddenTrayIconBar(MenuBarIconNotice& notice, QMainWindow* window)
    : QToolBar(window), m_notice(notice) {
    setObjectName(QStringLiteral("hiddenTrayIconBar"));
    setAccessibleName(QStringLiteral("Menu bar icon notice"));
    setMovable(false);
    setFloatable(false);
    setFixedHeight(41);
    setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(12);
    auto* text = new QLabel(sentence(), content);
    text->setToolTip(
        QStringLiteral("Some desktops need an extension to show tray icons; GNOME, for "
                       "example, needs an AppIndicator extension."));
    layout->addWidget(text, 1);
    auto* learnMore = new QPushButton(QStringLiteral("Learn More\u2026"), content);
    connect(learnMore, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(supportPageURL()); });
    layout->addWidget(learnMore);
    addWidget(content);
    toggleViewAction()->setVisible(false); // not a toolbar the user hides
    connect(&m_notice, &MenuBarIconNotice::isShownChanged, this, &HiddenTrayIconBar::follow);
    window->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &HiddenTrayIconBar::evaluateSoon);
    connect(qApp, &QGuiApplication::screenAdded, this, &HiddenTrayIconBar::evaluateSoon);
    connect(qApp, &QGuiApplication::screenRemoved, this, &HiddenTrayIconBar::evaluateSoon);
    follow();
}

bool HiddenTrayIconBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ScreenChangeInternal:
        evaluateSoon();
        break;
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}

void HiddenTrayIconBar::evaluateSoon() {
    // After the event: the window's state has settled by then.
    QMetaObject::invokeMethod(
        &m_notice,
        [notice = QPointer<MenuBarIconNotice>(&m_notice)] {
            if (notice)
                notice->evaluate();
        },
        Qt::QueuedConnection);
}

void HiddenTrayIconBar::follow() {
    setVisible(m_notice.isShown());
}

} // namespace marrowby
