#pragma once

#include "app/TimedPauseOption.h"
#include "domain/CaptureStatus.h"
#include "review/model/ReviewCommandAvailability.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace marrowby {

// Every command of the main window's menus.
enum class ApplicationCommand {
    about,
    checkForUpdates,
    settings,
    quit,
    showReview,
    showRecords,
    showClients,
    showRules,
    showInspector,
    previousDay,
    nextDay,
    today,
    nextUnresolved,
    previousUnresolved,
    addMissingWork,
    split,
    mergeWithNext,
    ignore,
    markReadyToBill,
    exportDay,
    captureStatusLine,
    pauseOrResume,
    pauseFor,
    find,
};

struct ApplicationMenuInputs {
    CaptureStatus captureStatus;
    QString captureStatusLine;
    bool canCheckForUpdates = false;
    bool hasSettingsWindow = false;
    // Which review commands can run now; absent while there is no review to act on.
    std::optional<ReviewCommandAvailability> review;
};

// One menu entry: a command, a separator, or a submenu (children).
struct ApplicationMenuEntry {
    std::optional<ApplicationCommand> command; // absent: a separator or a plain submenu
    QString title;
    QStringList shortcuts; // portable key texts ("Ctrl+1"); the first is the one shown
    bool enabled = true;
    QString helpText; // why a disabled entry cannot run
    std::optional<TimedPauseOption> pauseOption;
    QList<ApplicationMenuEntry> children;

    bool isSeparator() const { return !command && title.isEmpty(); }
    bool operator==(const ApplicationMenuEntry&) const = default;
};

struct ApplicationMenu {
    QString title;
    QList<ApplicationMenuEntry> entries;
    bool operator==(const ApplicationMenu&) const = default;
};

// The main window's menus, in order: Marrowby, Edit, View, Work, Capture, Help. Built again
// whenever one of the inputs changes.
QList<ApplicationMenu> applicationMenus(const ApplicationMenuInputs& inputs);

} // namespace marrowby
