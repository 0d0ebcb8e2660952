#pragma once

#include <QCache>
#include <QFont>
#include <QRectF>
#include <QStaticText>
#include <QString>

class QPainter;

namespace marrowby {

// One-line texts laid out once and drawn many times. Views that repaint the same texts again
// and again (the review's timeline rows and day strip, at every refresh of the day) draw them
// through one of these instead of shaping every text at every paint. Texts are plain: markup in
// a window title is drawn as it stands. Keeps the texts of the last few hundred draws.
class ShapedTextCache {
public:
    explicit ShapedTextCache(int capacity = 512);

    // Draws `text` on one line within `rect` in the painter's font and pen, elided with `elide`
    // to the rect's width (Qt::ElideNone: as it is), placed by the horizontal part of
    // `alignment` (left, right or centred) and centred vertically.
    void draw(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment,
              Qt::TextElideMode elide = Qt::ElideRight);
    // What QFontMetrics(font).horizontalAdvance(text) gives.
    int advance(const QFont& font, const QString& text);

private:
    // A text as asked for: in a font, elided to a width (0 when it is not elided).
    struct Key {
        QFont font;
        QString text;
        int width = 0;
        Qt::TextElideMode elide = Qt::ElideNone;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.font, key.text, key.width, int(key.elide));
        }
    };
    struct Shaped {
        QStaticText text;
        qreal lineHeight = 0;
    };
    QCache<Key, Shaped> m_texts;
    QCache<Key, int> m_advances;
};

} // namespace marrowby
