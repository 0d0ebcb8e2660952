/*
 * Shows one row per banner that ReviewTimelineBanner::of derives from the capture status and the
 * workspace's command notice, and rebuilds the rows whenever either of them changes. m_banners and
 * m_buttons are kept parallel, one button per banner at the same index, which is how button(kind)
 * finds a banner's button. Each button calls trigger with its banner's kind. The view hides itself
 * while there are no banners.
 */
#include "review/view/ReviewBannersView.h"

#include "app/CaptureSession.h"
#include "app/DetachedTask.h"
#include "capture/CaptureCoordinator.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "review/model/ReviewWorkspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// One banner: symbol, title over an optional detail, and its button, on the notice fill.
class BannerRow : public QWidget {
public:
    BannerRow(const ReviewTimelineBanner& banner, QWidget* parent) : QWidget(parent) {
        auto* symbol = new QLabel(this);
        // A command notice's symbol is drawn in the warning colour, and every other kind in the
        // secondary text colour.
        const DynamicColor symbolColor = banner.kind == ReviewTimelineBanner::Kind::commandNotice
                                             ? Palette::warning
                                             : Palette::secondaryText;
        symbol->setPixmap(SymbolCatalog::icon(banner.symbol, symbolColor).pixmap(18, 18));
        symbol->setAlignment(Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = styledLabel(banner.title, TextStyle::control, Palette::primaryText, this);
        title->setWordWrap(true);
        texts->addWidget(title);
        if (banner.detail) {
            auto* detail =
                styledLabel(*banner.detail, TextStyle::caption, Palette::secondaryText, this);
            detail->setWordWrap(true);
            texts->addWidget(detail);
        }
        m_button = new QPushButton(banner.buttonTitle, this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(10);
        layout->addWidget(symbol, 0, Qt::AlignVCenter);
        layout->addLayout(texts, 1);
        layout->addWidget(m_button, 0, Qt::AlignVCenter);
        setAccessibleName(banner.title);
    }
    QPushButton* button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The row paints only its rounded notice fill; the child labels and button draw over it.
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, Palette::noticeBackground.resolved(palette()));
    }

private:
    QPushButton* m_button;
};

} // namespace

ReviewBannersView::ReviewBannersView(CaptureSession& capture, ReviewWorkspace& workspace,
                                     QWidget* parent)
    : QWidget(parent), m_capture(capture), m_workspace(workspace), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(12, 8, 12, 0);
    m_layout->setSpacing(6);
    connect(&m_capture, &CaptureSession::captureStatusChanged, this, &ReviewBannersView::rebuild);
    connect(&m_workspace, &ReviewWorkspace::commandNoticeChanged, this,
            &ReviewBannersView::rebuild);
    rebuild();
}

QPushButton* ReviewBannersView::button(ReviewTimelineBanner::Kind kind) const {
    // The first banner of that kind wins, and null is returned when none is shown.
    for (qsizetype index = 0; index < m_banners.size(); ++index) {
        if (m_banners[index].kind == kind)
            return m_buttons[index];
    }
    return nullptr;
}

void ReviewBannersView::rebuild() {
    const QList<ReviewTimelineBanner> banners =
        ReviewTimelineBanner::of(m_capture.captureStatus(), m_workspace.commandNotice());
    // Equal banners with rows already built need no rebuild. The button check means an empty list
    // always rebuilds, which only hides the view again.
    if (banners == m_banners && !m_buttons.isEmpty())
        return;
    // A button may be the one whose click led here, so its row goes once the click is over.
    for (QPushButton* button : std::as_const(m_buttons)) {
        // Hiding takes the row off screen at once, while deleteLater waits for the event loop to
        // free it.
        button->parentWidget()->hide();
        button->parentWidget()->deleteLater();
    }
    m_buttons.clear();
    m_banners = banners;
    for (const ReviewTimelineBanner& banner : m_banners) {
        auto* row = new BannerRow(banner, this);
        const ReviewTimelineBanner::Kind kind = banner.kind;
        // The kind is copied into the lambda, so each button stays tied to its own banner.
        connect(row->button(), &QPushButton::clicked, this, [this, kind] { trigger(kind); });
        m_layout->addWidget(row);
        m_buttons << row->button();
    }
    setVisible(!m_banners.isEmpty());
}

void ReviewBannersView::trigger(ReviewTimelineBanner::Kind kind) {
    switch (kind) {
    case ReviewTimelineBanner::Kind::limitedContext:
        // Without capture there is nothing to ask; the banner stays.
        if (std::shared_ptr<CaptureCoordinator> coordinator = m_capture.coordinator()) {
            // Both tasks are started without waiting: the request goes first, then the permission
            // is checked again.
            startDetached(coordinator->requestAccessibilityAccess(),
                          "Asking for accessibility access");
            startDetached(m_capture.refreshAccessibilityPermission(),
                          "Checking accessibility access");
        }
        break;
    case ReviewTimelineBanner::Kind::capturePaused:
        // If resuming changes the capture status, the connection made in the constructor rebuilds
        // the banners.
        m_capture.resumeCapture();
        break;
    case ReviewTimelineBanner::Kind::commandNotice:
        dismissReviewNotices(m_workspace);
        break;
    }
}

} // namespace marrowby
