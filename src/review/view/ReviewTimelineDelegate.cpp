/*
 * Sizes and paints each timeline row. Rows come from the list model through rowOf, which yields
 * nothing for an index of another model or past the row count, and paint then draws nothing.
 * Subject rows get a selection or hover fill and a keyboard focus ring, then are laid out from
 * both edges. The time column, state symbol and title are placed from the left, the duration,
 * edited pencil and billable mark from the right, and the source line takes what is left between
 * them. Other rows get only a time range and a caption in the tertiary color. The time column's
 * width and the shaped texts are cached in mutable members across paints.
 */
#include "review/view/ReviewTimelineDelegate.h"

#include "design/Palette.h"
#include "design/ShapedTextCache.h"
#include "design/SymbolCatalog.h"
#include "design/TextStyle.h"
#include "review/model/ReviewRowContent.h"
#include "review/model/ReviewTextFormatting.h"
#include "review/view/ReviewTimelineView.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

namespace marrowby {

namespace {

// Pixel sizes shared by sizeHint and paint; the two heights are minimums, raised when the font
// needs more.
constexpr int kPadding = 12;
constexpr int kSpacing = 8;
constexpr int kSymbolSize = 16;
constexpr int kSubjectHeight = 38;
constexpr int kQuietHeight = 28;

const ReviewTimelineRow* rowOf(const QModelIndex& index) {
    // The cast gives null for any other model, so an index from elsewhere is neither sized as a
    // subject nor painted.
    const auto* rows = qobject_cast<const ReviewTimelineListModel*>(index.model());
    if (!rows || index.row() >= rows->rowCount())
        return nullptr;
    return &rows->rowAt(index.row());
}

// Plain keeps the caller's fallback, so each use chooses its own default: the secondary color for
// the symbol, the primary one for the title.
DynamicColor tintColor(ReviewRowTint tint, DynamicColor fallback) {
    switch (tint) {
    case ReviewRowTint::plain:
        return fallback;
    case ReviewRowTint::orange:
        return Palette::warning;
    case ReviewRowTint::tint:
        return Palette::accent;
    case ReviewRowTint::tertiary:
        return Palette::tertiaryText;
    }
    return fallback;
}

void drawText(QPainter* painter, ShapedTextCache& texts, const QRect& rect, const QString& text,
              const QColor& color, Qt::Alignment alignment) {
    painter->setPen(color);
    texts.draw(*painter, rect, text, alignment);
}

} // namespace

int ReviewTimelineDelegate::timeColumnWidth(const QPainter& painter) const {
    const QLocale locale;
    // The sample is a fixed late time in UTC, so only the locale's format decides its text; the
    // cached width is cleared so it is measured again.
    if (m_sample.isEmpty() || m_sampleLocale != locale.name()) {
        m_sampleLocale = locale.name();
        const QTimeZone utc = QTimeZone::utc();
        const Instant late =
            Instant::fromDateTime(QDateTime(QDate(2001, 1, 1), QTime(22, 58), utc));
        m_sample = reviewTimeRange(late, late, locale, utc);
        m_sampleWidth.reset();
    }
    // The width is remeasured when the font changes, with 4 pixels of margin and never below
    // kTimeColumnWidth: a 110-pixel sample gives 114, an 80-pixel one gives 96.
    if (!m_sampleWidth || m_sampleFont != painter.font()) {
        m_sampleFont = painter.font();
        m_sampleWidth =
            std::max(kTimeColumnWidth, painter.fontMetrics().horizontalAdvance(m_sample) + 4);
    }
    return *m_sampleWidth;
}

QSize ReviewTimelineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const ReviewTimelineRow* row = rowOf(index);
    const int height = row && row->isSubject() ? kSubjectHeight : kQuietHeight;
    // No width of its own: the list lays every row out across its viewport, so a row never
    // asks for more room than the viewport has and no horizontal scrolling appears. The height
    // follows the kind of row alone: the list is laid out again only when that changes.
    return QSize(0, std::max(height, option.fontMetrics.height() + 8));
}

void ReviewTimelineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const ReviewTimelineRow* row = rowOf(index);
    if (!row)
        return;
    const QPalette& palette = option.palette;
    // Rows other than subjects are never drawn selected or hovered, even when the style flags
    // them.
    const bool selected = row->isSubject() && (option.state & QStyle::State_Selected);
    const bool hovered = row->isSubject() && (option.state & QStyle::State_MouseOver);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Inset 4 pixels at the sides and 1 at the top and bottom, so the fills of neighbouring rows
    // stay apart.
    const QRectF fill = QRectF(option.rect).adjusted(4, 1, -4, -1);
    if (selected || hovered) {
        QPainterPath path;
        path.addRoundedRect(fill, 6, 6);
        QColor color = Palette::selectionFill.resolved(palette);
        // Hover alone shows the selection color at 45% opacity.
        if (!selected)
            color.setAlphaF(0.45);
        painter->fillPath(path, color);
    }
    // The keyboard's place in the list: the selection alone looks the same with the focus
    // elsewhere. Drawn while the keyboard moves the focus, as the style draws its focus frames.
    if ((option.state & QStyle::State_HasFocus) &&
        (option.state & QStyle::State_KeyboardFocusChange)) {
        QPainterPath ring;
        // Inset one pixel more with a radius of 5 instead of 6, so the ring follows the fill's
        // curve just inside it.
        ring.addRoundedRect(fill.adjusted(1, 1, -1, -1), 5, 5);
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->drawPath(ring);
        painter->setPen(Qt::NoPen);
    }

    QRect rect = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const QFont baseFont = textStyleFont(TextStyle::body);
    // The caption font is set first because timeColumnWidth measures in the painter's current
    // font.
    painter->setFont(textStyleFont(TextStyle::caption));
    const int timeWidth = timeColumnWidth(*painter);
    const QRect timeRect(rect.left(), rect.top(), timeWidth, rect.height());

    if (!row->content) {
        const QColor quiet = Palette::tertiaryText.resolved(palette);
        drawText(painter, m_texts, timeRect, row->timeRange, quiet, Qt::AlignLeft);
        painter->setFont(textStyleFont(TextStyle::caption));
        const QRect captionRect = rect.adjusted(timeWidth + kSpacing, 0, 0, 0);
        drawText(painter, m_texts, captionRect, row->caption, quiet, Qt::AlignLeft);
        painter->restore();
        return;
    }

    const ReviewRowContent& content = *row->content;
    // The tint depends on the selection, so a selected row's symbol and title can change color.
    const ReviewRowTint tint = content.tint(selected);
    drawText(painter, m_texts, timeRect, row->timeRange, Palette::secondaryText.resolved(palette),
             Qt::AlignLeft);

    // QRect::right is left plus width minus one, hence the +1 before the spacing.
    int left = timeRect.right() + 1 + kSpacing;
    const QRect symbolRect(left, rect.center().y() - kSymbolSize / 2 + 1, kSymbolSize, kSymbolSize);
    SymbolCatalog::icon(content.state.symbol, tintColor(tint, Palette::secondaryText))
        .paint(painter, symbolRect);
    left = symbolRect.right() + 1 + kSpacing;

    // From the right: the trailing column, then the billable mark.
    int right = rect.right();
    const QRect trailing(right - kTrailingColumnWidth + 1, rect.top(), kTrailingColumnWidth,
                         rect.height());
    painter->setFont(textStyleFont(TextStyle::caption));
    const QColor secondary = Palette::secondaryText.resolved(palette);
    // The duration is measured before drawing so the pencil can sit left of the right-aligned
    // text: with trailing.right() at 500 and a 40-pixel duration, the pencil starts at 500 − 40 −
    // 4 − 14 = 442.
    const int durationWidth = m_texts.advance(painter->font(), row->duration);
    drawText(painter, m_texts, trailing, row->duration, secondary, Qt::AlignRight);
    if (content.isEdited) {
        const QRect pencil(trailing.right() - durationWidth - 4 - 14, rect.center().y() - 7 + 1, 14,
                           14);
        SymbolCatalog::icon(QStringLiteral("pencil"), Palette::secondaryText)
            .paint(painter, pencil);
    }
    // The mark's place is kept on every row, so the source lines end in one column.
    right = trailing.left() - kSpacing;
    const QRect mark(right - kSymbolSize + 1, rect.center().y() - kSymbolSize / 2 + 1, kSymbolSize,
                     kSymbolSize);
    if (content.isBillable)
        SymbolCatalog::icon(QStringLiteral("dollarsign.circle"), Palette::secondaryText)
            .paint(painter, mark);
    right = mark.left() - kSpacing;

    // The title keeps its width; the source line gives up space first.
    painter->setFont(baseFont);
    // Clamped at zero, so on a narrow row the title gets an empty rectangle rather than a negative
    // width.
    const int available = std::max(0, right - left);
    // The title takes its full advance plus one pixel, capped at what is available; only the
    // source line is squeezed.
    const int titleWidth = std::min(available, m_texts.advance(painter->font(), content.title) + 1);
    drawText(painter, m_texts, QRect(left, rect.top(), titleWidth, rect.height()), content.title,
             tintColor(tint, Palette::primaryText).resolved(palette), Qt::AlignLeft);
    const int sourceLeft = left + titleWidth + kSpacing;
    // The source is drawn only on rows at least kSourceMinimumRowWidth wide with room left,
    // right-aligned so it ends beside the mark column.
    if (content.source && option.rect.width() >= kSourceMinimumRowWidth && right > sourceLeft) {
        painter->setFont(textStyleFont(TextStyle::caption));
        drawText(painter, m_texts, QRect(sourceLeft, rect.top(), right - sourceLeft, rect.height()),
                 *content.source, secondary, Qt::AlignRight);
    }
    painter->restore();
}

} // namespace marrowby
