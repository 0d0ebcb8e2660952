/*
 * Assembles a surface-coloured row from a RowLabel and an optional trailing widget, padded 12 by
 * 8.
 */
#include "design/SettingsRow.h"

#include "design/RowLabel.h"

#include <QHBoxLayout>

namespace marrowby {

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& detail,
                         QWidget* trailing, DynamicColor titleColor, QWidget* parent)
    : Row(Palette::surface, RowEmphasis::plain, 12, parent),
      m_label(new RowLabel(title, detail, titleColor, Palette::secondaryText, 2, this)),
      m_trailing(trailing) {
    // Stretch 1 gives the label all spare width; the trailing widget keeps its hint.
    contentLayout()->addWidget(m_label, 1);
    if (trailing)
        contentLayout()->addWidget(trailing, 0, Qt::AlignVCenter);
    contentLayout()->setContentsMargins(12, 8, 12, 8);
    setMinimumHeight(62);
}

} // namespace marrowby
