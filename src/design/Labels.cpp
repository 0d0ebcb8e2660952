#include "design/Labels.h"

#include "design/Tint.h"

#include <QLabel>

namespace marrowby {

QLabel* styledLabel(const QString& text, TextStyle style, DynamicColor color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    applyTextStyle(label, style);
    // Inside a button a label would draw in the button's text role; the tint is WindowText.
    label->setForegroundRole(QPalette::WindowText);
    tint(label, QPalette::WindowText, color);
    return label;
}

} // namespace marrowby
