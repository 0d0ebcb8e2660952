/*
 * Paints a rounded row whose look depends on its emphasis. A plain row uses its own fill and no
 * border; a selected or focused row uses the selection fill with a 1 or 2 px accent border.
 * Children go into the horizontal layout, and setEmphasis repaints only when the emphasis actually
 * changes.
 */
#include "design/Row.h"

#include "design/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace marrowby {

Row::Row(DynamicColor fill, RowEmphasis emphasis, int horizontalPadding, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_emphasis(emphasis), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    m_layout->setSpacing(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Row::setEmphasis(RowEmphasis emphasis) {
    if (m_emphasis == emphasis)
        return;
    m_emphasis = emphasis;
    update();
}

QColor Row::resolvedFill() const {
    return (m_emphasis == RowEmphasis::plain ? m_fill : Palette::selectionFill).resolved();
}

QColor Row::resolvedBorder() const {
    return Palette::accent.resolved();
}

int Row::borderWidth() const {
    switch (m_emphasis) {
    case RowEmphasis::plain:
        return 0;
    case RowEmphasis::selected:
        return 1;
    case RowEmphasis::focused:
        return 2;
    }
    // Reached only for a value outside the enumerators; such a row falls back to no border.
    return 0;
}

void Row::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, resolvedFill());
    // A plain row's width is 0, so it skips the border.
    if (const int width = borderWidth()) {
        // Example: a 2 px pen is inset by 1 px and its corner radius drops to 5, so the stroke
        // stays inside the fill's 6 px rounded edge instead of lying half outside the widget.
        const qreal inset = width / 2.0;
        QPainterPath border;
        border.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 6 - inset,
                              6 - inset);
        painter.setPen(QPen(resolvedBorder(), width));
        painter.drawPath(border);
    }
}

} // namespace marrowby
