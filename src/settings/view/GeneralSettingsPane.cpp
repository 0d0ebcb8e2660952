/*
 * Builds the "General" pane: a launch-at-login switch, a problem line and a build-folder note, all
 * kept in step with a shared LaunchAtLogin object. Clicking the switch asks that object to change
 * and then redraws. Its isEnabledChanged and problemMessageChanged signals also redraw, so the
 * switch and the problem line show what the object reports rather than the click itself. Showing
 * the pane asks the object to read the desktop's state again.
 */
#include "settings/view/GeneralSettingsPane.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SettingsRow.h"
#include "settings/model/LaunchAtLogin.h"
#include "settings/view/SettingsForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace marrowby {

GeneralSettingsPane::GeneralSettingsPane(std::shared_ptr<LaunchAtLogin> launchAtLogin,
                                         QWidget* parent)
    : QWidget(parent), m_launchAtLogin(std::move(launchAtLogin)) {
    auto* form = new SettingsForm(kHeight, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    QVBoxLayout* rows = form->addSection();
    m_switch = new QCheckBox;
    m_switch->setAccessibleName(QStringLiteral("Launch at login"));
    rows->addWidget(new SettingsRow(QStringLiteral("Launch at login"), std::nullopt, m_switch));
    m_problem = problemText(form);
    rows->addWidget(m_problem);
    // The note's text and visibility are read once, here; none of the connected signals touches
    // them later.
    m_buildFolderNote = styledLabel(m_launchAtLogin->buildFolderNote().value_or(QString()),
                                    TextStyle::caption, Palette::secondaryText, form);
    m_buildFolderNote->setWordWrap(true);
    m_buildFolderNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_buildFolderNote->setVisible(m_launchAtLogin->buildFolderNote().has_value());
    rows->addWidget(m_buildFolderNote);
    form->finish();

    // refresh() runs right after the request, so the switch shows what isEnabled() reports rather
    // than the click, even when no change signal is emitted.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        m_launchAtLogin->setEnabled(on);
        refresh();
    });
    connect(m_launchAtLogin.get(), &LaunchAtLogin::isEnabledChanged, this,
            &GeneralSettingsPane::refresh);
    connect(m_launchAtLogin.get(), &LaunchAtLogin::problemMessageChanged, this,
            &GeneralSettingsPane::refresh);
    refresh();
}

void GeneralSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_launchAtLogin->refresh();
}

void GeneralSettingsPane::refresh() {
    m_switch->setChecked(m_launchAtLogin->isEnabled());
    showProblem(m_problem, m_launchAtLogin->problemMessage());
}

} // namespace marrowby
