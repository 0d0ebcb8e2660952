/*
 * Builds the main window's menus as plain data, from the capture status, two feature flags and an
 * optional review availability. Six menus are returned, each a list of entries holding a command,
 * title, shortcuts, an enabled flag and, for some, help text. Review commands pass through one
 * gate: they are enabled only while a review availability is present and its particular flag is
 * set, and when disabled they carry the same review help text. A separator is a default entry, and
 * a submenu is an entry with a title, children and no command.
 */
#include "shell/model/ApplicationMenuModel.h"

#include "shell/model/MenuBarState.h"

namespace marrowby {

namespace {

// The help text is dropped for an enabled entry, so a caller can always pass the reason and it
// appears only when the entry is disabled.
ApplicationMenuEntry entry(ApplicationCommand command, QString title, QStringList shortcuts = {},
                           bool enabled = true, QString helpText = {}) {
    ApplicationMenuEntry item;
    item.command = command;
    item.title = std::move(title);
    item.shortcuts = std::move(shortcuts);
    item.enabled = enabled;
    item.helpText = enabled ? QString() : std::move(helpText);
    return item;
}

// A default entry has no command and an empty title, which is exactly what isSeparator tests for.
ApplicationMenuEntry separator() {
    return {};
}

// These reasons are attached to entries whose enabling condition is false.
const QString kNoReviewHelp = QStringLiteral("Available once the review screen is open.");
const QString kNoSettingsHelp = QStringLiteral("Settings are not available in this build.");
const QString kNoUpdatesHelp =
    QStringLiteral("Marrowby is updated by your system's package manager.");

// Shared by the View menu and Help's Keyboard Navigation submenu, so both list the same titles and
// shortcuts.
QList<ApplicationMenuEntry> destinationEntries() {
    return {entry(ApplicationCommand::showReview, QStringLiteral("Review"), {"Ctrl+1"}),
            entry(ApplicationCommand::showRecords, QStringLiteral("Records"), {"Ctrl+2"}),
            entry(ApplicationCommand::showClients, QStringLiteral("Clients"), {"Ctrl+3"}),
            entry(ApplicationCommand::showRules, QStringLiteral("Rules"), {"Ctrl+4"})};
}

} // namespace

QList<ApplicationMenu> applicationMenus(const ApplicationMenuInputs& inputs) {
    // With no review present, the default flags are read, but reviewEntry still disables every
    // review command because it checks has_value.
    const ReviewCommandAvailability review = inputs.review.value_or(ReviewCommandAvailability{});
    const bool onScreen = review.isReviewOnScreen;
    // Folds the presence of a review into every review command's enabled flag.
    auto reviewEntry = [&](ApplicationCommand command, QString title, QStringList shortcuts,
                           bool enabled) {
        return entry(command, std::move(title), std::move(shortcuts),
                     inputs.review.has_value() && enabled, kNoReviewHelp);
    };

    // About and Quit use the defaults, so they are always enabled and carry no help text.
    ApplicationMenu application{
        QStringLiteral("Marrowby"),
        {entry(ApplicationCommand::about, QStringLiteral("About Marrowby")),
         entry(ApplicationCommand::checkForUpdates, QStringLiteral("Check for Updates\u2026"), {},
               inputs.canCheckForUpdates, kNoUpdatesHelp),
         separator(),
         entry(ApplicationCommand::settings, QStringLiteral("Settings\u2026"), {"Ctrl+,"},
               inputs.hasSettingsWindow, kNoSettingsHelp),
         separator(),
         entry(ApplicationCommand::quit, QStringLiteral("Quit Marrowby"), {"Ctrl+Q"})}};

    ApplicationMenu edit{
        QStringLiteral("Edit"),
        {reviewEntry(ApplicationCommand::find, QStringLiteral("Find"), {"Ctrl+F"}, onScreen)}};

    QList<ApplicationMenuEntry> viewEntries = destinationEntries();
    viewEntries.append(separator());
    viewEntries.append(reviewEntry(ApplicationCommand::showInspector,
                                   QStringLiteral("Show Inspector"), {"Ctrl+Alt+I"}, onScreen));
    ApplicationMenu view{QStringLiteral("View"), viewEntries};

    // Previous Day and Next Day only need the review on screen. Today and the unresolved pair use
    // their own flags. Add Missing Work needs both the review on screen and its own flag.
    ApplicationMenu work{
        QStringLiteral("Work"),
        {reviewEntry(ApplicationCommand::previousDay, QStringLiteral("Previous Day"), {"Ctrl+["},
                     onScreen),
         reviewEntry(ApplicationCommand::nextDay, QStringLiteral("Next Day"), {"Ctrl+]"}, onScreen),
         reviewEntry(ApplicationCommand::today, QStringLiteral("Today"), {"Ctrl+T"},
                     review.canGoToToday),
         separator(),
         reviewEntry(ApplicationCommand::nextUnresolved, QStringLiteral("Next Unresolved"),
                     {"Ctrl+J"}, review.canGoToUnresolved),
         reviewEntry(ApplicationCommand::previousUnresolved, QStringLiteral("Previous Unresolved"),
                     {"Ctrl+Shift+J"}, review.canGoToUnresolved),
         separator(),
         reviewEntry(ApplicationCommand::addMissingWork, QStringLiteral("Add Missing Work\u2026"),
                     {"Ctrl+N"}, onScreen && review.canAddMissingWork),
         reviewEntry(ApplicationCommand::split, QStringLiteral("Split\u2026"), {"Ctrl+D"},
                     review.canSplit),
         reviewEntry(ApplicationCommand::mergeWithNext, QStringLiteral("Merge with Next"),
                     {"Ctrl+M"}, review.canMergeWithNext),
         // Backspace too, as on a keyboard without a forward-delete key.
         reviewEntry(ApplicationCommand::ignore, QStringLiteral("Ignore"), {"Del", "Backspace"},
                     review.canIgnore),
         separator(),
         reviewEntry(ApplicationCommand::markReadyToBill, QStringLiteral("Mark Ready to Bill"),
                     {"Ctrl+Return"}, review.canMarkReadyToBill),
         reviewEntry(ApplicationCommand::exportDay, QStringLiteral("Export\u2026"), {"Ctrl+E"},
                     review.canExport)}};

    // The status line is a command entry whose title is the current status text, and it is
    // enabled.
    ApplicationMenuEntry status =
        entry(ApplicationCommand::captureStatusLine, inputs.captureStatusLine);
    // It has no command but a non-empty title, so it reads as a submenu and not as a separator.
    ApplicationMenuEntry pauseFor;
    pauseFor.title = MenuBarState::pauseForLengthsTitle;
    // Every length shares the pauseFor command; its pauseOption tells the handler which length was
    // picked.
    for (TimedPauseOption option : timedPauseOptions()) {
        ApplicationMenuEntry length =
            entry(ApplicationCommand::pauseFor, timedPauseOptionTitle(option));
        length.pauseOption = option;
        pauseFor.children.append(length);
    }
    ApplicationMenu capture{
        QStringLiteral("Capture"),
        {status,
         entry(ApplicationCommand::pauseOrResume,
               MenuBarState::pauseOrResumeTitle(inputs.captureStatus), {"Ctrl+Shift+P"}),
         pauseFor}};

    // A plain submenu that repeats the four destinations with their shortcuts.
    ApplicationMenuEntry keyboard;
    keyboard.title = QStringLiteral("Keyboard Navigation");
    keyboard.children = destinationEntries();
    ApplicationMenu help{QStringLiteral("Help"), {keyboard}};

    // The order of this list is the menu order the header promises.
    return {application, edit, view, work, capture, help};
}

} // namespace marrowby
