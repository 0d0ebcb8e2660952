#include "shell/view/SidebarCaptureLine.h"

#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "app/CapturePresentation.h"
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

namespace marrowby {

namespace {
constexpr int kIconSize = 16;
constexpr int kPadding = 8;
} // namespace

SidebarCaptureLine::SidebarCaptureLine(AppEnvironment& environment, AppNavigation& navigation,
                                       std::function<void()> quit, QWidget* parent)
    : QToolButton(parent), m_environment(environment), m_navigation(navigation),
      m_quit(std::move(quit)) {
    setObjectName(QStringLiteral("sidebarCaptureLine"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(textStyleFont(TextStyle::body));
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, &SidebarCaptureLine::rebuildMenu);
    connect(&m_environment, &AppEnvironment::captureStatusChanged, this,
            &SidebarCaptureLine::refresh);
    refresh();
}

void SidebarCaptureLine::refresh() {
    const CaptureStatus status = m_environment.captureStatus();
    const CapturePresentation presentation = CapturePresentation::of(status);
    m_text = sidebarCaptureText(status);
    m_symbol = presentation.symbol();
    setText(m_text);
    setToolTip(presentation.failure ? heldCaptureExplanation(*presentation.failure) : m_text);
    setAccessibleName(QString(m_text).replace(QLatin1Char('\n'), QStringLiteral(": ")));
    updateGeometry();
    rebuildMenu();
    update();
}

void SidebarCaptureLine::rebuildMenu() {
    QMenu* rows = menu();
    rows->clear();
    for (const MenuBarState::Row row : MenuBarState::rows(m_environment.captureStatus())) {
        const QString title = MenuBarState::title(row, appDisplayName());
        switch (row) {
        case MenuBarState::Row::openReview:
            rows->addAction(title, this,
                            [this] { m_navigation.navigate(SidebarDestination::review); });
            break;
        case MenuBarState::Row::pause: {
            QMenu* pause = rows->addMenu(title);
            for (const TimedPauseOption option : allCases<TimedPauseOption>())
                pause->addAction(timedPauseOptionTitle(option), this,
                                 [this, option] { m_environment.pauseCaptureForOption(option); });
            break;
        }
        case MenuBarState::Row::resume:
            rows->addAction(title, this, [this] { m_environment.resumeCapture(); });
            break;
        case MenuBarState::Row::restoreAccess:
            rows->addAction(title, this, [this] {
                // Without capture there is nobody to ask. The task keeps the coordinator.
                auto ask = [](std::shared_ptr<CaptureCoordinator> coordinator) -> QCoro::Task<> {
                    co_await coordinator->requestAccessibilityAccess();
                };
                if (std::shared_ptr<CaptureCoordinator> coordinator = m_environment.coordinator()) {
                    [[maybe_unused]] QCoro::Task<> asking = ask(std::move(coordinator));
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

QSize SidebarCaptureLine::sizeHint() const {
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, fontMetrics().horizontalAdvance(line));
    return {kPadding * 2 + kIconSize + 6 + widest,
            qMax(kIconSize, fontMetrics().height() * int(lines.size())) + 12};
}

void SidebarCaptureLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkAppearance();
    if (underMouse() || isDown() || hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        QColor hover = Palette::selectionFill.resolved(dark);
        hover.setAlphaF(isDown() ? 1.0 : 0.6);
        painter.fillPath(path, hover);
    }
    const QRect iconRect(kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
    SymbolCatalog::icon(m_symbol, Palette::secondaryText).paint(&painter, iconRect);
    painter.setPen(Palette::secondaryText.resolved(dark));
    painter.setFont(font());
    const QRect textRect(iconRect.right() + 7, 0, width() - iconRect.right() - 7 - kPadding,
                         height());
    // A held recording takes two lines (what, then why); each is cut to the width on its own.
    QStringList lines = m_text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = fontMetrics().elidedText(line, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
}

} // namespace marrowby
