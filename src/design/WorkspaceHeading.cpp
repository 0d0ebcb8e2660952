/*
 * Stacks a word-wrapped title over a word-wrapped subtitle. The subtitle label is shown only while
 * its text is not empty, and showsSubtitle reads that visibility back from the label.
 */
#include "design/WorkspaceHeading.h"

#include "design/Labels.h"
#include "design/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace marrowby {

WorkspaceHeading::WorkspaceHeading(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_title(styledLabel(title, TextStyle::title, Palette::primaryText, this)),
      m_subtitle(styledLabel(subtitle, TextStyle::body, Palette::secondaryText, this)) {
    m_title->setWordWrap(true);
    m_subtitle->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    // Goes through setSubtitle so that an empty subtitle starts hidden, by the same rule that
    // later changes follow.
    setSubtitle(subtitle);
}

QString WorkspaceHeading::title() const {
    return m_title->text();
}
QString WorkspaceHeading::subtitle() const {
    return m_subtitle->text();
}
bool WorkspaceHeading::showsSubtitle() const {
    // Uses isHidden rather than isVisible because it reads the label's own flag. The answer is
    // therefore right even before the heading itself is shown.
    return !m_subtitle->isHidden();
}

void WorkspaceHeading::setTitle(const QString& title) {
    m_title->setText(title);
}

void WorkspaceHeading::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

} // namespace marrowby
