#pragma once

#include "design/DynamicColor.h"

#include <QPalette>

class QWidget;

namespace marrowby {

// Sets a palette role of `widget` to a dynamic colour and keeps it resolved: whenever the
// application's appearance changes the colour is resolved again, so light and dark switch
// without rebuilding the widget. Calling it again for the same role replaces the colour.
void tint(QWidget* widget, QPalette::ColorRole role, DynamicColor color);

} // namespace marrowby
