/*
 * Wraps plain text onto lines with QTextLayout and draws one per line spacing, eliding the rest in
 * the middle of the last allowed line. linesFor is the one source of lines. heightForWidth asks it
 * with the full line limit, so layouts learn the height the text wants. visibleLines and
 * paintEvent ask it with the limit cut down to the lines that fit the current height. resizeEvent
 * asks for new geometry when the line count at the new width no longer matches the height.
 */
#include "design/ElidedText.h"

#include "design/AccessibleRoles.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

namespace marrowby {

ElidedText::ElidedText(int lineLimit, QWidget* parent)
    : QWidget(parent), m_lineLimit(qMax(1, lineLimit)) {
    installAccessibleRoles();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets a layout give the widget the height heightForWidth computes for the
    // width it actually gets.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedText::setText(const QString& text) {
    // Unchanged text returns early, which spares a geometry pass and a repaint.
    if (m_text == text)
        return;
    m_text = text;
    // The full text, not the elided lines, becomes the accessible name, so a screen reader also
    // reads what the ellipsis hides.
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList ElidedText::linesFor(int width, int lineLimit) const {
    QStringList lines;
    // Empty text or a non-positive width gives no lines; heightForWidth still reserves one line
    // for that case.
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font());
    QTextLayout layout(m_text, font());
    QTextOption option;
    // Lines break at word boundaries where possible; a word wider than the line is broken
    // anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Example: with a limit of 3, the lines at index 0 and 1 wrap normally, and the line at
        // index 2 takes all the text from its own start onward.
        if (lines.size() == lineLimit - 1) {
            // The last allowed line takes the rest of the text, cut in the middle.
            const QString rest = m_text.mid(line.textStart());
            // simplified folds newlines and runs of spaces into single spaces, so the remainder
            // can be drawn on one line before its middle is cut to the width.
            lines.append(metrics.elidedText(rest.simplified(), Qt::ElideMiddle, width));
            break;
        }
        // trimmed drops the spaces left at wrap points, so each line starts flush left.
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedText::visibleLines() const {
    // Example: a height of 50 with a line spacing of 17 fits 2 lines, so a limit of 3 shows 2, and
    // the second ends in the ellipsis; a height below one line still shows 1.
    const int fitting = qMax(1, height() / fontMetrics().lineSpacing());
    return linesFor(width(), qMin(m_lineLimit, fitting));
}

int ElidedText::heightForWidth(int width) const {
    // The count is taken at the full limit and is at least 1, so empty text keeps one line's
    // height.
    const int count = qMax<qsizetype>(1, linesFor(width, m_lineLimit).size());
    return count * fontMetrics().lineSpacing();
}

QSize ElidedText::sizeHint() const {
    // The preferred width is the text's one-line width, capped at 360 px. It is raised to at least
    // 1 so that empty text still passes heightForWidth a positive width.
    const int width = qMin(fontMetrics().horizontalAdvance(m_text), 360);
    return {width, heightForWidth(qMax(width, 1))};
}

QSize ElidedText::minimumSizeHint() const {
    // The widget may shrink to no width at all, but it always keeps the height of one line.
    return {0, fontMetrics().lineSpacing()};
}

void ElidedText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Some layouts size a row before its final width is known; a width that needs another
    // number of lines asks them to lay out again.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& line : visibleLines()) {
        // Each line is drawn in a box one line spacing tall and centred vertically in it.
        painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

} // namespace marrowby
