/*
 * Turns DynamicColor values into concrete colours for the light or dark appearance, decides which
 * appearance a palette shows, measures contrast using relative luminance, and applies the accent
 * colours to a palette's selection roles.
 */
#include "design/DynamicColor.h"

#include "design/Palette.h"

#include <QGuiApplication>
#include <cmath>

namespace marrowby {

// A palette is dark when its window is less light than its text, as with light text on a black
// window.
bool isDarkAppearance(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() <
           palette.color(QPalette::Text).lightnessF();
}

bool isDarkAppearance() {
    return isDarkAppearance(QGuiApplication::palette());
}

QColor DynamicColor::resolved(bool dark) const {
    const quint32 value = dark ? this->dark() : light();
    // The value is packed as 0xRRGGBB: for example, 0x336699 gives red 0x33, green 0x66 and blue
    // 0x99.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

namespace {

double relativeLuminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // The ratio runs from 1 for identical colours to 21 for black on white: (1+0.05)/(0+0.05).
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QPalette withSelectionColors(QPalette palette) {
    const bool dark = isDarkAppearance(palette);
    // Only the Active and Inactive groups are set; Disabled keeps the palette's own highlight.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Palette::accent.resolved(dark));
        palette.setColor(group, QPalette::HighlightedText, Palette::onAccent.resolved(dark));
    }
    return palette;
}

QColor rowTextColor(const DynamicColor& role, const QPalette& palette, bool selected) {
    return selected ? palette.color(QPalette::HighlightedText) : role.resolved(palette);
}

} // namespace marrowby
