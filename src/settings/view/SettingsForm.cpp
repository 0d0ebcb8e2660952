/*
 * Provides the fixed-size form that settings panes fill, plus the problem-line helpers. A pane
 * calls addSection or addProblemSection in the order the sections should appear and adds rows to
 * each returned layout. It calls finish last, so the stretch sits below every section.
 */
#include "settings/view/SettingsForm.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/TextStyle.h"
#include "design/Tint.h"

#include <QLabel>
#include <QVBoxLayout>

namespace marrowby {

SettingsForm::SettingsForm(int height, QWidget* parent)
    : QWidget(parent), m_sections(new QVBoxLayout(this)) {
    setFixedSize(kWidth, height);
    setAutoFillBackground(true);
    tint(this, QPalette::Window, Palette::windowBackground);
    m_sections->setContentsMargins(20, 16, 20, 16);
    m_sections->setSpacing(14);
}

QVBoxLayout* SettingsForm::addSection(const QString& header) {
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.isEmpty()) {
        QLabel* title = styledLabel(header, TextStyle::section, Palette::primaryText, section);
        title->setAccessibleDescription(QStringLiteral("heading"));
        column->addWidget(title);
    }
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    column->addLayout(rows);
    m_sections->addWidget(section);
    return rows;
}

QLabel* SettingsForm::addProblemSection() {
    QLabel* line = problemText(this);
    m_sections->addWidget(line);
    return line;
}

// The stretch takes the spare height of the fixed-size form; sections added after it would sit
// below the gap.
void SettingsForm::finish() {
    m_sections->addStretch(1);
}

QLabel* problemText(QWidget* parent) {
    QLabel* line = styledLabel(QString(), TextStyle::caption, Palette::danger, parent);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->hide();
    return line;
}

// An empty optional clears and hides the line. A present message, even an empty string, shows it.
void showProblem(QLabel* line, const std::optional<QString>& message) {
    line->setText(message.value_or(QString()));
    line->setVisible(message.has_value());
}

} // namespace marrowby
