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
    // The help shown at `position`: what the checkbox does over the checkbox, else the row's
    // whole sentence.
    QString helpTextAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                       QPoint position) const;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace marrowby
