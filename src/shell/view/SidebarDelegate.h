#pragma once

#include <QStyledItemDelegate>

namespace marrowby {

// Draws a sidebar row: the destination's symbol and title, and a count badge at the trailing
// edge when the row's count is above 0.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace marrowby
