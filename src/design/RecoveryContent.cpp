/*
 * Lays out a recovery screen as a padded column: the heading, then the rows that addRow appends,
 * then a stretch that keeps them all at the top.
 */
#include "design/RecoveryContent.h"

#include "design/Palette.h"
#include "design/Tint.h"
#include "design/WorkspaceHeading.h"

#include <QVBoxLayout>

namespace marrowby {

RecoveryContent::RecoveryContent(const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent), m_heading(new WorkspaceHeading(title, message, this)),
      m_rows(new QVBoxLayout) {
    // Auto-fill makes the widget paint its tinted Window colour behind its children; without it
    // the background colour would not be drawn.
    setAutoFillBackground(true);
    tint(this, QPalette::Window, Palette::windowBackground);
    m_rows->setSpacing(8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(m_heading);
    layout->addLayout(m_rows);
    layout->addStretch(1);
}

void RecoveryContent::addRow(QWidget* row) {
    m_rows->addWidget(row);
}

} // namespace marrowby
