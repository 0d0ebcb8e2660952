#include "design/Labels.h"

#include "design/Tint.h"

#include <QLabel>

namespace marrowby {

QLabel* styledLabel(const QString& text, TextStyle style, DynamicColor color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    applyTextStyle(label, style);
    tint(label, QPalette::WindowText, color);
    return label;
}

} // namespace marrowby
