/*
 * Builds a hidden notice from a warning symbol, an expanding wrapped text and an OK button,
 * painted on a rounded notice background. setMessage shows the notice for non-empty text and hides
 * it for empty text. OK only emits dismissed, so clearing the message is left to the owner.
 */
#include "design/RefusalNotice.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace marrowby {

RefusalNotice::RefusalNotice(QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)),
      m_text(styledLabel(QString(), TextStyle::control, Palette::primaryText, this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    m_symbol->setPixmap(
        SymbolCatalog::icon(QStringLiteral("exclamationmark.triangle"), Palette::warning)
            .pixmap(16, 16));
    m_text->setWordWrap(true);
    // The text takes the spare width, which pushes OK to the right edge.
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_symbol);
    layout->addWidget(m_text, 1);
    layout->addSpacing(12);
    layout->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &RefusalNotice::dismissed);
    setVisible(false);
}

QString RefusalNotice::message() const {
    return m_text->text();
}

void RefusalNotice::setMessage(const QString& message) {
    m_text->setText(message);
    // The notice as a whole is named with the message, so assistive technology announces the
    // sentence when it reaches the notice.
    setAccessibleName(message);
    setVisible(!message.isEmpty());
}

void RefusalNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    // The fill is resolved at each paint against the application's appearance, so it follows a
    // switch between light and dark.
    painter.fillPath(path, Palette::noticeBackground.resolved());
}

} // namespace marrowby
