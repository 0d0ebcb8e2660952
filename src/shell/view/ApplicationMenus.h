#pragma once

#include "shell/model/ApplicationMenuModel.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace marrowby {

class AppEnvironment;

// The main window's menus, bound to `applicationMenus`: rebuilt whenever capture's status
// changes or `refresh` is called. Commands reach the application through `run`; the capture
// commands go straight to the environment.
class ApplicationMenus final : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(ApplicationCommand, std::optional<TimedPauseOption>)>;
    // Supplies the review commands' states; absent: no review screen to act on.
    using ReviewStates = std::function<std::optional<ReviewCommandStates>()>;

    ApplicationMenus(QMainWindow& window, AppEnvironment& environment, Runner run,
                     ReviewStates reviewStates = {}, bool hasSettingsWindow = false,
                     QObject* parent = nullptr);

    // Rebuilds every menu from the current inputs.
    void refresh();
    // The action of a command as shown now (the first one, for a command offered twice).
    QAction* action(ApplicationCommand command) const;
    QList<QAction*> actions(ApplicationCommand command) const;

private:
    void fill(QMenu* menu, const QList<ApplicationMenuEntry>& entries);
    void trigger(const ApplicationMenuEntry& entry);

    QMainWindow& m_window;
    AppEnvironment& m_environment;
    Runner m_run;
    ReviewStates m_reviewStates;
    bool m_hasSettingsWindow;
    QMultiHash<ApplicationCommand, QAction*> m_actions;
    QStringList m_boundShortcuts;
};

} // namespace marrowby
