/*
 * Adapts the tray icon and the main window into the queries the menu-bar-icon notice asks, keeps
 * that notice re-evaluated as the window and screens change, and draws the bar shown while the
 * placement presents it. The watch passes the notice's isShown to the placement as "wanted", and
 * the placement's isPresented in turn drives the bar's visibility. Showing the window or changing
 * its state evaluates at once; hiding it and screen changes queue the evaluation for after the
 * event. The bar keeps its sentence on one line, cutting it to the label's width on every resize.
 */
#include "shell/view/HiddenTrayIconBar.h"

#include "design/Palette.h"
#include "design/Tint.h"
#include "domain/SupportPage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindowStateChangeEvent>

namespace marrowby {

namespace {

// Always ends the bar's tooltip; the full sentence comes before it only when the label has had to
// cut the sentence.
QString trayExtensionHint() {
    return QStringLiteral("Some desktops need an extension to show tray icons; GNOME, for "
                          "example, needs an AppIndicator extension.");
}

} // namespace

// A null icon counts as not drawn, as does a visible icon on a desktop with no tray host.
bool SystemTrayIconLocator::isIconDrawn() {
    return QSystemTrayIcon::isSystemTrayAvailable() && m_icon && m_icon->isVisible();
}

bool SystemTrayIconLocator::hasTrayHost() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Empty once the window is gone, since the QPointer then reads null. Visible means shown and not
// minimized. The display counts as awake when the window has a screen and the sleep check is
// either empty or says not asleep.
std::optional<ReviewWindowSnapshot> MainWindowSource::snapshot() {
    if (!m_window)
        return std::nullopt;
    ReviewWindowSnapshot snapshot;
    snapshot.isVisible = m_window->isVisible() && !m_window->isMinimized();
    snapshot.isFullScreen = m_window->isFullScreen();
    snapshot.isOnAwakeDisplay = m_window->screen() && !(m_isDisplayAsleep && m_isDisplayAsleep());
    return snapshot;
}

HiddenTrayNoticeWatch::HiddenTrayNoticeWatch(MenuBarIconNotice& notice,
                                             HiddenTrayBarPlacement& placement, QWidget* window)
    : m_notice(notice), m_placement(placement), m_window(window) {
    // Ends with this watch, which the notice and the placement may outlive.
    connect(&m_notice, &MenuBarIconNotice::isShownChanged, this,
            [this] { m_placement.setWanted(m_notice.isShown()); });
    // The connection above fires only on later changes, so the placement is seeded with the
    // current answer here.
    m_placement.setWanted(m_notice.isShown());
    // Lets the watch see the window's own events before the window handles them.
    window->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &HiddenTrayNoticeWatch::evaluateSoon);
    connect(qApp, &QGuiApplication::screenAdded, this, &HiddenTrayNoticeWatch::evaluateSoon);
    connect(qApp, &QGuiApplication::screenRemoved, this, &HiddenTrayNoticeWatch::evaluateSoon);
}

// Events of other objects pass straight through, and no event is ever consumed: every path returns
// the base result.
bool HiddenTrayNoticeWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped: what is decided now is what the window shows
        // when it appears.
        m_placement.setPointerInWindow(false);
        // Evaluate first, so any change it makes to isShown reaches the placement through the
        // direct connection before the placement lays out anew.
        m_notice.evaluate();
        m_placement.windowLaidOutAnew();
        break;
    case QEvent::WindowStateChange:
        // Minimized, restored, maximized or full screen: everything is placed afresh anyway.
        if (m_window->isMinimized())
            m_placement.setPointerInWindow(false);
        m_notice.evaluate();
        m_placement.windowLaidOutAnew();
        break;
    case QEvent::Hide:
        m_placement.setPointerInWindow(false);
        evaluateSoon();
        break;
    case QEvent::Enter:
        m_placement.setPointerInWindow(true);
        break;
    case QEvent::Leave:
        m_placement.setPointerInWindow(false);
        break;
    // The window moved to another screen, which changes the screen and awake-display answers of
    // the snapshot.
    case QEvent::ScreenChangeInternal:
        evaluateSoon();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void HiddenTrayNoticeWatch::evaluateSoon() {
    // After the event: the window's state has settled by then.
    QMetaObject::invokeMethod(
        &m_notice,
        [notice = QPointer<MenuBarIconNotice>(&m_notice)] {
            if (notice)
                notice->evaluate();
        },
        Qt::QueuedConnection);
}

QString HiddenTrayIconBar::sentence() {
    return QStringLiteral("Marrowby's menu bar icon isn't visible on this display. This desktop "
                          "shows no tray icons; the Capture menu of this window offers the same.");
}

// The bar is 41 pixels tall with a bottom margin of 1, so the layout fills rows 0 to 39 and
// paintEvent draws the divider on row 40.
HiddenTrayIconBar::HiddenTrayIconBar(HiddenTrayBarPlacement& placement, QWidget* parent)
    : QWidget(parent), m_placement(&placement), m_text(new QLabel(this)),
      m_learnMore(new QPushButton(QStringLiteral("Learn More\u2026"), this)) {
    setObjectName(QStringLiteral("hiddenTrayIconBar"));
    setAccessibleName(QStringLiteral("Menu bar icon notice"));
    // The accessible description always holds the full sentence, even while the label shows a cut
    // one.
    setAccessibleDescription(sentence());
    setAutoFillBackground(true);
    tint(this, QPalette::Window, Palette::toolbarBackground);
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    // The divider below takes the last pixel.
    layout->setContentsMargins(16, 0, 16, 1);
    layout->setSpacing(12);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    // The sentence gives up its width first, one line always: cut, never wrapped.
    m_text->setMinimumWidth(0);
    // Ignored lets the layout shrink the label below its text width, and stretch 1 gives it all
    // spare width; the button keeps its size hint.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_text, 1);
    connect(m_learnMore, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(supportPageURL()); });
    layout->addWidget(m_learnMore);
    connect(&placement, &HiddenTrayBarPlacement::isPresentedChanged, this,
            &HiddenTrayIconBar::follow);
    fitText();
    // The bar starts hidden or shown according to the placement as it stands now.
    follow();
}

QString HiddenTrayIconBar::shownText() const {
    return m_text->text();
}

void HiddenTrayIconBar::follow() {
    // Once the placement is destroyed the QPointer reads null and the bar stays hidden.
    setVisible(m_placement && m_placement->isPresented());
}

void HiddenTrayIconBar::fitText() {
    const QString full = sentence();
    const QString shown =
        m_text->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, m_text->width()));
    m_text->setText(shown);
    m_text->setToolTip(shown == full ? trayExtensionHint()
                                     : full + QLatin1Char('\n') + trayExtensionHint());
}

// The label's width follows the bar's, so the sentence is cut again after each resize.
void HiddenTrayIconBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitText();
}

void HiddenTrayIconBar::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // Drawn after the base class fills the background, so the line lies on top along the last row,
    // at y = 40 for the 41-pixel bar.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace marrowby
