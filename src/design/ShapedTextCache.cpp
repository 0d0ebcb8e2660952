/*
 * Caches laid-out one-line texts and measured advances in two QCaches, both bounded by the same
 * capacity and keyed by font, text, width and elision. draw looks up or shapes a QStaticText, then
 * places it from the shaped width and stored line height; advance memoises a metrics call.
 */
#include "design/ShapedTextCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>
#include <memory>

namespace marrowby {

namespace {

// The text as drawn: elided, or as it is.
QString shownText(const QFont& font, const QString& text, int width, Qt::TextElideMode elide) {
    if (elide == Qt::ElideNone)
        return text;
    return QFontMetrics(font).elidedText(text, elide, width);
}

} // namespace

ShapedTextCache::ShapedTextCache(int capacity) : m_texts(capacity), m_advances(capacity) {}

void ShapedTextCache::draw(QPainter& painter, const QRectF& rect, const QString& text,
                           Qt::Alignment alignment, Qt::TextElideMode elide) {
    if (text.isEmpty())
        return;
    const QFont font = painter.font();
    const int width = int(rect.width());
    // Unelided texts key on width 0, so one shaping serves every rect width.
    const Key key{font, text, elide == Qt::ElideNone ? 0 : width, elide};
    Shaped* shaped = m_texts.object(key);
    if (!shaped) {
        auto made = std::make_unique<Shaped>();
        made->text.setText(shownText(font, text, width, elide));
        made->text.setTextFormat(Qt::PlainText);
        made->text.prepare(QTransform(), font);
        // Centred on the line's height, as text drawn into a rectangle is.
        made->lineHeight = QFontMetricsF(font).height();
        shaped = made.get();
        // The cache owns the entry from here; shaped is used only for this draw.
        m_texts.insert(key, made.release());
    }
    const qreal textWidth = shaped->text.size().width();
    qreal left = rect.left();
    // Example: a 40-pixel text in a rect 100 wide at x 10 starts at 70 right-aligned, and at 40
    // centred.
    if (alignment & Qt::AlignRight)
        left = rect.left() + rect.width() - textWidth;
    else if (alignment & Qt::AlignHCenter)
        left = rect.left() + (rect.width() - textWidth) / 2;
    // A 20-pixel rect with 16-pixel lines starts the text 2 pixels down.
    const qreal top = rect.top() + (rect.height() - shaped->lineHeight) / 2;
    painter.drawStaticText(QPointF(left, top), shaped->text);
}

int ShapedTextCache::advance(const QFont& font, const QString& text) {
    const Key key{font, text, 0, Qt::ElideNone};
    if (const int* known = m_advances.object(key))
        return *known;
    const int measured = QFontMetrics(font).horizontalAdvance(text);
    m_advances.insert(key, new int(measured));
    return measured;
}

} // namespace marrowby
