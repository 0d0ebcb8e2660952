/*
 * Lays out the toolbar as the title, the leading actions, a stretch, then the trailing actions.
 * Leading actions are inserted before the stretch; trailing ones are appended after it.
 */
#include "design/WindowToolbar.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/Tint.h"

#include <QHBoxLayout>
#include <QLabel>

namespace marrowby {

WindowToolbar::WindowToolbar(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(styledLabel(title, TextStyle::control, Palette::primaryText, this)),
      m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(16, 0, 16, 0);
    m_layout->setSpacing(12);
    m_layout->addWidget(m_title);
    // A hidden label takes no room in the layout, so an empty title leaves no gap before the first
    // action.
    m_title->setVisible(!title.isEmpty());
    m_layout->addStretch(1);
    setFixedHeight(50);
    setAutoFillBackground(true);
    tint(this, QPalette::Window, Palette::toolbarBackground);
}

QString WindowToolbar::title() const {
    return m_title->text();
}

void WindowToolbar::addAction(QWidget* widget) {
    // Places the widget after the title and the earlier leading actions. With the title at 0 and
    // two leading actions already added, the third goes to 0+1+2=3, just before the stretch, which
    // moves to 4.
    m_layout->insertWidget(m_layout->indexOf(m_title) + 1 + m_leadingCount++, widget);
}

void WindowToolbar::addTrailingAction(QWidget* widget) {
    m_layout->addWidget(widget);
}

} // namespace marrowby
