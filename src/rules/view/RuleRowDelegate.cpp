/*
 * Paints each row of the rules list by hand from the RuleRowValue behind it, while leaving the
 * style to draw the background and the check indicator where the item view's hit-testing finds
 * them. The row is laid out from both ends: marks are placed from the trailing edge inwards, each
 * one moving a running right edge to the left, and the summary fills what remains, cut at its end.
 * helpEvent replaces the standard tooltip with helpTextAt, which picks its text by whether the
 * pointer is over the checkbox. A model other than RuleListModel gets the default painting.
 */
#include "rules/view/RuleRowDelegate.h"

#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/TextStyle.h"
#include "rules/model/RulesPresentation.h"
#include "rules/view/RuleListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace marrowby {

namespace {

// Gap after the checkbox, between marks and at the row's trailing edge.
constexpr int kSpacing = 8;
// Room kept between the sentence and the nearest mark.
constexpr int kFlexibleSpace = 12;
// Side of the square warning icon.
constexpr int kIconSize = 16;

} // namespace

QSize RuleRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least 34 pixels tall, or taller when the style's own hint asks for more.
    size.setHeight(std::max(size.height(), 34));
    return size;
}

QString RuleRowDelegate::helpTextAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                    QPoint position) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Same style and options as paint uses, so the checkbox rectangle tested here is the one drawn
    // there.
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect check =
        style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
    if (check.contains(position))
        return rules_presentation::kToggleHelp;
    return index.data(Qt::ToolTipRole).toString();
}

bool RuleRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only tooltip requests on a valid row are handled here; any other help event goes to the base
    // class.
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = helpTextAt(option, index, event->pos());
    // Passing the row's rectangle hides the tooltip once the pointer leaves the row; returning
    // true keeps the base class from showing its own.
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
}

void RuleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // The cast is needed to reach rowAt and the full row value, which the item roles do not carry.
    const auto* list = qobject_cast<const RuleListModel*>(index.model());
    if (!list)
        return QStyledItemDelegate::paint(painter, option, index);
    const RuleRowValue& row = list->rowAt(index.row());

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // Background and checkbox exactly where the item view's click handling expects them.
    opt.text.clear();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    const QRect checkRect =
        style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    QStyleOptionViewItem check = opt;
    check.rect = checkRect;
    // Focus is drawn once for the whole row at the end, so the indicator drops it.
    check.state = check.state & ~QStyle::State_HasFocus;
    // Checked from the row's enabled flag, the same value CheckStateRole gives.
    check.state |= row.isEnabled ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

    const bool selected = opt.state & QStyle::State_Selected;
    const bool dark = isDarkAppearance(opt.palette);
    // On a selected row both colours are the highlight text colour; otherwise they come from the
    // design palette for the light or dark appearance.
    const QColor primary = selected ? opt.palette.color(QPalette::HighlightedText)
                                    : Palette::primaryText.resolved(dark);
    const QColor secondary = selected ? opt.palette.color(QPalette::HighlightedText)
                                      : Palette::secondaryText.resolved(dark);

    // The content starts kSpacing past the checkbox and ends kSpacing before the row's edge.
    // Example: row left 0, checkbox right 20 gives a left shift of 29, so text starts at x = 29.
    QRect content =
        opt.rect.adjusted(checkRect.right() + 1 + kSpacing - opt.rect.left(), 0, -kSpacing, 0);
    // Save and restore bracket the font and pen changes, so the focus frame below is drawn with
    // the painter as it came in.
    painter->save();
    const QFont body = textStyleFont(TextStyle::body);
    const QFont caption = textStyleFont(TextStyle::caption);
    const QFontMetrics bodyMetrics(body);
    const QFontMetrics captionMetrics(caption);

    // Marks from the trailing edge inwards: warning, "Not saved", note.
    int trailing = content.right();
    if (row.isLoser) {
        // The icon's right edge sits on trailing, centred vertically in the content.
        const QRect iconRect(trailing - kIconSize + 1, content.center().y() - kIconSize / 2,
                             kIconSize, kIconSize);
        // On the selection the mark takes the selection's text colour, like the row's texts.
        SymbolCatalog::icon(QStringLiteral("exclamationmark.triangle"),
                            selected ? Palette::onAccent : Palette::warning)
            .paint(painter, iconRect);
        trailing = iconRect.left() - kSpacing;
    }
    painter->setFont(caption);
    // Each mark is measured in the caption font, right-aligned at trailing, and then moves
    // trailing left past its width plus kSpacing.
    auto drawMark = [&](const QString& text) {
        const int width = captionMetrics.horizontalAdvance(text);
        const QRect rect(trailing - width + 1, content.top(), width, content.height());
        painter->setPen(secondary);
        painter->drawText(rect, Qt::AlignVCenter | Qt::AlignRight, text);
        trailing = rect.left() - kSpacing;
    };
    if (row.isDraft)
        drawMark(QStringLiteral("Not saved"));
    if (row.archivedTargetNote)
        drawMark(*row.archivedTargetNote);

    // trailing already sits kSpacing left of the last mark, so adding kSpacing back and taking
    // kFlexibleSpace off leaves a 12-pixel gap. Example: content left 29, a mark starting at 250:
    // trailing is 242, width 242 − 12 + 8 − 29 = 209, so the text ends at 237, 12 pixels short of
    // the mark. Marks that fill the row leave width 0.
    const QRect sentenceRect(content.left(), content.top(),
                             std::max(0, trailing - kFlexibleSpace + kSpacing - content.left()),
                             content.height());
    painter->setFont(body);
    // A disabled rule's sentence is drawn in the secondary colour.
    painter->setPen(row.isEnabled ? primary : secondary);
    painter->drawText(sentenceRect, Qt::AlignVCenter | Qt::AlignLeft,
                      bodyMetrics.elidedText(row.summary, Qt::ElideRight, sentenceRect.width()));
    painter->restore();

    // Where the keyboard is in the list, also on a row that is not selected.
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Takes the state, palette, rectangle and direction of the item option.
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect.adjusted(1, 1, -1, -1);
        // The keyboard-change flag makes the style draw the frame also where it would show focus
        // only after keyboard navigation.
        focus.state |= QStyle::State_KeyboardFocusChange;
        // The colour behind the frame: the highlight on a selected row, the base colour otherwise.
        focus.backgroundColor = opt.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

} // namespace marrowby
