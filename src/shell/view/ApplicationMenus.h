#pragma once

#include "review/model/ReviewWorkspace.h"
#include "shell/model/ApplicationMenuModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace marrowby {

class CaptureSession;

// The main window's menus, bound to `applicationMenus`: refreshed whenever capture's status or
// the review commands' availability changes, or `refresh` is called; rebuilt when an entry
// comes, goes or changes its text, else only the entries' enabled states and help change.
// Capture commands go to the capture session, review commands to the review workspace (disabled
// while there is none), the rest to `run`.
class ApplicationMenus final : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(ApplicationCommand, std::optional<TimedPauseOption>)>;
    // `clock` tells the review commands which day is today.
    ApplicationMenus(QMainWindow& window, CaptureSession& capture,
                     std::shared_ptr<const TimeSource> clock, Runner run,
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
    CaptureSession& m_capture;
    std::shared_ptr<const TimeSource> m_clock;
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
