/*
 * Builds a form section: an optional demi-bold header over a SectionBox that paints a rounded fill
 * in the surface colour with a faint border. Inside the box, a QFormLayout holds the labelled rows
 * and a vertical layout below it holds the free lines. Callers add rows through addRow, or
 * directly through form() and lines(). clear empties both layouts and deletes their widgets.
 * SectionBox resolves its colours at every paint, so it follows a change of appearance.
 */
#include "design/GroupedSection.h"

#include "design/ElidedText.h"
#include "design/Labels.h"
#include "design/Palette.h"

#include <QFormLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace marrowby {

namespace {

constexpr int kBoxPadding = 10;
constexpr qreal kCornerRadius = 8;

// Takes items from the front until the layout is empty, recursing into nested layouts so their
// widgets go as well. deleteLater defers each deletion to the event loop, so a widget whose own
// handler triggered the clear is not destroyed under it. hide makes it vanish in the meantime.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // After takeAt the layout item belongs to the caller, so it is deleted here.
        delete item;
    }
}

// The box draws its own fill so it follows the appearance at paint time.
class SectionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the 1 px antialiased border on pixel centres inside the widget
        // instead of half clipped at its edges.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
        painter.fillPath(path, Palette::surface.resolved(palette()));
        QColor border = Palette::secondaryText.resolved(palette());
        // The border is the secondary text colour at a quarter opacity, a faint outline in either
        // appearance.
        border.setAlphaF(0.25);
        painter.setPen(border);
        painter.drawPath(path);
    }
};

} // namespace

GroupedSection::GroupedSection(const QString& header, QWidget* parent)
    : QWidget(parent),
      m_header(styledLabel(header, TextStyle::caption, Palette::secondaryText, this)),
      m_box(new SectionBox(this)), m_form(new QFormLayout), m_lines(new QVBoxLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QFont font = m_header->font();
    font.setWeight(QFont::DemiBold);
    m_header->setFont(font);
    m_header->setWordWrap(true);
    // An empty header is hidden, so the box sits at the top without space reserved for the header.
    m_header->setVisible(!header.isEmpty());
    column->addWidget(m_header);
    column->addWidget(m_box);

    auto* inside = new QVBoxLayout(m_box);
    inside->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
    inside->setSpacing(8);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fields grow to fill the width beside their labels, and a row never wraps its field under its
    // label.
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_form->setHorizontalSpacing(10);
    m_form->setVerticalSpacing(8);
    m_lines->setSpacing(6);
    // Form rows come first and free lines after them, both inside the padded box.
    inside->addLayout(m_form);
    inside->addLayout(m_lines);
}

void GroupedSection::setHeader(const QString& header) {
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
}

void GroupedSection::addRow(const QString& label, QWidget* field, const QString& help) {
    // The label is created without a parent; adding it to the form reparents it into the box.
    auto* title = new QLabel(label);
    title->setTextFormat(Qt::PlainText);
    title->setBuddy(field);
    if (!help.isEmpty()) {
        title->setToolTip(help);
        field->setToolTip(help);
    }
    // A control is named by its row's label. A value keeps its own text as its name, so a screen
    // reader reads the value, and takes the label as its description.
    if (qobject_cast<QLabel*>(field) || qobject_cast<ElidedText*>(field))
        field->setAccessibleDescription(label);
    else
        field->setAccessibleName(label);
    m_form->addRow(title, field);
}

void GroupedSection::clear() {
    // Rows are removed from the front until none remain; removeRow deletes each row's label and
    // field.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    // Free lines are cleared separately, together with any layouts nested in them.
    clearLayout(m_lines);
}

} // namespace marrowby
