#pragma once

#include <QFont>

class QWidget;

namespace marrowby {

// The six text styles every screen uses for its texts.
enum class TextStyle { title, section, body, control, caption, micro };

struct TextStyleMetrics {
    qreal size; // in logical pixels
    QFont::Weight weight;
    qreal lineSpacing; // extra space between lines, logical pixels
    qreal nominalLineHeight;
    qreal targetLineHeight;
    // Half the difference between target and nominal line height, above and below the text.
    qreal verticalPadding() const { return (targetLineHeight - nominalLineHeight) / 2; }
};

TextStyleMetrics textStyleMetrics(TextStyle style);

// The system font at the style's size and weight. Sizes are logical pixels turned into points
// at the desktop's reference 96 dpi, so they follow the user's font scaling.
QFont textStyleFont(TextStyle style);

// Gives a widget (usually a QLabel) the style's font and its vertical padding.
void applyTextStyle(QWidget* widget, TextStyle style);

} // namespace marrowby
