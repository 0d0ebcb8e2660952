/*
 * Builds a centred placeholder from a symbol label, a title and a message, stacked in a column at
 * most 440 px wide with stretches on every side. Each setter updates one label. setMessage and
 * setSymbol also hide their label when it would be empty, so a missing message or icon leaves no
 * gap.
 */
#include "design/EmptyState.h"

#include "design/AccessibleRoles.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace marrowby {

namespace {
// The side of the square pixmap the symbol is rendered at.
constexpr int kSymbolSize = 40;
}

EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& message,
                       QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)),
      m_title(styledLabel(title, TextStyle::section, Palette::primaryText, this)),
      m_message(styledLabel(message, TextStyle::body, Palette::secondaryText, this)) {
    m_symbol->setAlignment(Qt::AlignCenter);
    hideFromAssistiveTechnology(m_symbol); // the title says it
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Without a message the explanation line is hidden; setMessage keeps the same rule.
    m_message->setVisible(!message.isEmpty());
    // The symbol goes through setSymbol, so the constructor and later changes share the same
    // null-icon check.
    setSymbol(symbol);

    // A column of readable width, centred; wrapped lines take the column's whole width.
    auto* column = new QWidget(this);
    column->setMaximumWidth(440);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(8);
    columnLayout->addWidget(m_symbol);
    columnLayout->addWidget(m_title);
    columnLayout->addWidget(m_message);

    auto* row = new QHBoxLayout;
    // The side stretches of 1 and the column's factor of 4 give the column most of the spare width
    // until its 440 px cap; the equal side stretches keep it centred.
    row->addStretch(1);
    row->addWidget(column, 4);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // The stretches above and below centre the column vertically in the pane.
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
}

QString EmptyState::title() const {
    return m_title->text();
}
QString EmptyState::message() const {
    return m_message->text();
}

void EmptyState::setTitle(const QString& title) {
    m_title->setText(title);
}

void EmptyState::setMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

void EmptyState::setSymbol(const QString& symbol) {
    const QIcon icon = SymbolCatalog::icon(symbol, Palette::secondaryText);
    m_symbol->setPixmap(icon.pixmap(kSymbolSize, kSymbolSize));
    // A null icon hides the label instead of leaving an empty 40 px space above the title.
    m_symbol->setVisible(!icon.isNull());
}

} // namespace marrowby
