#include "shell/view/ApplicationMenus.h"

#include "app/AppEnvironment.h"
#include "app/CapturePresentation.h"
#include "review/model/ReviewWorkspace.h"
#include "shell/model/ReviewMenuCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace marrowby {

ApplicationMenus::ApplicationMenus(QMainWindow& window, AppEnvironment& environment, Runner run,
                                   ReviewWorkspace* workspace, bool hasSettingsWindow,
                                   QObject* parent)
    : QObject(parent), m_window(window), m_environment(environment), m_run(std::move(run)),
      m_workspace(workspace), m_hasSettingsWindow(hasSettingsWindow) {
    connect(&m_environment, &AppEnvironment::captureStatusChanged, this,
            &ApplicationMenus::refresh);
    if (m_workspace)
        connect(m_workspace, &ReviewWorkspace::commandAvailabilityChanged, this,
                &ApplicationMenus::refresh);
    refresh();
}

void ApplicationMenus::refresh() {
    ApplicationMenuInputs inputs;
    inputs.captureStatus = m_environment.captureStatus();
    inputs.captureStatusLine = m_environment.menuBarStatusText();
    inputs.hasSettingsWindow = m_hasSettingsWindow;
    if (m_workspace)
        inputs.review = m_workspace->commandAvailability();
    QMenuBar* bar = m_window.menuBar();
    bar->clear();
    // clear() leaves the menus themselves to their parent; drop them, so rebuilding never
    // piles up old menus.
    for (QMenu* menu : std::exchange(m_menus, {}))
        menu->deleteLater();
    m_actions.clear();
    m_boundShortcuts.clear();
    for (const ApplicationMenu& menu : applicationMenus(inputs)) {
        QMenu* added = bar->addMenu(menu.title);
        m_menus.append(added);
        fill(added, menu.entries);
    }
}

void ApplicationMenus::fill(QMenu* menu, const QList<ApplicationMenuEntry>& entries) {
    for (const ApplicationMenuEntry& entry : entries) {
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (!entry.children.isEmpty()) {
            fill(menu->addMenu(entry.title), entry.children);
            continue;
        }
        QAction* action = menu->addAction(entry.title);
        m_actions.insert(*entry.command, action);
        if (*entry.command == ApplicationCommand::captureStatusLine) {
            action->setEnabled(false); // a line of text, not a command
            const CapturePresentation presentation =
                CapturePresentation::of(m_environment.captureStatus());
            if (presentation.failure)
                action->setToolTip(heldCaptureExplanation(*presentation.failure));
            continue;
        }
        QList<QKeySequence> keys;
        for (const QString& shortcut : entry.shortcuts) {
            // A key offered twice (View and Keyboard Navigation) is bound once; the second
            // entry only shows it, so the key never becomes ambiguous.
            if (m_boundShortcuts.contains(shortcut))
                continue;
            m_boundShortcuts.append(shortcut);
            keys.append(QKeySequence(shortcut, QKeySequence::PortableText));
        }
        if (!keys.isEmpty())
            action->setShortcuts(keys);
        else if (!entry.shortcuts.isEmpty())
            action->setText(entry.title + u'\t' +
                            QKeySequence(entry.shortcuts.first(), QKeySequence::PortableText)
                                .toString(QKeySequence::NativeText));
        action->setEnabled(entry.enabled);
        action->setToolTip(entry.helpText);
        action->setStatusTip(entry.helpText);
        connect(action, &QAction::triggered, this, [this, entry] { trigger(entry); });
    }
    menu->setToolTipsVisible(true);
}

void ApplicationMenus::trigger(const ApplicationMenuEntry& entry) {
    switch (*entry.command) {
    case ApplicationCommand::pauseOrResume:
        if (m_environment.captureStatus().runtime.kind == CaptureRuntimeState::Kind::active)
            m_environment.pauseCapture(std::nullopt);
        else
            m_environment.resumeCapture();
        return;
    case ApplicationCommand::pauseFor:
        if (entry.pauseOption)
            m_environment.pauseCaptureForOption(*entry.pauseOption);
        return;
    default:
        if (m_workspace &&
            runReviewMenuCommand(*m_workspace, *entry.command, *m_environment.timeSource()))
            return;
        if (m_run)
            m_run(*entry.command, entry.pauseOption);
    }
}

QAction* ApplicationMenus::action(ApplicationCommand command) const {
    const QList<QAction*> found = actions(command);
    return found.isEmpty() ? nullptr : found.last();
}

QList<QAction*> ApplicationMenus::actions(ApplicationCommand command) const {
    return m_actions.values(command);
}

} // namespace marrowby
