/*
 * Holds the rules screen's state and derives what it shows: the sorted rule rows with their
 * sentences, conflict lists, application picker choices and the single unsaved draft. Each setter
 * stores a value and emits its signal through assignIfChanged. Each draft edit copies the draft,
 * changes the copy and stores it back, then refreshes the preview (and the application names when
 * the conditions change), because both include the draft. Committing clears the draft at once,
 * waits for the model's turn and writes the new rule first in one ordered save, restoring the
 * draft if nothing was stored. List order throughout is sortedRules: ascending priority, with ties
 * broken by identifier text.
 */
#include "rules/model/RulesModel.h"

#include "app/AssignIfChanged.h"
#include "domain/AssignmentDirectory.h"
#include "domain/TextFormats.h"
#include "review/engine/RuleOverlaps.h"
#include "review/engine/RuleSentences.h"
#include "store/StoreError.h"

#include <QPointer>
#include <algorithm>
#include <limits>

namespace marrowby {

// reportLoadFailure passes this with each caught store error to failureText, for loads and writes
// alike.
const QString RulesModel::kLoadFailure =
    QStringLiteral("Rules could not be read from the local store.");
// rows() puts this note on a row when AssignmentDirectory reports a problem for the row's client
// and project.
const QString RulesModel::kArchivedTargetNote =
    QStringLiteral("Archived target \u2014 attributes nothing");

namespace {

// Names no installed application: the model's naming until the screen hands over the desktop's.
class NoInstalledApplications final : public InstalledApplicationNaming {
public:
    // Both lookups answer nothing, so until setNaming is called, observedApplicationChoices gives
    // every application an empty QIcon.
    std::optional<QString> displayName(const QString&) const override { return std::nullopt; }
    std::optional<QIcon> icon(const QString&) const override { return std::nullopt; }
};

} // namespace

// The store pointers start null, so a load before the screen sets them leaves the rules empty (see
// loadNow).
RulesModel::RulesModel(CalendarContext calendarContext, QObject* parent)
    : QObject(parent), m_calendarContext(std::move(calendarContext)),
      m_timeSource(std::make_shared<SystemTimeSource>()),
      m_naming(std::make_shared<NoInstalledApplications>()) {}

RulesModel::~RulesModel() = default;

// Rules reach the model only through loadNow, so this list mirrors the store's last successful
// fetch.
void RulesModel::setRules(QList<AttributionRule> rules) {
    assignIfChanged(this, m_rules, std::move(rules), &RulesModel::rulesChanged);
}
void RulesModel::setClients(QList<Client> clients) {
    assignIfChanged(this, m_clients, std::move(clients), &RulesModel::clientsChanged);
}
void RulesModel::setProjects(QList<Project> projects) {
    assignIfChanged(this, m_projects, std::move(projects), &RulesModel::projectsChanged);
}
void RulesModel::setExclusionRules(QList<ExclusionRule> rules) {
    assignIfChanged(this, m_exclusionRules, std::move(rules), &RulesModel::exclusionRulesChanged);
}
void RulesModel::setRecentSegments(QList<ActivitySegment> segments) {
    assignIfChanged(this, m_recentSegments, std::move(segments),
                    &RulesModel::recentSegmentsChanged);
}
// Each draft edit replaces the whole optional, and draftChanged fires only when the new value
// differs.
void RulesModel::setDraft(std::optional<RuleDraft> draft) {
    assignIfChanged(this, m_draft, std::move(draft), &RulesModel::draftChanged);
}
void RulesModel::setProblemMessage(std::optional<QString> message) {
    assignIfChanged(this, m_problemMessage, std::move(message), &RulesModel::problemMessageChanged);
}
// The selection may name the draft's identifier as well as a stored rule's.
void RulesModel::setSelectedRuleID(const std::optional<QUuid>& id) {
    assignIfChanged(this, m_selectedRuleID, id, &RulesModel::selectedRuleIDChanged);
}
// Stored untrimmed; rows() and canMoveRule trim it before use.
void RulesModel::setSearchText(const QString& text) {
    assignIfChanged(this, m_searchText, text, &RulesModel::searchTextChanged);
}
void RulesModel::setNames(ApplicationNames names) {
    assignIfChanged(this, m_names, std::move(names), &RulesModel::namesChanged);
}
void RulesModel::setObservedApplications(QList<ObservedApplication> applications) {
    assignIfChanged(this, m_observedApplications, std::move(applications),
                    &RulesModel::observedApplicationsChanged);
}

// A null pointer is ignored, so m_timeSource is never null and fetchRecentSegments can dereference
// it.
void RulesModel::setTimeSource(std::shared_ptr<const TimeSource> timeSource) {
    if (timeSource)
        m_timeSource = std::move(timeSource);
}

// Null is ignored for the same reason: applicationChoices and refreshApplicationNames dereference
// m_naming.
void RulesModel::setNaming(std::shared_ptr<const InstalledApplicationNaming> naming) {
    if (naming)
        m_naming = std::move(naming);
}

// -- The list --------------------------------------------------------------------------------

bool RulesModel::rulePrecedes(const AttributionRule& a, const AttributionRule& b) {
    // Example: priorities 2 and 5 order by priority; two rules at priority 3 order by the text of
    // their identifiers, so duplicate priorities still give one fixed list.
    if (a.priority != b.priority)
        return a.priority < b.priority;
    return uuidTextLess(a.id, b.id);
}

// Takes the list by value, so the caller's list is left in its order.
QList<AttributionRule> RulesModel::sortedRules(QList<AttributionRule> rules) {
    std::stable_sort(rules.begin(), rules.end(), &RulesModel::rulePrecedes);
    return rules;
}

AttributionAssignment RulesModel::assignment(const AttributionRule& rule) const {
    // Billable defaults to true when there is no override and the rule's project is not among
    // m_projects.
    bool billable = true;
    if (rule.billableOverride) {
        billable = *rule.billableOverride;
    } else {
        const auto project = std::find_if(m_projects.begin(), m_projects.end(),
                                          [&](const Project& p) { return p.id == rule.projectID; });
        if (project != m_projects.end())
            billable = project->defaultBillable;
    }
    return AttributionAssignment{rule.clientID, rule.projectID, billable};
}

namespace {

// The match is passed separately because the draft holds condition rows, which may not yet form a
// match.
AttributionRule ruleFromDraft(const RuleDraft& draft, const RuleMatch& match) {
    return AttributionRule{draft.id,       draft.isEnabled, draft.priority,        match,
                           draft.clientID, draft.projectID, draft.billableOverride};
}

} // namespace

// Builds the same sentence that rows() builds for stored rules, but from loose fields. The draft
// can then be described before its conditions form a match; with no match it reads "When nothing →
// …".
QString RulesModel::ruleSentence(const std::optional<RuleMatch>& match, const QUuid& clientID,
                                 const QUuid& projectID,
                                 const std::optional<bool>& billableOverride) const {
    const AssignmentDirectory directory(m_clients, m_projects);
    bool billable = true;
    // The billable fallback is the same as in assignment(): the override, then the project's
    // default, then true.
    if (billableOverride)
        billable = *billableOverride;
    else if (const auto project = directory.projectsByID().constFind(projectID);
             project != directory.projectsByID().cend())
        billable = project->defaultBillable;
    const QString target =
        ruleTargetDescription(AttributionAssignment{clientID, projectID, billable},
                              directory.clientName(clientID), directory.projectName(projectID));
    const QString condition =
        match ? ruleMatchDescription(*match, m_names.names) : QStringLiteral("nothing");
    return QStringLiteral("When ") + condition + QStringLiteral(" \u2192 ") + target;
}

QList<RuleRowValue> RulesModel::rows() const {
    // The identifiers in this set fill each stored row's fifth field; the draft's row always gets
    // false there.
    const QSet<QUuid> losing = ruleListEntries(m_rules, m_projects);
    // Trimmed and lowercased once, and each summary is lowercased before the substring test, so "
    // Mail " finds a row whose sentence contains "mail" or "Mail".
    const QString query = m_searchText.trimmed().toLower();
    const AssignmentDirectory directory(m_clients, m_projects);
    auto note = [&](const QUuid& clientID, const QUuid& projectID) -> std::optional<QString> {
        if (directory.problem(clientID, projectID))
            return kArchivedTargetNote;
        return std::nullopt;
    };

    QList<RuleRowValue> result;
    // The draft's row comes first, is marked by its fourth field, and skips the search filter, so
    // an unsaved draft never vanishes while a search is typed.
    if (m_draft) {
        result.append(RuleRowValue{
            m_draft->id,
            ruleSentence(RuleConditionRow::ruleMatch(m_draft->conditions), m_draft->clientID,
                         m_draft->projectID, m_draft->billableOverride),
            m_draft->isEnabled, true, false, note(m_draft->clientID, m_draft->projectID)});
    }
    // The draft is never part of m_rules, so it cannot appear twice.
    for (const AttributionRule& rule : sortedRules(m_rules)) {
        RuleRowValue row{rule.id,
                         QStringLiteral("When ") + ruleMatchDescription(rule.match, m_names.names) +
                             QStringLiteral(" \u2192 ") +
                             ruleTargetDescription(assignment(rule),
                                                   directory.clientName(rule.clientID),
                                                   directory.projectName(rule.projectID)),
                         rule.isEnabled,
                         false,
                         losing.contains(rule.id),
                         note(rule.clientID, rule.projectID)};
        if (query.isEmpty() || row.summary.toLower().contains(query))
            result.append(std::move(row));
    }
    return result;
}

// One choice per observed application, in stored order, with repeats kept. The name falls back to
// the bundle identifier, and "unknown" never asks the naming for an icon.
QList<ApplicationChoice> RulesModel::observedApplicationChoices() const {
    QList<ApplicationChoice> choices;
    for (const ObservedApplication& application : m_observedApplications) {
        const QString& bundle = application.bundleIdentifier;
        choices.append(ApplicationChoice{bundle, m_names.names.value(bundle, bundle),
                                         bundle == QLatin1String("unknown")
                                             ? QIcon()
                                             : m_naming->icon(bundle).value_or(QIcon())});
    }
    return choices;
}

QList<ApplicationChoice>
RulesModel::applicationChoices(const std::optional<QString>& current) const {
    const bool observed =
        current && std::any_of(m_observedApplications.begin(), m_observedApplications.end(),
                               [&](const ObservedApplication& application) {
                                   return application.bundleIdentifier == *current;
                               });
    // With no current value, or one already observed, the observed list already contains it.
    if (!current || observed)
        return observedApplicationChoices();
    // A current identifier that was never observed is named on its own, with the observed names
    // passed in, and placed first so the picker can still show the condition's value.
    const ApplicationNames resolved =
        resolveApplicationNames({*current}, observedApplicationNames(), *m_naming);
    QList<ApplicationChoice> choices{ApplicationChoice{
        *current, resolved.names.value(*current, *current),
        *current == QLatin1String("unknown") ? QIcon()
                                             : m_naming->icon(*current).value_or(QIcon())}};
    choices.append(observedApplicationChoices());
    return choices;
}

// -- Drafts ----------------------------------------------------------------------------------

std::optional<RulesModel::Target>
RulesModel::draftTarget(const std::optional<QUuid>& clientID,
                        const std::optional<QUuid>& projectID) const {
    // With no client requested, the target is the first client that has a selectable project.
    if (!clientID)
        return defaultRuleTarget();
    const AssignmentDirectory directory(m_clients, m_projects);
    // A requested project is kept only if the directory offers it for that client. Otherwise the
    // client's first offered project is used, and nullopt when it offers none, which stops callers
    // from making a draft.
    const QList<Project> offered = directory.selectableProjects(*clientID, projectID);
    if (projectID && std::any_of(offered.begin(), offered.end(),
                                 [&](const Project& p) { return p.id == *projectID; }))
        return Target{*clientID, *projectID};
    if (!offered.isEmpty())
        return Target{*clientID, offered.first().id};
    return std::nullopt;
}

// Puts a new draft above every stored rule. Example: stored priorities 0, 3 and −2 give −3. When
// the smallest is the lowest int, it is returned as is (tying with that rule) rather than
// overflowing.
int RulesModel::topDraftPriority() const {
    if (m_rules.isEmpty())
        return -1;
    const int smallest = std::min_element(m_rules.begin(), m_rules.end(),
                                          [](const AttributionRule& a, const AttributionRule& b) {
                                              return a.priority < b.priority;
                                          })
                             ->priority;
    return smallest == std::numeric_limits<int>::min() ? smallest : smallest - 1;
}

void RulesModel::makeDraft(RuleDraft draft) {
    // Read before draft is moved into setDraft.
    const QUuid id = draft.id;
    setDraft(std::move(draft));
    setSelectedRuleID(id);
    // Names are refreshed because the draft's conditions may name an application. The preview is
    // refreshed because previewRules includes the draft.
    refreshApplicationNames();
    refreshPreview();
}

bool RulesModel::beginNewRuleDraft() {
    // Only one draft exists at a time; New Rule just reselects it and reports success.
    if (m_draft) {
        setSelectedRuleID(m_draft->id);
        return true;
    }
    const auto target = draftTarget(std::nullopt, std::nullopt);
    if (!target)
        return false;
    // A fresh draft has one empty window-title condition, no billable override, is enabled, and
    // takes the top priority.
    makeDraft(RuleDraft{QUuid::createUuid(),
                        {RuleConditionRow{RuleConditionRow::Dimension::windowTitle, QString()}},
                        target->clientID,
                        target->projectID,
                        std::nullopt,
                        true,
                        topDraftPriority(),
                        RuleDraft::Origin::newRule()});
    return true;
}

void RulesModel::takeProposal(const RuleProposal& proposal) {
    // While a draft exists the proposal is dropped without notice, so the user's unsaved edits are
    // kept.
    if (m_draft) {
        setSelectedRuleID(m_draft->id);
        return;
    }
    const auto target = draftTarget(proposal.clientID, proposal.projectID);
    if (!target)
        return;
    // The conditions come from the proposal's match, and the origin records the proposal's block
    // count.
    makeDraft(RuleDraft{QUuid::createUuid(), RuleConditionRow::rows(proposal.match),
                        target->clientID, target->projectID, proposal.billableOverride, true,
                        topDraftPriority(), RuleDraft::Origin::correction(proposal.blockCount)});
}

void RulesModel::updateDraftConditions(const QList<RuleConditionRow>& rows) {
    if (!m_draft)
        return;
    RuleDraft draft = *m_draft;
    // The rows are stored sorted, whatever order the editor passed them in.
    draft.conditions = RuleConditionRow::sorted(rows);
    setDraft(std::move(draft));
    refreshApplicationNames();
    refreshPreview();
}

void RulesModel::updateDraftTarget(const std::optional<QUuid>& clientID,
                                   const std::optional<QUuid>& projectID,
                                   const std::optional<std::optional<bool>>& billableOverride) {
    if (!m_draft)
        return;
    RuleDraft draft = *m_draft;
    // Each outer optional says whether to touch its field. For billableOverride, a present but
    // empty inner value clears the override, returning the draft to the project's default.
    if (clientID)
        draft.clientID = *clientID;
    if (projectID)
        draft.projectID = *projectID;
    if (billableOverride)
        draft.billableOverride = *billableOverride;
    setDraft(std::move(draft));
    refreshPreview();
}

void RulesModel::setDraftEnabled(bool isEnabled) {
    if (!m_draft)
        return;
    RuleDraft draft = *m_draft;
    draft.isEnabled = isEnabled;
    setDraft(std::move(draft));
    refreshPreview();
}

bool RulesModel::canCommitDraft() const {
    // A draft whose condition rows do not form a match cannot be committed; commitDraft checks the
    // same thing again.
    return m_draft && RuleConditionRow::ruleMatch(m_draft->conditions).has_value();
}

QCoro::Task<void> RulesModel::commitDraft() {
    if (!m_draft)
        co_return;
    const auto match = RuleConditionRow::ruleMatch(m_draft->conditions);
    if (!match)
        co_return;
    // Kept so that the draft can be restored when the write stores nothing.
    const RuleDraft committed = *m_draft;
    const AttributionRule rule = ruleFromDraft(committed, *match);
    const bool wasSelected = m_selectedRuleID == committed.id;
    // The draft is cleared and the new rule selected before waiting, so the screen moves on at
    // once. The rule itself joins m_rules only with the reload after the write.
    setDraft(std::nullopt);
    setSelectedRuleID(rule.id);
    refreshPreview();

    // The model may be destroyed while this coroutine is suspended. self then turns null, and each
    // resumption checks it before touching members.
    QPointer<RulesModel> self(this);
    // Waits behind earlier loads and writes, then holds the turn until this coroutine ends, so the
    // order below is built from the rules the previous turn left.
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    // The new rule goes first, then the stored rules in list order; writeOrderNow saves this order
    // and adds the rule in one call.
    QList<QUuid> order{rule.id};
    for (const AttributionRule& stored : sortedRules(m_rules))
        order.append(stored.id);
    const std::optional<AttributionRule> added = rule;
    bool written = false;
    written = co_await writeOrderNow(order, added);
    if (!self || written)
        co_return;
    // Nothing was stored: the user's rule comes back as it was, unless a new draft has taken
    // its place meanwhile.
    if (m_draft)
        co_return;
    setDraft(committed);
    // The restored draft is reselected only if it was selected before and the selection has not
    // moved elsewhere meanwhile, meaning it still names the unstored rule or nothing.
    if (wasSelected && (!m_selectedRuleID || *m_selectedRuleID == rule.id))
        setSelectedRuleID(committed.id);
    refreshApplicationNames();
    refreshPreview();
}

// Clears the selection only when it pointed at the draft, then rebuilds the preview without it.
void RulesModel::cancelDraft() {
    if (!m_draft)
        return;
    const QUuid id = m_draft->id;
    setDraft(std::nullopt);
    if (m_selectedRuleID == id)
        setSelectedRuleID(std::nullopt);
    refreshPreview();
}

// True only when a draft exists, is selected, and the request names something else, including no
// selection at all.
bool RulesModel::needsDraftExitConfirmation(const std::optional<QUuid>& requested) const {
    if (!m_draft || requested == m_draft->id)
        return false;
    return m_selectedRuleID == m_draft->id;
}

// -- Conflicts -------------------------------------------------------------------------------

QList<AttributionRule> RulesModel::conflictingRules(const QUuid& ruleID) const {
    // ruleOverlaps maps rule identifiers to the identifiers they overlap; QHash::value gives an
    // empty set for a rule with no entry. The results come back in list order.
    const QSet<QUuid> others = ruleOverlaps(m_rules, m_projects).value(ruleID);
    QList<AttributionRule> result;
    for (const AttributionRule& rule : sortedRules(m_rules)) {
        if (others.contains(rule.id))
            result.append(rule);
    }
    return result;
}

QString RulesModel::conflictSummary(const AttributionRule& rule) const {
    const AssignmentDirectory directory(m_clients, m_projects);
    // The same sentence as the rule's row, prefixed for the conflict list.
    return QStringLiteral("Also matched by: When ") +
           ruleMatchDescription(rule.match, m_names.names) + QStringLiteral(" \u2192 ") +
           ruleTargetDescription(assignment(rule), directory.clientName(rule.clientID),
                                 directory.projectName(rule.projectID));
}

// Example: with three stored rules, an identifier not among them (such as the draft's) gives 3,
// the place after the last rule.
int RulesModel::listPosition(const QUuid& ruleID) const {
    const QList<AttributionRule> sorted = sortedRules(m_rules);
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i].id == ruleID)
            return int(i);
    }
    return int(sorted.size());
}

} // namespace marrowby
