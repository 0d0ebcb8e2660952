/*
 * Pairs a warning symbol and a wrapping, selectable text, both in the danger colour, and shows the
 * line only while setMessage has given it text.
 */
#include "design/ProblemLine.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLabel>

namespace marrowby {

ProblemLine::ProblemLine(QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)),
      m_text(styledLabel(QString(), TextStyle::body, Palette::danger, this)) {
    m_symbol->setPixmap(
        SymbolCatalog::icon(QStringLiteral("exclamationmark.triangle"), Palette::danger)
            .pixmap(16, 16));
    // The symbol is pinned to the top, so it stays beside the first line when the message wraps.
    m_symbol->setAlignment(Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    // The line starts hidden because it starts with no message.
    setVisible(false);
}

QString ProblemLine::message() const {
    return m_text->text();
}

void ProblemLine::setMessage(const QString& message) {
    m_text->setText(message);
    m_text->setAccessibleName(message);
    setVisible(!message.isEmpty());
}

} // namespace marrowby
