#pragma once

#include "domain/AssignmentDirectory.h"
#include "domain/AttributionRule.h"
#include "domain/LocalDay.h"
#include "domain/WorkBlock.h"
#include "rules/model/RuleDraft.h"
#include "rules/model/RuleRowValue.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace marrowby {

class RulesModel;

// The texts, enabled states and help texts of the rules screen, its inspector and its sheets,
// worked out from the model so the widgets only show them.
namespace rules_presentation {

// -- Screen and toolbar ----------------------------------------------------------------------
extern const QString kTitle;        // "Rules"
extern const QString kSearchPrompt; // "Search rules"
extern const QString kEmptyTitle;   // "No rules yet"
extern const QString kDuplicateHelp;
extern const QString kDeleteHelp;
extern const QString kInspectorHelp;
extern const QString kNewRule;
extern const QString kGoToClients;

// "Add a rule at the top of the list", or why New Rule is unavailable.
QString newRuleHelp(bool hasTarget);
QString emptyStateMessage(bool hasTarget);
// The stored rule the selection names; none for the draft or no selection.
std::optional<AttributionRule> selectedRule(const RulesModel& model);

// Move Up and Move Down: the commands that reorder rules from the keyboard.
struct MoveCommand {
    QString title;    // "Move Up", "Move Down"
    QString shortcut; // portable key text
    bool isEnabled = false;
    QString help; // what it does, or why it cannot run now
};
MoveCommand moveCommand(const RulesModel& model, bool up);

// The delete confirmation's message for `rule`.
QString deleteMessage(const RulesModel& model, const AttributionRule& rule);
extern const QString kDeleteTitle;    // "Delete this rule?"
extern const QString kDraftExitTitle; // "Keep this rule?"
extern const QString kDraftExitMessage;

// -- Rows ------------------------------------------------------------------------------------
extern const QString kEnabledLabel;       // the checkbox's name: "Enabled"
extern const QString kToggleHelp;         // "Turn this rule on or off"
extern const QString kLosesConflictLabel; // the warning mark's name: "Loses a conflict"
// What a screen reader says for a row: the sentence, then every mark the row shows, in the
// order they are drawn ("Archived target — attributes nothing", "Not saved", "Loses a conflict").
QString rowAccessibleName(const RuleRowValue& row);
// The checkbox the row starts with: its name and what it does.
QString rowAccessibleDescription(const RuleRowValue& row);

// -- Inspector -------------------------------------------------------------------------------
// The draft or stored rule the inspector shows.
struct Subject {
    std::optional<RuleDraft> draft;
    std::optional<AttributionRule> stored;
    QUuid id() const { return draft ? draft->id : stored->id; }
    QUuid clientID() const { return draft ? draft->clientID : stored->clientID; }
    QUuid projectID() const { return draft ? draft->projectID : stored->projectID; }
    std::optional<bool> billableOverride() const {
        return draft ? draft->billableOverride : stored->billableOverride;
    }
    QList<RuleConditionRow> conditions() const;
    // The application condition, as the application picker should offer it.
    std::optional<QString> application() const;
};
std::optional<Subject> subject(const RulesModel& model);
// The billable flag the inspector's toggle starts with.
bool effectiveBillable(const Subject& subject, const AssignmentDirectory& directory);
// Why the subject's target takes no work; none when it can.
std::optional<QString> targetExplanation(const Subject& subject,
                                         const AssignmentDirectory& directory);
// One conflict as the inspector lists it.
struct ConflictRow {
    QUuid otherRuleID;
    QString summary;
    QString verdict;
    QString buttonTitle;
};
QList<ConflictRow> conflictRows(const RulesModel& model, const Subject& subject);
extern const QString kNothingSelectedTitle;
extern const QString kNothingSelectedMessage;
extern const QString kAddRuleHelp;
extern const QString kAddRuleDisabledHelp;
// Why "Add Rule" is disabled: no condition, or a domain that is not a host name.
QString addRuleHelp(const RulesModel& model);

// -- Matches sheet ---------------------------------------------------------------------------
// "Applies to 3 blocks", "A rule above wins on 1 block".
QString appliedSectionTitle(int count);
QString shadowedSectionTitle(int count);
// "Tue, Mar 10": weekday, day and month, no year, no time.
QString blockDayText(const WorkBlock& block, const CalendarContext& calendar);
QString blockAssignmentText(const WorkBlock& block, const AssignmentDirectory& directory);
QString blockDurationText(const WorkBlock& block, const QLocale& locale);

} // namespace rules_presentation

} // namespace marrowby
