/*
 * Lays out the retention confirmation: a wrapped heading and sentence supplied by the caller, over
 * Cancel and a danger-styled Remove Activity button mapped to reject and accept. The dialog
 * changes nothing itself; it only reports the choice through QDialog's result.
 */
#include "settings/view/RetentionConfirmationDialog.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/TextStyle.h"
#include "design/ToolbarButton.h"
#include "design/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace marrowby {

RetentionConfirmationDialog::RetentionConfirmationDialog(const QString& title,
                                                         const QString& sentence, QWidget* parent)
    : QDialog(parent) {
    // The window title is fixed; the caller's title goes into the heading label instead.
    setWindowTitle(QStringLiteral("Keep History"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_title = styledLabel(title, TextStyle::section, Palette::primaryText, this);
    m_title->setWordWrap(true);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    m_sentence = styledLabel(sentence, TextStyle::caption, Palette::secondaryText, this);
    m_sentence->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_sentence);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_cancel = new ToolbarButton(QStringLiteral("Cancel"));
    m_remove =
        new ToolbarButton(QStringLiteral("Remove Activity"), ToolbarButton::Prominence::danger);
    // After the stretch, Cancel comes first and Remove Activity last, so both sit at the right
    // with the destructive button at the end.
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_remove);
    column->addLayout(buttons);
    // A fixed-size layout would take the wrapped sentence's own narrow width for the dialog's.
    holdAtWidth(this, 420);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_remove, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace marrowby
