/*
 * Builds the Custom Period popup: two date fields in a form, Cancel and Apply buttons, and a
 * painted surface with an outline. Apply reads both dates, closes the dialog through accept and
 * then emits applied. The dates go out as entered, so From may be later than To; nothing here
 * reorders them. popUp sizes the popup and places it against an anchor before showing it.
 */
#include "records/view/CustomPeriodPopover.h"

#include "design/FieldEdits.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "records/model/RecordsTexts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace marrowby {

CustomPeriodPopover::CustomPeriodPopover(QWidget* parent)
    : QDialog(parent, Qt::Popup), m_from(new FieldDateEdit(this)), m_to(new FieldDateEdit(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_apply(new QPushButton(QStringLiteral("Apply"), this)) {
    setFixedWidth(320);
    setAccessibleName(records_texts::kCustomPeriod);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(
        styledLabel(records_texts::kCustomPeriod, TextStyle::control, Palette::primaryText, this));
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        // Each field shows dates in the locale's short format, which is read once when the popup
        // is built.
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        // No limits: any day, past or future.
        edit->setMinimumDate(QDate(100, 1, 1));
        edit->setMaximumDate(QDate(9999, 12, 31));
    }
    form->addRow(QStringLiteral("From"), m_from);
    form->addRow(QStringLiteral("To"), m_to);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);
    // Return presses Apply. Cancel is not auto-default, so Return still applies even while Cancel
    // has focus.
    m_apply->setDefault(true);
    m_apply->setAutoDefault(true);
    m_cancel->setAutoDefault(false);

    // QDialog also maps Escape to reject, so Escape and Cancel close it the same way.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // Both dates are read before accept hides the dialog, and applied is emitted only after it
        // has closed.
        const QDate from = m_from->date();
        const QDate to = m_to->date();
        accept();
        emit applied(from, to);
    });
}

QDate CustomPeriodPopover::from() const {
    return m_from->date();
}

QDate CustomPeriodPopover::to() const {
    return m_to->date();
}

void CustomPeriodPopover::setDates(QDate from, QDate to) {
    m_from->setDate(from);
    m_to->setDate(to);
}

void CustomPeriodPopover::popUp(QWidget* anchor, bool above) {
    // Sizing first makes height() current, which the placement above the anchor needs.
    adjustSize();
    if (anchor)
        move(above ? anchor->mapToGlobal(QPoint(16, -height()))
                   : anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
    // With focus on Apply, Return applies the shown dates at once.
    m_apply->setFocus();
}

} // namespace marrowby

namespace marrowby {

// A popover floats over the screen: the surface colour inside a thin outline.
void CustomPeriodPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The palette colours resolve against this widget's palette.
    painter.fillRect(rect(), Palette::surface.resolved(palette()));
    QColor outline = Palette::secondaryText.resolved(palette());
    outline.setAlphaF(0.5);
    painter.setPen(outline);
    // The rect is shrunk by one pixel so the pen's right and bottom lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace marrowby
