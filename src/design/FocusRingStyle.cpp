#include "design/FocusRingStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace marrowby {

namespace {

// Qt's raster engine hands a fill of 96 rows or more to its thread pool in bands of about 64
// rows and waits for them. A vertical scroll bar is such a fill however narrow it is: every
// repaint of the timeline's scroll bar (whenever a row comes or goes) woke the pool's threads
// for a few thousand pixels and put the UI thread to sleep until they were done. Drawn in bands
// lower than that, each band is filled on the painting thread itself, with the same pixels; the
// bands are as high as that allows, since the style draws the whole bar once per band.
constexpr int kSerialFillRows = 95;

// The desktop's own style, with a ring around a default button that has the keyboard focus,
// and tall scroll bars drawn in bands the raster engine fills itself.
class FocusRingStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButton || !button ||
            !(button->features & QStyleOptionButton::DefaultButton) ||
            !(option->state & State_HasFocus) || !(option->state & State_KeyboardFocusChange))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 3, 3);
        painter->restore();
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const QRect area = option->rect;
        if (control != CC_ScrollBar || area.height() <= kSerialFillRows) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Each band is drawn whole into an image of its own, which it overflows: the style
        // then draws exactly as it draws unclipped (a clip on the painter would make the raster
        // engine take other, not pixel-identical paths for the outlines).
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        for (int top = area.top(); top <= area.bottom(); top += kSerialFillRows) {
            const QRect band(area.left(), top, area.width(),
                             std::min(kSerialFillRows, area.bottom() + 1 - top));
            QImage image((QSizeF(band.size()) * ratio).toSize(),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter bandPainter(&image);
            bandPainter.setRenderHints(painter->renderHints());
            bandPainter.translate(-band.topLeft());
            QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
            bandPainter.end();
            painter->drawImage(band.topLeft(), image);
        }
    }
};

} // namespace

void installFocusRingStyle() {
    static const bool installed = [] {
        QApplication::setStyle(new FocusRingStyle);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace marrowby
