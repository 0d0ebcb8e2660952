/*
 * Draws a fixed-height push button itself: a rounded fill chosen by prominence, a hairline or
 * accent border, a focus ring and an elided centred label, all at an opacity taken from the
 * button's state. sizeHint and minimumSizeHint agree, so layouts never shrink it below its label
 * width plus padding.
 */
#include "design/ToolbarButton.h"

#include "design/Palette.h"
#include "design/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace marrowby {

namespace {
constexpr int kHeight = 30;
constexpr int kMinimumLabelWidth = 64;
constexpr int kHorizontalPadding = 12;
} // namespace

ToolbarButton::ToolbarButton(const QString& text, Prominence prominence, std::optional<int> width,
                             bool fillsWidth, QWidget* parent)
    : QPushButton(text, parent), m_prominence(prominence), m_width(width) {
    setFont(textStyleFont(TextStyle::control));
    setFixedHeight(kHeight);
    // fillsWidth only lets the button grow sideways; the height stays fixed at 30.
    setSizePolicy(fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize ToolbarButton::sizeHint() const {
    // Advances are fractional; a pixel of slack keeps the label from being elided at its own
    // width.
    const int label = qMax(kMinimumLabelWidth, fontMetrics().horizontalAdvance(text()) + 2);
    // Example: a 30-pixel label rounds up to 64, giving 88 wide; a 100-pixel label gives 102 + 24
    // = 126. A requested width can only widen it.
    int width = label + 2 * kHorizontalPadding;
    if (m_width)
        width = qMax(width, *m_width);
    return {width, kHeight};
}

qreal ToolbarButton::drawnOpacity() const {
    // Disabled wins over pressed.
    if (!isEnabled())
        return 0.55;
    return isDown() ? 0.75 : 1.0;
}

void ToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    const bool dark = isDarkAppearance();
    const DynamicColor fill = m_prominence == Prominence::primary  ? Palette::accent
                              : m_prominence == Prominence::danger ? Palette::danger
                                                                   : Palette::surface;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, fill.resolved(dark));
    // Primary and danger buttons both get a 1-pixel accent edge, inset half a pixel so the stroke
    // lands on whole pixels.
    if (m_prominence != Prominence::standard) {
        QPainterPath border;
        border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.setPen(QPen(Palette::accent.resolved(dark), 1));
        painter.drawPath(border);
    } else {
        // The standard fill is the window's own colour in light palettes; a hairline keeps
        // the button visible.
        QPainterPath border;
        border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        QColor line = Palette::secondaryText.resolved(dark);
        line.setAlphaF(0.35);
        painter.setPen(QPen(line, 1));
        painter.drawPath(border);
    }
    // The 2-pixel focus ring is inset 1 pixel so it stays inside the widget, drawn over the
    // border.
    if (hasFocus()) {
        QPainterPath focus;
        focus.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        painter.setPen(QPen(Palette::accent.resolved(dark), 2));
        painter.drawPath(focus);
    }
    // Label colour: primary text on the standard fill, onAccent on primary and danger fills.
    painter.setPen((m_prominence == Prominence::standard ? Palette::primaryText : Palette::onAccent)
                       .resolved(dark));
    painter.setFont(font());
    // The label is elided to the width left after 12 pixels on each side.
    const QRect textRect = rect().adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    painter.drawText(textRect, Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace marrowby
