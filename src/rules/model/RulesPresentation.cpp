/*
 * Turns the rules model's state into the strings, enabled flags and small value structs that the
 * rules screen, its inspector and the matches sheet display. selectedRule finds the stored rule
 * the selection names. subject wraps either the model's draft or that stored rule. The inspector
 * helpers (effectiveBillable, targetExplanation, conflictRows) then read the Subject's accessors,
 * which prefer the draft over the stored rule. The matches-sheet helpers take a WorkBlock with a
 * directory, calendar or locale instead of the model. The only shared state is the constant
 * strings defined here.
 */
#include "rules/model/RulesPresentation.h"

#include "domain/DurationText.h"
#include "domain/SkeletonDateText.h"
#include "review/engine/RuleSentences.h"
#include "rules/model/RulesModel.h"

#include <algorithm>

namespace marrowby::rules_presentation {

const QString kTitle = QStringLiteral("Rules");
const QString kSearchPrompt = QStringLiteral("Search rules");
const QString kEmptyTitle = QStringLiteral("No rules yet");
const QString kDuplicateHelp = QStringLiteral("Copy the selected rule, directly below it");
const QString kDeleteHelp = QStringLiteral("Delete the selected rule");
const QString kInspectorHelp = QStringLiteral("Show or hide the selected rule's conditions");
const QString kNewRule = QStringLiteral("New Rule");
const QString kGoToClients = QStringLiteral("Go to Clients");
const QString kDeleteTitle = QStringLiteral("Delete this rule?");
const QString kDraftExitTitle = QStringLiteral("Keep this rule?");
const QString kDraftExitMessage =
    QStringLiteral("This rule has not been added yet. Add it, or discard it and go on.");
const QString kNothingSelectedTitle = QStringLiteral("Nothing selected");
const QString kNothingSelectedMessage = QStringLiteral("Choose a rule to see what it does.");
const QString kAddRuleHelp = QStringLiteral("Add this rule at the top of the list");
const QString kAddRuleDisabledHelp =
    QStringLiteral("A rule needs at least one condition \u2014 give one of them a value");

const QString kEnabledLabel = QStringLiteral("Enabled");
const QString kToggleHelp = QStringLiteral("Turn this rule on or off");
const QString kLosesConflictLabel = QStringLiteral("Loses a conflict");

// The summary comes first, then each mark the row carries, in this fixed order; e.g. a draft that
// loses a conflict gives "summary, Not saved, Loses a conflict".
QString rowAccessibleName(const RuleRowValue& row) {
    QStringList parts{row.summary};
    if (row.archivedTargetNote)
        parts << *row.archivedTargetNote;
    if (row.isDraft)
        parts << QStringLiteral("Not saved");
    if (row.isLoser)
        parts << kLosesConflictLabel;
    return parts.join(QStringLiteral(", "));
}

// The row argument is ignored, so every row gets the same "Enabled: Turn this rule on or off".
QString rowAccessibleDescription(const RuleRowValue&) {
    return kEnabledLabel + QStringLiteral(": ") + kToggleHelp;
}

QString newRuleHelp(bool hasTarget) {
    return hasTarget ? QStringLiteral("Add a rule at the top of the list")
                     : QStringLiteral("A rule needs a client and a project to attribute work to. "
                                      "Add one in Clients first.");
}

QString emptyStateMessage(bool hasTarget) {
    return hasTarget
               ? QStringLiteral("A rule assigns matching work for you, so a correction is made "
                                "once.")
               : QStringLiteral("A rule assigns matching work to a client and project. Add a "
                                "client first.");
}

// Linear search of model.rules() for the selected ID; returns none when nothing is selected or
// when no rule in that list carries the ID.
std::optional<AttributionRule> selectedRule(const RulesModel& model) {
    if (!model.selectedRuleID())
        return std::nullopt;
    for (const AttributionRule& rule : model.rules()) {
        if (rule.id == *model.selectedRuleID())
            return rule;
    }
    return std::nullopt;
}

// The help text is chosen in priority order. An enabled command gets its action text, then a
// missing selection is reported, then a non-blank search (checked after trimming). Any other
// refusal from canMoveRule is reported as the rule already being first or last.
MoveCommand moveCommand(const RulesModel& model, bool up) {
    MoveCommand command;
    command.title = up ? QStringLiteral("Move Up") : QStringLiteral("Move Down");
    command.shortcut = up ? QStringLiteral("Alt+Up") : QStringLiteral("Alt+Down");
    const auto rule = selectedRule(model);
    const auto direction = up ? RulesModel::MoveDirection::up : RulesModel::MoveDirection::down;
    command.isEnabled = rule && model.canMoveRule(rule->id, direction);
    if (command.isEnabled)
        command.help = up ? QStringLiteral("Move the selected rule above the rule before it")
                          : QStringLiteral("Move the selected rule below the rule after it");
    else if (!rule)
        command.help = QStringLiteral("Select a rule in the list to move it");
    else if (!model.searchText().trimmed().isEmpty())
        command.help = QStringLiteral("Clear the search to change the order of the rules");
    else
        command.help = up ? QStringLiteral("The selected rule is already the first")
                          : QStringLiteral("The selected rule is already the last");
    return command;
}

QString deleteMessage(const RulesModel& model, const AttributionRule& rule) {
    // The directory is built from the model's clients and projects only to turn the rule's client
    // and project IDs into names for the target sentence.
    const AssignmentDirectory directory(model.clients(), model.projects());
    return QStringLiteral("When ") + ruleMatchDescription(rule.match, model.names().names) +
           QStringLiteral(" \u2192 ") +
           ruleTargetDescription(model.assignment(rule), directory.clientName(rule.clientID),
                                 directory.projectName(rule.projectID)) +
           QStringLiteral(" Work already recorded under it is not affected; work it currently "
                          "attributes becomes unassigned when the day is next rebuilt.");
}

// Returns the draft's rows as edited, otherwise rows rebuilt from the stored rule's match; like
// the header accessors, it assumes at least one of draft or stored is set.
QList<RuleConditionRow> Subject::conditions() const {
    return draft ? draft->conditions : RuleConditionRow::rows(stored->match);
}

// Unlike the other accessors, the stored rule is checked first. A draft's conditions must first
// form a match, and conditions that form none give no application.
std::optional<QString> Subject::application() const {
    if (stored)
        return stored->match.applicationBundleIdentifier();
    const auto match = RuleConditionRow::ruleMatch(draft->conditions);
    return match ? match->applicationBundleIdentifier() : std::nullopt;
}

std::optional<Subject> subject(const RulesModel& model) {
    const auto& selected = model.selectedRuleID();
    if (!selected)
        return std::nullopt;
    // The draft is the subject only when its id is the selected one; otherwise the stored rule
    // with that id, and none when neither exists.
    if (model.draft() && model.draft()->id == *selected)
        return Subject{model.draft(), std::nullopt};
    if (const auto rule = selectedRule(model))
        return Subject{std::nullopt, rule};
    return std::nullopt;
}

bool effectiveBillable(const Subject& subject, const AssignmentDirectory& directory) {
    // An explicit override wins. Otherwise the project's defaultBillable is used only when the
    // directory reports no problem with the client/project pair; with a problem the toggle starts
    // on.
    if (const auto override = subject.billableOverride())
        return *override;
    if (!directory.problem(subject.clientID(), subject.projectID()))
        return directory.projectsByID().value(subject.projectID()).defaultBillable;
    return true;
}

std::optional<QString> targetExplanation(const Subject& subject,
                                         const AssignmentDirectory& directory) {
    const auto problem = directory.problem(subject.clientID(), subject.projectID());
    if (!problem)
        return std::nullopt;
    return archivedTargetExplanation(directory.clientName(subject.clientID()),
                                     directory.projectName(subject.projectID()), *problem);
}

// A draft gets no conflict rows. The winner is the rule with the smaller list position: with this
// rule at 3, another at 1 wins ("Show Winning Rule"), while one at 5 is overlapped ("Show
// Overlapped Rule").
QList<ConflictRow> conflictRows(const RulesModel& model, const Subject& subject) {
    QList<ConflictRow> rows;
    if (!subject.stored)
        return rows;
    const int own = model.listPosition(subject.id());
    for (const AttributionRule& other : model.conflictingRules(subject.id())) {
        const bool otherWins = model.listPosition(other.id) < own;
        rows.append(ConflictRow{
            other.id, model.conflictSummary(other),
            otherWins ? QStringLiteral("That rule wins \u2014 it is higher in the list, so this "
                                       "rule never applies to the work they both match.")
                      : QStringLiteral("This rule wins \u2014 it is higher in the list, so that "
                                       "rule never applies to the work they both match."),
            otherWins ? QStringLiteral("Show Winning Rule")
                      : QStringLiteral("Show Overlapped Rule")});
    }
    return rows;
}

QString addRuleHelp(const RulesModel& model) {
    // canCommitDraft is asked first, so the domain hint appears only for a draft that cannot be
    // committed and has a domain that is not a host name; every other refusal gets the generic
    // needs-a-condition text.
    if (model.canCommitDraft())
        return kAddRuleHelp;
    if (model.draft() && RuleConditionRow::hasInvalidDomain(model.draft()->conditions))
        return QStringLiteral("A domain is a host name such as example.com, without "
                              "\u201Chttps://\u201D, a path or a port.");
    return kAddRuleDisabledHelp;
}

namespace {

// Picks the singular only for exactly one: 1 gives "1 block", while 0 and 3 give "0 blocks" and "3
// blocks".
QString countedBlocks(int count) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("block")
                                                             : QStringLiteral("blocks"));
}

} // namespace

QString appliedSectionTitle(int count) {
    return QStringLiteral("Applies to ") + countedBlocks(count);
}

QString shadowedSectionTitle(int count) {
    return QStringLiteral("A rule above wins on ") + countedBlocks(count);
}

QString blockDayText(const WorkBlock& block, const CalendarContext& calendar) {
    // Formatted in the calendar's locale and time zone, so a block near midnight shows the day it
    // falls on locally.
    return skeletonDateText(block.start, u"EEEdMMM", calendar.locale(), calendar.timeZone());
}

QString blockAssignmentText(const WorkBlock& block, const AssignmentDirectory& directory) {
    // The review's assignment takes precedence over the attribution's; only when both are empty is
    // the block "Unassigned".
    std::optional<AttributionAssignment> assignment = block.review.assignment;
    if (!assignment)
        assignment = block.attribution.assignment;
    if (!assignment)
        return QStringLiteral("Unassigned");
    const auto client = directory.clientName(assignment->clientID);
    const auto project = directory.projectName(assignment->projectID);
    // With one name unresolved the other is shown alone; with neither resolved a fixed fallback is
    // shown instead of blank text.
    if (client && project)
        return *client + QStringLiteral(" \u00B7 ") + *project;
    if (client)
        return *client;
    if (project)
        return *project;
    return QStringLiteral("Unavailable client/project");
}

QString blockDurationText(const WorkBlock& block, const QLocale& locale) {
    // The duration is end minus start, formatted by formattedTotalDuration for the locale.
    return formattedTotalDuration(block.end - block.start, locale);
}

} // namespace marrowby::rules_presentation
