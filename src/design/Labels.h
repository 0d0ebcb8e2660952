#pragma once

#include "design/DynamicColor.h"
#include "design/TextStyle.h"

#include <QString>

class QLabel;
class QWidget;

namespace marrowby {

// A label in one of the text styles and a palette colour. Text is shown as plain text, never
// interpreted as markup, because most of what screens show comes from the outside world.
QLabel* styledLabel(const QString& text, TextStyle style, DynamicColor color,
                    QWidget* parent = nullptr);

} // namespace marrowby
