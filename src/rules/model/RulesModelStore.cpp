// The rules model's loading, preview and writes.
#include "rules/model/RulesModel.h"

#include "domain/AssignmentDirectory.h"
#include "domain/FailureText.h"

#include <QPointer>
#include <algorithm>

namespace marrowby {

// -- Loading and preview ---------------------------------------------------------------------

QString RulesModel::reportLoadFailure(std::exception_ptr error) {
    // Writes use this as well, so store errors from saves and deletes share the load message as
    // their fallback.
    return failureText(error, kLoadFailure);
}

// The turn is held until loadNow finishes, so a load never interleaves with a write.
QCoro::Task<void> RulesModel::load() {
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    co_await loadNow();
}

// Runs inside a turn; writes that already hold the turn call it directly.
QCoro::Task<void> RulesModel::loadNow() {
    QPointer<RulesModel> self(this);
    // Without a store or directory only the rules are emptied. The other lists, the preview and
    // the problem message keep their values.
    if (!m_store || !m_directory) {
        setRules({});
        co_return;
    }
    try {
        // Each fetch is awaited in turn and stored at once. A failure part way therefore leaves
        // the earlier lists updated and the later ones from the previous load.
        auto rules = co_await m_store->fetchAttributionRules();
        if (!self)
            co_return;
        setRules(std::move(rules));
        auto exclusions = co_await m_store->fetchExclusionRules();
        if (!self)
            co_return;
        setExclusionRules(std::move(exclusions));
        auto clients = co_await m_directory->fetchClients();
        if (!self)
            co_return;
        setClients(std::move(clients));
        auto projects = co_await m_directory->fetchProjects();
        if (!self)
            co_return;
        setProjects(std::move(projects));
        auto segments = co_await fetchRecentSegments();
        if (!self)
            co_return;
        setRecentSegments(std::move(segments));
    } catch (...) {
        // On failure the names, preview and selection are not refreshed; only the message changes.
        if (self)
            setProblemMessage(reportLoadFailure(std::current_exception()));
        co_return;
    }
    refreshApplicationNames();
    // A successful load clears any earlier message; writeOrderNow sets its own failure again after
    // this.
    setProblemMessage(std::nullopt);
    refreshPreview();
    // The selection survives if it names the draft or a stored rule. Otherwise, for example when
    // the rule was deleted, it is cleared.
    if (m_selectedRuleID && !(m_draft && m_draft->id == *m_selectedRuleID) &&
        std::none_of(m_rules.begin(), m_rules.end(),
                     [&](const AttributionRule& rule) { return rule.id == *m_selectedRuleID; }))
        setSelectedRuleID(std::nullopt);
}

QCoro::Task<void> RulesModel::loadObservedApplications() {
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    co_await loadObservedApplicationsNow();
}

QCoro::Task<void> RulesModel::loadObservedApplicationsNow() {
    // Without a segments repository the picker offers no observed applications.
    if (!m_segments) {
        setObservedApplications({});
        co_return;
    }
    QPointer<RulesModel> self(this);
    QList<ObservedApplication> applications;
    try {
        applications = co_await m_segments->observedApplications();
    } catch (...) {
        applications.clear(); // the picker then offers only what the rules name
    }
    // The list is stored even after a failure, which replaces what was there with an empty list.
    if (self)
        setObservedApplications(std::move(applications));
}

QCoro::Task<QList<ActivitySegment>> RulesModel::fetchRecentSegments() {
    if (!m_segments)
        co_return QList<ActivitySegment>{};
    // The window runs from the start of the day seven days before today to the end of today, eight
    // calendar days in all.
    const LocalDay today = m_calendarContext.day(m_timeSource->now());
    const LocalDay first = m_calendarContext.addingDays(today, -kPreviewWindowDays);
    const Instant end = m_calendarContext.endOfDay(today);
    // An empty or inverted interval returns nothing without querying the repository.
    if (!(first.start < end))
        co_return QList<ActivitySegment>{};
    const QList<ActivitySegment> segments =
        co_await m_segments->segments(DateInterval{first.start, end});
    QList<ActivitySegment> work;
    for (const ActivitySegment& segment : segments) {
        // Only work segments feed the preview.
        if (segment.kind == ActivityKind::work)
            work.append(segment);
    }
    co_return work;
}

QHash<QString, QString> RulesModel::observedApplicationNames() const {
    QHash<QString, QString> names;
    // When the observed list repeats an identifier, the first display name wins.
    for (const ObservedApplication& application : m_observedApplications) {
        if (!names.contains(application.bundleIdentifier))
            names.insert(application.bundleIdentifier, application.displayName);
    }
    return names;
}

void RulesModel::refreshApplicationNames() {
    // Gathers identifiers from observed applications, from rules whose match names an application,
    // and from the draft's match when it is complete. Repeats are passed on as they are.
    QList<QString> identifiers;
    for (const ObservedApplication& application : m_observedApplications)
        identifiers.append(application.bundleIdentifier);
    for (const AttributionRule& rule : m_rules) {
        if (rule.match.applicationBundleIdentifier())
            identifiers.append(*rule.match.applicationBundleIdentifier());
    }
    if (m_draft) {
        if (const auto match = RuleConditionRow::ruleMatch(m_draft->conditions);
            match && match->applicationBundleIdentifier())
            identifiers.append(*match->applicationBundleIdentifier());
    }
    setNames(resolveApplicationNames(identifiers, observedApplicationNames(), *m_naming));
}

QList<AttributionRule> RulesModel::previewRules() const {
    // A draft whose conditions form no match is left out, so the preview shows only stored rules.
    if (!m_draft)
        return m_rules;
    const auto match = RuleConditionRow::ruleMatch(m_draft->conditions);
    if (!match)
        return m_rules;
    // The draft goes in front of the stored rules, carrying its own priority.
    QList<AttributionRule> rules{AttributionRule{m_draft->id, m_draft->isEnabled, m_draft->priority,
                                                 *match, m_draft->clientID, m_draft->projectID,
                                                 m_draft->billableOverride}};
    rules.append(m_rules);
    return rules;
}

void RulesModel::refreshPreview() {
    // Rebuilt from all current inputs on every call, with previewChanged emitted even when nothing
    // differs.
    m_preview = RulePrecedencePreview(m_recentSegments, previewRules(), m_clients, m_projects,
                                      m_calendarContext, m_exclusionRules);
    emit previewChanged();
}

std::optional<RulesModel::Target> RulesModel::defaultRuleTarget() const {
    const AssignmentDirectory directory(m_clients, m_projects);
    // The first client, in the directory's selectable order, that has any selectable project,
    // paired with that client's first project.
    for (const Client& client : directory.selectableClients(std::nullopt)) {
        const QList<Project> projects = directory.selectableProjects(client.id, std::nullopt);
        if (!projects.isEmpty())
            return Target{client.id, projects.first().id};
    }
    return std::nullopt;
}

// -- Mutations -------------------------------------------------------------------------------

QCoro::Task<bool> RulesModel::writeOrderNow(const QList<QUuid>& order,
                                            const std::optional<AttributionRule>& added) {
    // Without a store the reload empties the rules. Success is reported only when no rule was to
    // be added, so a reorder counts as done while a commit gets its draft back.
    if (!m_store) {
        co_await loadNow();
        co_return !added; // a new rule cannot be kept without a store
    }
    QPointer<RulesModel> self(this);
    std::optional<QString> failure;
    try {
        co_await m_store->saveAttributionRuleOrder(order, added);
    } catch (...) {
        failure = reportLoadFailure(std::current_exception());
    }
    // If the model was destroyed during the save, false is returned without touching any member.
    if (!self)
        co_return false;
    // The reload follows success or failure, so the list always shows what the store now holds.
    co_await loadNow();
    // The reload clears the message of a load; a failed write stays visible after it.
    if (self && failure)
        setProblemMessage(failure);
    co_return !failure;
}

// Replaces the whole stored rule with the one passed in. editRuleNow skips it when the rule was
// deleted before this turn.
QCoro::Task<void> RulesModel::saveRule(AttributionRule rule) {
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    // Captures rule by value, so the lambda owns its copy through the awaited edit.
    const std::function<void(AttributionRule&)> replace = [rule](AttributionRule& stored) {
        stored = rule;
    };
    co_await editRuleNow(rule.id, replace);
}

QCoro::Task<void> RulesModel::editRule(QUuid ruleID, std::function<void(AttributionRule&)> change) {
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    co_await editRuleNow(ruleID, change);
}

QCoro::Task<void> RulesModel::editRuleNow(const QUuid& ruleID,
                                          const std::function<void(AttributionRule&)>& change) {
    QPointer<RulesModel> self(this);
    // With no store the edit is dropped, with no reload or message.
    if (!m_store)
        co_return;
    const auto current =
        std::find_if(m_rules.begin(), m_rules.end(),
                     [&](const AttributionRule& rule) { return rule.id == ruleID; });
    if (current == m_rules.end())
        co_return; // deleted meanwhile: an edit never brings it back
    AttributionRule edited = *current;
    change(edited);
    // The identifier is restored after the change, so a change function cannot redirect the save
    // onto another rule.
    edited.id = ruleID;
    std::optional<QString> failure;
    try {
        co_await m_store->saveAttributionRule(edited);
    } catch (...) {
        failure = reportLoadFailure(std::current_exception());
    }
    if (!self)
        co_return;
    // On failure there is no reload: the message stays and m_rules keeps its value from before the
    // edit.
    if (failure)
        setProblemMessage(failure);
    else
        co_await loadNow();
}

QCoro::Task<void> RulesModel::setRuleEnabled(bool isEnabled, AttributionRule rule) {
    // The draft's toggle is applied at once, without waiting for a turn, because the draft lives
    // only in the model.
    if (m_draft && m_draft->id == rule.id) {
        setDraftEnabled(isEnabled);
        co_return;
    }
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    const std::function<void(AttributionRule&)> enable = [isEnabled](AttributionRule& stored) {
        stored.isEnabled = isEnabled;
    };
    co_await editRuleNow(rule.id, enable);
}

QCoro::Task<void> RulesModel::persistRuleOrder(QList<AttributionRule> rules) {
    // The identifiers are taken from the list as passed, before waiting for the turn.
    QList<QUuid> order;
    for (const AttributionRule& rule : rules)
        order.append(rule.id);
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    // A named local, because writeOrderNow takes references that must outlive its suspensions.
    const std::optional<AttributionRule> nothingAdded;
    co_await writeOrderNow(order, nothingAdded);
}

QCoro::Task<void> RulesModel::moveRules(QSet<int> sourceOffsets, int destinationOffset) {
    // The offsets are read against the list as shown now; the move itself is applied to the
    // rules as they stand when its turn comes, by identifier.
    const QList<AttributionRule> shown = sortedRules(m_rules);
    // With a draft shown, its row is offset 0, so stored rows sit one higher: offset 3 is
    // shown[2]. An offset naming the draft's row gives index −1 and is ignored.
    const int shift = m_draft ? 1 : 0;
    const int count = int(shown.size());
    QSet<QUuid> moved;
    for (int offset : sourceOffsets) {
        const int index = offset - shift;
        if (index >= 0 && index < count)
            moved.insert(shown[index].id);
    }
    if (moved.isEmpty())
        co_return;
    // The destination is clamped into 0..count, so an offset past the end appends.
    const int destination = std::clamp(destinationOffset - shift, 0, count);
    // These rules anchor the insertion point. They are recorded now because the list may change
    // before the turn comes.
    QList<QUuid> following; // the unmoved rules from the destination on, nearest first
    for (int i = destination; i < count; ++i) {
        if (!moved.contains(shown[i].id))
            following.append(shown[i].id);
    }

    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    QList<QUuid> movedNow;
    QList<QUuid> rest;
    for (const AttributionRule& rule : sortedRules(m_rules))
        (moved.contains(rule.id) ? movedNow : rest).append(rule.id);
    // Every moved rule was deleted meanwhile, so nothing is written.
    if (movedNow.isEmpty())
        co_return;
    // The moved rules go before the first anchor that still exists, or at the end when none does.
    // Example: A B C D with D dropped at offset 1 gives anchors B C, rest A B C, and the order A D
    // B C.
    qsizetype insertAt = rest.size();
    for (const QUuid& id : following) {
        if (const qsizetype at = rest.indexOf(id); at >= 0) {
            insertAt = at;
            break;
        }
    }
    QList<QUuid> order = rest.mid(0, insertAt);
    order.append(movedNow);
    order.append(rest.mid(insertAt));
    const std::optional<AttributionRule> nothingAdded;
    co_await writeOrderNow(order, nothingAdded);
}

namespace {

// The place a stored rule moves to, or −1 when it cannot move that way.
qsizetype neighbourPlace(const QList<AttributionRule>& listed, const QUuid& ruleID,
                         RulesModel::MoveDirection direction) {
    // Scans the whole list, so for a repeated identifier the last occurrence is used.
    qsizetype at = -1;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (listed[i].id == ruleID)
            at = i;
    }
    if (at < 0)
        return -1;
    // Example with three rules: place 0 moving up gives −1; place 1 moving down gives 2.
    const qsizetype to = direction == RulesModel::MoveDirection::up ? at - 1 : at + 1;
    return to >= 0 && to < listed.size() ? to : -1;
}

} // namespace

bool RulesModel::canMoveRule(const QUuid& ruleID, MoveDirection direction) const {
    // A search, even one of spaces only once trimmed, refuses moves while it is non-empty.
    if (!m_searchText.trimmed().isEmpty())
        return false;
    return neighbourPlace(sortedRules(m_rules), ruleID, direction) >= 0;
}

QCoro::Task<void> RulesModel::moveRule(QUuid ruleID, MoveDirection direction) {
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    // Recomputed against the list as it stands at this turn. Two quick down presses on A in A B C
    // give B A C, then B C A.
    const QList<AttributionRule> listed = sortedRules(m_rules);
    const qsizetype to = neighbourPlace(listed, ruleID, direction);
    if (to < 0)
        co_return;
    QList<QUuid> order;
    for (const AttributionRule& rule : listed)
        order.append(rule.id);
    order.move(order.indexOf(ruleID), to);
    const std::optional<AttributionRule> nothingAdded;
    co_await writeOrderNow(order, nothingAdded);
}

QCoro::Task<void> RulesModel::deleteRule(QUuid ruleID) {
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    // Without a store the delete is dropped silently.
    if (!m_store)
        co_return;
    std::optional<QString> failure;
    try {
        co_await m_store->deleteAttributionRule(ruleID);
    } catch (...) {
        failure = reportLoadFailure(std::current_exception());
    }
    if (!self)
        co_return;
    // A failed delete shows its message and skips the reload and reorder.
    if (failure) {
        setProblemMessage(failure);
        co_return;
    }
    // After the delete, the model reloads and saves the remaining order, so the stored priorities
    // become one unbroken sequence again.
    co_await loadNow();
    if (!self)
        co_return;
    QList<QUuid> order;
    for (const AttributionRule& rule : sortedRules(m_rules)) {
        // The filter drops the deleted rule in case the reload still lists it.
        if (rule.id != ruleID)
            order.append(rule.id);
    }
    const std::optional<AttributionRule> nothingAdded;
    co_await writeOrderNow(order, nothingAdded);
}

QCoro::Task<void> RulesModel::duplicateRule(AttributionRule rule) {
    QPointer<RulesModel> self(this);
    co_await m_turns.begin();
    if (!self)
        co_return;
    const auto turn = m_turns.hold();
    const QList<AttributionRule> sorted = sortedRules(m_rules);
    const auto found = std::find_if(sorted.begin(), sorted.end(),
                                    [&](const AttributionRule& r) { return r.id == rule.id; });
    // If the source was deleted before this turn, nothing is copied.
    if (found == sorted.end())
        co_return;
    // The copy goes right after its source. For a source at place 2 in A B C D, the order becomes
    // A B C C′ D and the copy's priority is 3.
    const qsizetype k = found - sorted.begin();
    // Copies the rule as the caller passed it, not as it is stored now.
    AttributionRule copy = rule;
    copy.id = QUuid::createUuid();
    copy.priority = int(k + 1);
    QList<QUuid> order;
    for (const AttributionRule& stored : sorted)
        order.append(stored.id);
    order.insert(k + 1, copy.id);
    const std::optional<AttributionRule> added = copy;
    bool written = false;
    written = co_await writeOrderNow(order, added);
    // The copy is selected only once the store holds it.
    if (self && written)
        setSelectedRuleID(copy.id);
}

} // namespace marrowby
