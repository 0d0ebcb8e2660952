#pragma once

#include <QStyledItemDelegate>

namespace marrowby {

// Draws a rule row: the enabled checkbox, the sentence on one line cut at its end (secondary
// colour while the rule is off), then at the trailing edge the archived-target note, "Not saved"
// for the draft and the yellow warning of a rule that loses a conflict.
class RuleRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace marrowby
