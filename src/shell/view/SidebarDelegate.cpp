/*
 * Paints each sidebar row: a rounded fill for selection or hover, a focus ring while the keyboard
 * moves focus, the symbol icon, a count badge at the right when positive, and the title cut to fit
 * between them. Every row is 32 pixels tall at the view's width. Its data comes from SymbolRole,
 * BadgeRole and the display role.
 */
#include "shell/view/SidebarDelegate.h"

#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/TextStyle.h"
#include "shell/model/SidebarModel.h"

#include <QPainter>
#include <QPainterPath>

namespace marrowby {

namespace {
constexpr int kRowHeight = 32;
constexpr int kIconSize = 16;
constexpr int kInset = 8;
} // namespace

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Row height is fixed whatever the content; the width follows the view.
    return {option.rect.width(), kRowHeight};
}

void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // Saved and restored so the pen, font and render hints set here do not carry over into the
    // next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkAppearance();
    const bool selected = option.state & QStyle::State_Selected;
    // Insets of 6 pixels at the sides and 1 at top and bottom leave a 2-pixel gap between the
    // rounded fills of neighbouring rows.
    const QRectF row = QRectF(option.rect).adjusted(6, 1, -6, -1);
    if (selected) {
        QPainterPath path;
        path.addRoundedRect(row, 6, 6);
        painter->fillPath(path, Palette::selectionFill.resolved(dark));
    } else if (option.state & QStyle::State_MouseOver) {
        QPainterPath path;
        path.addRoundedRect(row, 6, 6);
        QColor hover = Palette::selectionFill.resolved(dark);
        hover.setAlphaF(0.5);
        painter->fillPath(path, hover);
    }
    // The keyboard's place in the list: the selection alone looks the same without the focus.
    // Drawn while the keyboard moves the focus, as the style draws its focus frames.
    if ((option.state & QStyle::State_HasFocus) &&
        (option.state & QStyle::State_KeyboardFocusChange)) {
        QPainterPath ring;
        // The ring lies 1 pixel inside the fill, with radius 5 so it follows the fill's radius-6
        // corners.
        ring.addRoundedRect(row.adjusted(1, 1, -1, -1), 5, 5);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->drawPath(ring);
    }

    const QString symbol = index.data(SidebarModel::SymbolRole).toString();
    const QIcon icon = selected ? SymbolCatalog::icon(symbol, Palette::accent)
                                : SymbolCatalog::icon(symbol, Palette::secondaryText);
    const int left = int(row.left()) + kInset;
    // Centred on the row, then nudged down 1 pixel, matching the badge's offset.
    const QRect iconRect(left, option.rect.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
    icon.paint(painter, iconRect);

    int right = int(row.right()) - kInset;
    const int badge = index.data(SidebarModel::BadgeRole).toInt();
    // Zero, negative or missing counts draw no badge, since toInt gives 0 for a missing value.
    if (badge > 0) {
        const QFont badgeFont = textStyleFont(TextStyle::micro);
        const QFontMetrics metrics(badgeFont);
        const QString text = QString::number(badge);
        // At least 20 pixels wide; a 17-pixel height with radius 8.5 gives fully round ends. The
        // title then ends 6 pixels before the pill.
        const int width = qMax(20, metrics.horizontalAdvance(text) + 10);
        const QRectF pill(right - width, option.rect.center().y() - 8.5 + 1, width, 17);
        QPainterPath path;
        path.addRoundedRect(pill, 8.5, 8.5);
        QColor fill = Palette::secondaryText.resolved(dark);
        fill.setAlphaF(0.18);
        painter->fillPath(path, fill);
        painter->setFont(badgeFont);
        painter->setPen(Palette::primaryText.resolved(dark));
        painter->drawText(pill, Qt::AlignCenter, text);
        right = int(pill.left()) - 6;
    }

    QFont font = textStyleFont(TextStyle::body);
    // A selected row's title is drawn in medium weight.
    if (selected)
        font.setWeight(QFont::Medium);
    painter->setFont(font);
    painter->setPen(Palette::primaryText.resolved(dark));
    // The title runs from 9 pixels past the icon to the right edge, or to the badge when there is
    // one, and is cut with an ellipsis to fit.
    const QRect textRect(iconRect.right() + 9, option.rect.top(), right - iconRect.right() - 9,
                         option.rect.height());
    painter->drawText(
        textRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
    painter->restore();
}

} // namespace marrowby
