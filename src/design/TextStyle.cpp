/*
 * Turns the six text styles into concrete fonts and widget padding from one metrics table.
 */
#include "design/TextStyle.h"

#include <QApplication>
#include <QWidget>
#include <cmath>

namespace marrowby {

TextStyleMetrics textStyleMetrics(TextStyle style) {
    switch (style) {
    case TextStyle::title:
        return {22, QFont::DemiBold, 2, 26, 28};
    case TextStyle::section:
        return {15, QFont::DemiBold, 1, 19, 20};
    case TextStyle::body:
        return {13, QFont::Normal, 2, 16, 18};
    case TextStyle::control:
        return {13, QFont::Medium, 2, 16, 18};
    case TextStyle::caption:
        return {11, QFont::Normal, 2, 14, 16};
    case TextStyle::micro:
        return {10, QFont::Medium, 1, 13, 14};
    }
    // Reached only for a value outside the enum; falls back to the body metrics.
    return {13, QFont::Normal, 2, 16, 18};
}

QFont textStyleFont(TextStyle style) {
    const TextStyleMetrics metrics = textStyleMetrics(style);
    QFont font = QApplication::font();
    // Logical pixels to points at 96 dpi: 13 pixels become 9.75 points.
    font.setPointSizeF(metrics.size * 72.0 / 96.0);
    font.setWeight(metrics.weight);
    return font;
}

void applyTextStyle(QWidget* widget, TextStyle style) {
    widget->setFont(textStyleFont(style));
    // Half-pixel paddings round up: micro's (14 − 13) / 2 = 0.5 becomes 1. Left and right margins
    // are kept as they were.
    const int padding = int(std::ceil(textStyleMetrics(style).verticalPadding()));
    const QMargins margins = widget->contentsMargins();
    widget->setContentsMargins(margins.left(), padding, margins.right(), padding);
}

} // namespace marrowby
