#include "design/DynamicColor.h"

#include <QGuiApplication>

namespace marrowby {

bool isDarkAppearance(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() <
           palette.color(QPalette::Text).lightnessF();
}

bool isDarkAppearance() {
    return isDarkAppearance(QGuiApplication::palette());
}

QColor DynamicColor::resolved(bool dark) const {
    const quint32 value = dark ? this->dark() : light();
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace marrowby
