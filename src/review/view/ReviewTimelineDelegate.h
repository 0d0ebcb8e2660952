#pragma once

#include "design/ShapedTextCache.h"

#include <QStyledItemDelegate>
#include <optional>

namespace marrowby {

// Draws a timeline row from its ReviewTimelineRow: a subject row with its time range, state
// symbol, title, source line (only from 500 pixels of width on), billable and edited marks and
// duration; evidence and brief activity as a quieter line with a time range and a caption.
class ReviewTimelineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTimeColumnWidth = 96;
    static constexpr int kTrailingColumnWidth = 76;
    static constexpr int kSourceMinimumRowWidth = 500;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // The time column: 96 pixels, or wider when the locale's clock needs more ("10:58 PM–10:58
    // PM"), so no row's range is cut. Times and durations use the caption font, whose digits
    // are all one width, so the columns still line up. Measured in the painter's font, once
    // per locale and font: every row asks at every paint.
    int timeColumnWidth(const QPainter& painter) const;

    mutable QString m_sampleLocale;
    mutable QString m_sample;
    mutable QFont m_sampleFont;
    mutable std::optional<int> m_sampleWidth;
    // The rows' texts, shaped once: a refresh of the day repaints rows whose texts are the same.
    mutable ShapedTextCache m_texts;
};

} // namespace marrowby
