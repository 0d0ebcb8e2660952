/*
 * Builds the frame shared by the review sheets as a window-modal dialog, stacked top to bottom: a
 * title label; a body holding the form and the lines beneath it; a sunken divider; and a
 * right-aligned button row with Cancel before the confirming button. Each sheet fills form() and
 * lines(), switches the confirming button with setCanSave and answers the saved and cancelled
 * signals, because the frame itself never accepts or closes. The title and width setters keep the
 * label, the window title and the fixed width in step.
 */
#include "review/view/ReviewSheetChrome.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/WindowPlacement.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace marrowby {

ReviewSheetChrome::ReviewSheetChrome(const QString& title, const QString& saveTitle, int width,
                                     QWidget* parent)
    : QDialog(parent), m_title(styledLabel(title, TextStyle::section, Palette::primaryText, this)),
      m_form(new QFormLayout), m_lines(new QVBoxLayout),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_save(new QPushButton(saveTitle, this)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setSheetWidth(width);
    auto* column = new QVBoxLayout(this);
    // The column has no margins or spacing so the divider runs from edge to edge; each section
    // carries its own margins instead.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title->setContentsMargins(16, 16, 16, 4);
    column->addWidget(m_title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(10);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_form->setHorizontalSpacing(12);
    m_form->setVerticalSpacing(10);
    m_lines->setSpacing(6);
    body->addLayout(m_form);
    body->addLayout(m_lines);
    column->addLayout(body);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    // A nested layout takes the column's spacing, none, unless it has its own.
    buttons->setSpacing(12);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Without auto-default, a button does not take Return just by gaining focus, so Return always
    // goes to the default confirming button.
    m_cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    m_save->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &ReviewSheetChrome::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The signal is emitted only while the button is enabled, so a sheet's save handler does
        // not run after setCanSave(false).
        if (m_save->isEnabled())
            emit saved();
    });
}

void ReviewSheetChrome::setSheetTitle(const QString& title) {
    m_title->setText(title);
    setWindowTitle(title);
}

void ReviewSheetChrome::setSheetWidth(int width) {
    holdAtWidth(this, width);
}

void ReviewSheetChrome::setCanSave(bool canSave) {
    m_save->setEnabled(canSave);
}

// QDialog::reject is not called, so Escape and the close button leave the dialog open and only
// emit cancelled; the listener decides whether it closes.
void ReviewSheetChrome::reject() {
    emit cancelled();
}

} // namespace marrowby
