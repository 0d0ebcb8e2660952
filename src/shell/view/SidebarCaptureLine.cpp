/*
 * Shows the capture status as a tool button in the sidebar footer, with its icon and wrapped text
 * painted by hand and a popup menu of capture rows. refresh runs on every captureStatusChanged and
 * recomputes the text, symbol, tooltip, accessible name, geometry and menu. The menu is also
 * rebuilt each time it is about to show. Sizing and painting wrap the text through the same
 * linesFor at the same textWidth, so the measured height and the painted lines always agree.
 */
#include "shell/view/SidebarCaptureLine.h"

#include "app/AppNavigation.h"
#include "app/CapturePresentation.h"
#include "app/CaptureSession.h"
#include "app/DetachedTask.h"
#include "capture/CaptureCoordinator.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/TextStyle.h"
#include "domain/CaptureText.h"
#include "shell/model/MenuBarState.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QTextLayout>
#include <algorithm>

namespace marrowby {

namespace {
constexpr int kIconSize = 16;
// Each side has 8 pixels of padding. A fixed 7-pixel gap sits between the icon and the text
// wherever widths are worked out.
constexpr int kPadding = 8;
} // namespace

SidebarCaptureLine::SidebarCaptureLine(CaptureSession& capture, AppNavigation& navigation,
                                       std::function<void()> quit, QWidget* parent)
    : QToolButton(parent), m_capture(capture), m_navigation(navigation), m_quit(std::move(quit)) {
    setObjectName(QStringLiteral("sidebarCaptureLine"));
    setAutoRaise(true);
    // A click opens the menu at once; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout asks heightForWidth with the sidebar's width, so the text can wrap onto more
    // lines instead of being cut.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(textStyleFont(TextStyle::body));
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, &SidebarCaptureLine::rebuildMenu);
    connect(&m_capture, &CaptureSession::captureStatusChanged, this, &SidebarCaptureLine::refresh);
    refresh();
}

void SidebarCaptureLine::refresh() {
    const CaptureStatus status = m_capture.captureStatus();
    const CapturePresentation presentation = CapturePresentation::of(status);
    m_text = sidebarCaptureText(status);
    m_symbol = presentation.symbol();
    setText(m_text);
    // When capture is held by a failure, the tooltip explains it; otherwise it repeats the status
    // text.
    setToolTip(presentation.failure ? heldCaptureExplanation(*presentation.failure) : m_text);
    setAccessibleName(m_text);
    // A new text can wrap onto a different number of lines, so the height hint changes too.
    updateGeometry();
    // Rebuilt here as well, so the rows match the new status without waiting for the next
    // aboutToShow.
    rebuildMenu();
    update();
}

void SidebarCaptureLine::rebuildMenu() {
    QMenu* rows = menu();
    rows->clear();
    // MenuBarState decides which rows the current status gets and titles them; the settings row
    // adds nothing here.
    for (const MenuBarState::Row row : MenuBarState::rows(m_capture.captureStatus())) {
        const QString title = MenuBarState::title(row, appDisplayName());
        switch (row) {
        case MenuBarState::Row::openReview:
            rows->addAction(title, this,
                            [this] { m_navigation.navigate(SidebarDestination::review); });
            break;
        case MenuBarState::Row::pause: {
            QMenu* pause = rows->addMenu(title);
            // Adds one submenu entry for each TimedPauseOption, each pausing for that option.
            for (const TimedPauseOption option : allCases<TimedPauseOption>())
                pause->addAction(timedPauseOptionTitle(option), this,
                                 [this, option] { m_capture.pauseCaptureForOption(option); });
            break;
        }
        case MenuBarState::Row::resume:
            rows->addAction(title, this, [this] { m_capture.resumeCapture(); });
            break;
        case MenuBarState::Row::restoreAccess:
            rows->addAction(title, this, [this] {
                // Without capture there is nobody to ask. The task keeps the coordinator.
                auto ask = [](std::shared_ptr<CaptureCoordinator> coordinator) -> QCoro::Task<> {
                    co_await coordinator->requestAccessibilityAccess();
                };
                if (std::shared_ptr<CaptureCoordinator> coordinator = m_capture.coordinator()) {
                    startDetached(ask(std::move(coordinator)), "Asking for accessibility access");
                }
            });
            break;
        case MenuBarState::Row::settings:
            break; // the settings live in the window's own menu
        case MenuBarState::Row::quit:
            rows->addAction(title, this, [this] {
                if (m_quit)
                    m_quit();
            });
            break;
        }
    }
}

int SidebarCaptureLine::textWidth(int lineWidth) {
    // Example: a 200-pixel line leaves 200 - 16 - 16 - 7 = 161 for text. The value never drops
    // below 1, so QTextLayout always gets a positive width.
    return std::max(1, lineWidth - kPadding * 2 - kIconSize - 7);
}

QStringList SidebarCaptureLine::linesFor(int width) const {
    QStringList lines;
    QTextLayout layout(m_text, font());
    QTextOption option;
    // Breaks at word boundaries, and inside a word longer than the width, so no text is ever cut
    // off.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line is its slice of the text, with the spaces at the break trimmed.
        lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int SidebarCaptureLine::heightForWidth(int width) const {
    const int lines = std::max<int>(1, linesFor(textWidth(width)).size());
    // Empty text still counts as one line. Example: two lines at a line spacing of 16 give 32 + 12
    // = 44; one line gives max(16, 16) + 12 = 28.
    return std::max(kIconSize, lines * fontMetrics().lineSpacing()) + 12;
}

QSize SidebarCaptureLine::sizeHint() const {
    // The preferred width fits the whole text on one line.
    const int width = kPadding * 2 + kIconSize + 7 + fontMetrics().horizontalAdvance(m_text);
    return {width, heightForWidth(width)};
}

QSize SidebarCaptureLine::minimumSizeHint() const {
    // Room for about eight average characters; the height is worked out for the current width, or
    // for the preferred width before the button has one.
    return {kPadding * 2 + kIconSize + 7 + fontMetrics().averageCharWidth() * 8,
            heightForWidth(this->width() > 0 ? this->width() : sizeHint().width())};
}

void SidebarCaptureLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkAppearance();
    if (underMouse() || isDown() || hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        QColor hover = Palette::selectionFill.resolved(dark);
        // The rounded fill shows at 60 % opacity for hover or focus, and fully opaque while
        // pressed.
        hover.setAlphaF(isDown() ? 1.0 : 0.6);
        painter.fillPath(path, hover);
    }
    const QRect iconRect(kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
    SymbolCatalog::icon(m_symbol, Palette::secondaryText).paint(&painter, iconRect);
    painter.setPen(Palette::secondaryText.resolved(dark));
    painter.setFont(font());
    const QStringList lines = linesFor(textWidth(width()));
    const int lineHeight = fontMetrics().lineSpacing();
    // The text block is centred vertically: at height 44 with two 16-pixel lines, its top is (44 -
    // 32) / 2 = 6. Each line gets its own rect, moved down one line spacing at a time.
    QRect textRect(iconRect.right() + 7, (height() - lines.size() * lineHeight) / 2,
                   textWidth(width()), lineHeight);
    for (const QString& line : lines) {
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, line);
        textRect.translate(0, lineHeight);
    }
}

} // namespace marrowby
