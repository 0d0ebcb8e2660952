/*
 * Builds the title-over-detail block of a row and the trailing value label beside it. The
 * constructor styles and stacks a title label and an ElidedText detail, then passes the detail
 * through setDetail, so its first visibility follows the same rule as later updates.
 */
#include "design/RowLabel.h"

#include "design/ElidedText.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/Tint.h"

#include <QLabel>
#include <QVBoxLayout>

namespace marrowby {

RowLabel::RowLabel(const QString& title, const std::optional<QString>& detail,
                   DynamicColor titleColor, DynamicColor detailColor, int detailLineLimit,
                   QWidget* parent)
    : QWidget(parent), m_title(styledLabel(title, TextStyle::control, titleColor, this)),
      m_detail(new ElidedText(detailLineLimit, this)) {
    applyTextStyle(m_detail, TextStyle::caption);
    tint(m_detail, QPalette::WindowText, detailColor);
    // Ignored lets the row squeeze a long title instead of widening for it; 40 pixels stays as a
    // floor.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setMinimumWidth(40);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setDetail(detail);
}

QString RowLabel::title() const {
    return m_title->text();
}
QString RowLabel::detail() const {
    return m_detail->text();
}
// Reads the detail's own hidden flag, so it answers correctly even before the label is shown.
bool RowLabel::showsDetail() const {
    return !m_detail->isHidden();
}

void RowLabel::setTitle(const QString& title) {
    m_title->setText(title);
}

void RowLabel::setDetail(const std::optional<QString>& detail) {
    m_detail->setText(detail.value_or(QString()));
    // Both nullopt and an empty string hide the line, so it takes no 4-pixel gap below the title.
    m_detail->setVisible(detail && !detail->isEmpty());
}

QLabel* rowTrailing(const QString& text, QWidget* parent) {
    return rowTrailing(text, Palette::secondaryText, parent);
}

QLabel* rowTrailing(const QString& text, DynamicColor color, QWidget* parent) {
    QLabel* label = styledLabel(text, TextStyle::caption, color, parent);
    // Fixed keeps the value at its full width when the row narrows.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace marrowby
