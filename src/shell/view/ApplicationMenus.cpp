/*
 * Turns the menu model from applicationMenus into the window's menu bar and keeps it current. Each
 * refresh builds fresh entries from the capture status and the review's availability. When they
 * have the shape already shown, the existing actions are updated in place by position; otherwise
 * the bar is cleared and filled again. m_commandActions and collectCommands both follow fill's
 * depth-first order, and that is what lets a position match an entry to its action. A triggered
 * entry goes to capture, then to the review workspace, then to the runner.
 */
#include "shell/view/ApplicationMenus.h"

#include "app/CapturePresentation.h"
#include "app/CaptureSession.h"
#include "review/model/ReviewWorkspace.h"
#include "shell/model/ReviewMenuCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace marrowby {

ApplicationMenus::ApplicationMenus(QMainWindow& window, CaptureSession& capture,
                                   std::shared_ptr<const TimeSource> clock, Runner run,
                                   ReviewWorkspace* workspace, bool hasSettingsWindow,
                                   QObject* parent)
    : QObject(parent), m_window(window), m_capture(capture), m_clock(std::move(clock)),
      m_run(std::move(run)), m_workspace(workspace), m_hasSettingsWindow(hasSettingsWindow) {
    connect(&m_capture, &CaptureSession::captureStatusChanged, this, &ApplicationMenus::refresh);
    // The workspace is optional; without one the review availability stays at its default.
    if (m_workspace)
        connect(m_workspace, &ReviewWorkspace::commandAvailabilityChanged, this,
                &ApplicationMenus::refresh);
    // The first refresh always builds the bar, since no menus exist yet.
    refresh();
}

namespace {

// Whether two lists of entries differ at most in what changes from moment to moment: which
// entries can run, and why not. Every other field of an entry is compared.
bool sameShape(const QList<ApplicationMenuEntry>& a, const QList<ApplicationMenuEntry>& b) {
    // Enabled state and help text are not compared, so a change in them alone keeps the shape;
    // children are compared recursively.
    if (a.size() != b.size())
        return false;
    for (qsizetype index = 0; index < a.size(); ++index) {
        const ApplicationMenuEntry& x = a[index];
        const ApplicationMenuEntry& y = b[index];
        if (x.command != y.command || x.title != y.title || x.shortcuts != y.shortcuts ||
            x.pauseOption != y.pauseOption || !sameShape(x.children, y.children))
            return false;
    }
    return true;
}

bool sameShape(const QList<ApplicationMenu>& a, const QList<ApplicationMenu>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype menu = 0; menu < a.size(); ++menu) {
        if (a[menu].title != b[menu].title || !sameShape(a[menu].entries, b[menu].entries))
            return false;
    }
    return true;
}

// The command entries, depth first: the order in which `fill` makes their actions.
void collectCommands(const QList<ApplicationMenuEntry>& entries,
                     QList<ApplicationMenuEntry>& commands) {
    for (const ApplicationMenuEntry& entry : entries) {
        // An entry with children stands for a submenu and is never itself collected; separators
        // have no action.
        if (!entry.children.isEmpty())
            collectCommands(entry.children, commands);
        else if (!entry.isSeparator())
            commands.append(entry);
    }
}

} // namespace

void ApplicationMenus::refresh() {
    ApplicationMenuInputs inputs;
    inputs.captureStatus = m_capture.captureStatus();
    inputs.captureStatusLine = m_capture.menuBarStatusText();
    inputs.hasSettingsWindow = m_hasSettingsWindow;
    if (m_workspace)
        inputs.review = m_workspace->commandAvailability();
    QList<ApplicationMenu> menus = applicationMenus(inputs);
    // Mostly only what can run has changed (the review's availability): the menus stay and
    // their entries take their new states, so the menu bar is not rebuilt, laid out again and
    // repainted with the window's top.
    if (!m_menus.isEmpty() && sameShape(menus, m_shownMenus)) {
        // Reached only after a first build, since m_menus is empty until then; the count check
        // below guards the match by position and falls through to a full rebuild on any mismatch.
        QList<ApplicationMenuEntry> commands;
        for (const ApplicationMenu& menu : std::as_const(menus))
            collectCommands(menu.entries, commands);
        if (commands.size() == m_commandActions.size()) {
            for (qsizetype index = 0; index < commands.size(); ++index)
                showState(m_commandActions[index], commands[index]);
            m_shownMenus = std::move(menus);
            return;
        }
    }
    QMenuBar* bar = m_window.menuBar();
    bar->setAccessibleName(QStringLiteral("Menus"));
    bar->clear();
    // clear() leaves the menus themselves to their parent; drop them, so rebuilding never
    // piles up old menus.
    for (QMenu* menu : std::exchange(m_menus, {}))
        menu->deleteLater();
    // m_menus was emptied by std::exchange before the loop, and deleteLater defers each deletion
    // to the event loop. The action and shortcut tables are emptied too, so each rebuild binds
    // keys afresh in menu order.
    m_actions.clear();
    m_commandActions.clear();
    m_boundShortcuts.clear();
    for (const ApplicationMenu& menu : std::as_const(menus)) {
        QMenu* added = bar->addMenu(menu.title);
        m_menus.append(added);
        fill(added, menu.entries);
    }
    m_shownMenus = std::move(menus);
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
        // Every leaf that is not a separator must carry a command, because it is dereferenced
        // here; a command offered twice gets two values under one key.
        m_actions.insert(*entry.command, action);
        m_commandActions.append(action);
        showState(action, entry);
        // The status line gets no shortcut and no trigger connection.
        if (*entry.command == ApplicationCommand::captureStatusLine)
            continue;
        QList<QKeySequence> keys;
        for (const QString& shortcut : entry.shortcuts) {
            // A key offered twice (View and Keyboard Navigation) is bound once; the second
            // entry only shows it, so the key never becomes ambiguous.
            if (m_boundShortcuts.contains(shortcut))
                continue;
            m_boundShortcuts.append(shortcut);
            keys.append(QKeySequence(shortcut, QKeySequence::PortableText));
        }
        // When every key of the entry is already bound by an earlier entry, the key is only shown
        // as text after a tab: a title "Find" with "Ctrl+F" reads as Find, a tab, then Ctrl+F in
        // native form.
        if (!keys.isEmpty())
            action->setShortcuts(keys);
        else if (!entry.shortcuts.isEmpty())
            action->setText(entry.title + u'\t' +
                            QKeySequence(entry.shortcuts.first(), QKeySequence::PortableText)
                                .toString(QKeySequence::NativeText));
        // The entry is captured by value, and the in-place update never replaces that copy. This
        // holds because command and pauseOption, the fields trigger reads, are part of the shape.
        connect(action, &QAction::triggered, this, [this, entry] { trigger(entry); });
    }
    menu->setToolTipsVisible(true);
}

void ApplicationMenus::showState(QAction* action, const ApplicationMenuEntry& entry) {
    if (*entry.command == ApplicationCommand::captureStatusLine) {
        action->setEnabled(false); // a line of text, not a command
        const CapturePresentation presentation = CapturePresentation::of(m_capture.captureStatus());
        // The tooltip explains a held capture failure and is empty otherwise.
        action->setToolTip(presentation.failure ? heldCaptureExplanation(*presentation.failure)
                                                : QString());
        return;
    }
    action->setEnabled(entry.enabled);
    action->setToolTip(entry.helpText);
    action->setStatusTip(entry.helpText);
}

void ApplicationMenus::trigger(const ApplicationMenuEntry& entry) {
    switch (*entry.command) {
    case ApplicationCommand::pauseOrResume:
        // Active capture pauses with no end time; any other runtime state resumes.
        if (m_capture.captureStatus().runtime.kind == CaptureRuntimeState::Kind::active)
            m_capture.pauseCapture(std::nullopt);
        else
            m_capture.resumeCapture();
        return;
    case ApplicationCommand::pauseFor:
        if (entry.pauseOption)
            m_capture.pauseCaptureForOption(*entry.pauseOption);
        return;
    default:
        // The QPointer reads null once the workspace is gone, and review commands then fall
        // through to the runner like any other command.
        if (m_workspace && runReviewMenuCommand(*m_workspace, *entry.command, *m_clock))
            return;
        // With no runner and no other taker, the command does nothing.
        if (m_run)
            m_run(*entry.command, entry.pauseOption);
    }
}

QAction* ApplicationMenus::action(ApplicationCommand command) const {
    const QList<QAction*> found = actions(command);
    // QMultiHash::values lists the newest insertion first, so last() is the action fill made
    // first, which is the first one in menu order.
    return found.isEmpty() ? nullptr : found.last();
}

QList<QAction*> ApplicationMenus::actions(ApplicationCommand command) const {
    return m_actions.values(command);
}

} // namespace marrowby
