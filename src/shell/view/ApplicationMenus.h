#pragma once

#include "review/model/ReviewWorkspace.h"
#include "shell/model/ApplicationMenuModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace marrowby {

class AppEnvironment;

// The main window's menus, bound to `applicationMenus`: refreshed whenever capture's status or
// the review commands' availability changes, or `refresh` is called; rebuilt when an entry
// comes, goes or changes its text, else only the entries' enabled states and help change.
// Capture commands go to the environment, review commands to the review workspace (disabled
// while there is none), the rest to `run`.
class ApplicationMenus final : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(ApplicationCommand, std::optional<TimedPauseOption>)>;
    ApplicationMenus(QMainWindow& window, AppEnvironment& environment, Runner run,
                     ReviewWorkspace* workspace = nullptr, bool hasSettingsWindow = false,
                     QObject* parent = nullptr);

    // Shows every menu as the current inputs make it.
    void refresh();
    // The action of a command as shown now (the first one, for a command offered twice).
    QAction* action(ApplicationCommand command) const;
    QList<QAction*> actions(ApplicationCommand command) const;

private:
    void fill(QMenu* menu, const QList<ApplicationMenuEntry>& entries);
    // Whether the entry's action can run, and why not.
    void showState(QAction* action, const ApplicationMenuEntry& entry);
    void trigger(const ApplicationMenuEntry& entry);

    QMainWindow& m_window;
    AppEnvironment& m_environment;
    Runner m_run;
    QPointer<ReviewWorkspace> m_workspace;
    bool m_hasSettingsWindow;
    QMultiHash<ApplicationCommand, QAction*> m_actions;
    // The menus shown, and the action of each of their command entries in menu order.
    QList<ApplicationMenu> m_shownMenus;
    QList<QAction*> m_commandActions;
    QStringList m_boundShortcuts;
    QList<QMenu*> m_menus;
};

} // namespace marrowby
