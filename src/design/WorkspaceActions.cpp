/*
 * Builds a bottom bar with a stretch first and 24-pixel margins. Each action is appended after it,
 * so the actions gather at the trailing edge in the order they were added.
 */
#include "design/WorkspaceActions.h"

#include "design/Palette.h"
#include "design/Tint.h"

#include <QHBoxLayout>

namespace marrowby {

WorkspaceActions::WorkspaceActions(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(12);
    m_layout->addStretch(1);
    setAutoFillBackground(true);
    tint(this, QPalette::Window, Palette::surface);
}

void WorkspaceActions::addAction(QWidget* widget) {
    m_layout->addWidget(widget);
}

} // namespace marrowby
