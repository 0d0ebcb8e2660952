#pragma once

#include "app/ApplicationChoice.h"
#include "app/ApplicationNames.h"
#include "app/InstalledApplicationNaming.h"
#include "app/OneAtATime.h"
#include "domain/ActivitySegment.h"
#include "domain/AttributionAssignment.h"
#include "domain/AttributionRule.h"
#include "domain/Client.h"
#include "domain/ExclusionRule.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "domain/RuleProposal.h"
#include "review/engine/RulePrecedencePreview.h"
#include "rules/model/RuleDraft.h"
#include "rules/model/RuleRowValue.h"
#include "store/ActivitySegmentRepository.h"
#include "store/AttributionRuleRepository.h"
#include "store/ClientDirectoryRepository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

// The model of the rules screen: the stored rules with the clients, projects, exclusion rules
// and recent work they are previewed over, the one unsaved draft, the selection and the search
// text. Everything runs on the main thread. Writes are never optimistic: each goes to the store
// and ends with a reload. Loads and writes run one at a time in the order they were started,
// each reading the rules the previous one left, so a write never works from a stale list.
class RulesModel : public QObject {
    Q_OBJECT
public:
    // A client and one of its projects.
    struct Target {
        QUuid clientID;
        QUuid projectID;
        bool operator==(const Target&) const = default;
    };

    static const QString kLoadFailure; // "Rules could not be read from the local store."
    static const QString kArchivedTargetNote;
    static constexpr int kPreviewWindowDays = 7;

    explicit RulesModel(CalendarContext calendarContext, QObject* parent = nullptr);
    ~RulesModel() override;

    // Observed state; each setter notifies only on change, except the preview, which notifies on
    // every recomputation.
    const QList<AttributionRule>& rules() const { return m_rules; }
    const QList<Client>& clients() const { return m_clients; }
    const QList<Project>& projects() const { return m_projects; }
    const QList<ExclusionRule>& exclusionRules() const { return m_exclusionRules; }
    const QList<ActivitySegment>& recentSegments() const { return m_recentSegments; }
    const RulePrecedencePreview& preview() const { return m_preview; }
    const std::optional<RuleDraft>& draft() const { return m_draft; }
    const std::optional<QString>& problemMessage() const { return m_problemMessage; }
    const std::optional<QUuid>& selectedRuleID() const { return m_selectedRuleID; }
    const QString& searchText() const { return m_searchText; }
    const ApplicationNames& names() const { return m_names; }
    const QList<ObservedApplication>& observedApplications() const {
        return m_observedApplications;
    }

    void setSearchText(const QString& text);
    void setSelectedRuleID(const std::optional<QUuid>& id);

    // Handed over by the screen before every load; absent while the store is not open. Owned by
    // the application environment, which outlives the screen.
    void setStore(AttributionRuleRepository* store) { m_store = store; }
    void setDirectory(ClientDirectoryRepository* directory) { m_directory = directory; }
    void setSegmentsRepository(ActivitySegmentRepository* segments) { m_segments = segments; }
    void setTimeSource(std::shared_ptr<const TimeSource> timeSource);
    void setNaming(std::shared_ptr<const InstalledApplicationNaming> naming);
    const CalendarContext& calendarContext() const { return m_calendarContext; }

    // -- The list --------------------------------------------------------------------------
    // Smaller priority first, equal priorities by identifier text.
    static bool rulePrecedes(const AttributionRule& a, const AttributionRule& b);
    static QList<AttributionRule> sortedRules(QList<AttributionRule> rules);
    // The draft's row first, then the stored rules in list order, filtered by the search text
    // (the draft's row is never filtered out).
    QList<RuleRowValue> rows() const;
    // The client, project and billable flag the rule's sentence states.
    AttributionAssignment assignment(const AttributionRule& rule) const;
    // What the application picker offers while the condition holds `current`: `current` first
    // when it was never observed, then every observed application.
    QList<ApplicationChoice> applicationChoices(const std::optional<QString>& current) const;
    QList<ApplicationChoice> observedApplicationChoices() const;
    // "When <match> → <target>" for a match (or none) and a target.
    QString ruleSentence(const std::optional<RuleMatch>& match, const QUuid& clientID,
                         const QUuid& projectID, const std::optional<bool>& billableOverride) const;

    // -- Drafts ----------------------------------------------------------------------------
    std::optional<Target> draftTarget(const std::optional<QUuid>& clientID,
                                      const std::optional<QUuid>& projectID) const;
    // One below the smallest stored priority (never below the smallest integer), −1 without
    // stored rules.
    int topDraftPriority() const;
    // The New Rule command: selects the existing draft, or makes a new one on the default
    // target. False when there is no draft and no target to make one with.
    bool beginNewRuleDraft();
    // Takes a proposal from the day review: with a draft already present, selects it and drops
    // the proposal; otherwise makes a draft from it when its client and project resolve.
    void takeProposal(const RuleProposal& proposal);
    void updateDraftConditions(const QList<RuleConditionRow>& rows);
    // Each given argument replaces its field; a given but empty override returns the draft to
    // the project's default.
    void updateDraftTarget(const std::optional<QUuid>& clientID,
                           const std::optional<QUuid>& projectID,
                           const std::optional<std::optional<bool>>& billableOverride);
    void setDraftEnabled(bool isEnabled);
    bool canCommitDraft() const;
    // Stores the draft as the first rule of the list. When the write fails the draft comes back
    // (selected again when it was selected) and the failure is shown.
    QCoro::Task<void> commitDraft();
    void cancelDraft();
    // Whether moving the selection to `requested` leaves the selected draft.
    bool needsDraftExitConfirmation(const std::optional<QUuid>& requested) const;

    // -- Conflicts -------------------------------------------------------------------------
    QList<AttributionRule> conflictingRules(const QUuid& ruleID) const;
    QString conflictSummary(const AttributionRule& rule) const;
    // Place in list order; the number of stored rules for an identifier of none.
    int listPosition(const QUuid& ruleID) const;

    // -- Loading and preview ---------------------------------------------------------------
    QCoro::Task<void> load();
    QCoro::Task<void> loadObservedApplications();
    // The recorded work of today and the seven days before it.
    QCoro::Task<QList<ActivitySegment>> fetchRecentSegments();
    void refreshApplicationNames();
    QHash<QString, QString> observedApplicationNames() const;
    void refreshPreview();
    QList<AttributionRule> previewRules() const;
    static QString reportLoadFailure(std::exception_ptr error);
    std::optional<Target> defaultRuleTarget() const;

    // -- Mutations -------------------------------------------------------------------------
    // Writes `rule` unless it has been deleted meanwhile.
    QCoro::Task<void> saveRule(AttributionRule rule);
    // Changes one stored rule as it stands when the write's turn comes, so edits and toggles
    // made in quick succession never undo each other; a rule deleted meanwhile stays deleted.
    QCoro::Task<void> editRule(QUuid ruleID, std::function<void(AttributionRule&)> change);
    QCoro::Task<void> setRuleEnabled(bool isEnabled, AttributionRule rule);
    // Rewrites the priorities to 0, 1, 2, … in the given order, in one save, then reloads.
    QCoro::Task<void> persistRuleOrder(QList<AttributionRule> rules);
    // Offsets among the rows as listed (the draft's row included).
    QCoro::Task<void> moveRules(QSet<int> sourceOffsets, int destinationOffset);
    // One place up or down, for the keyboard. Refused for the draft, past either end of the
    // list, and while a search filters the list (the neighbour passed over may be hidden).
    enum class MoveDirection { up, down };
    bool canMoveRule(const QUuid& ruleID, MoveDirection direction) const;
    // Applied to the list as it stands when the write's turn comes, so presses made in quick
    // succession each move the rule one further place.
    QCoro::Task<void> moveRule(QUuid ruleID, MoveDirection direction);
    QCoro::Task<void> deleteRule(QUuid ruleID);
    QCoro::Task<void> duplicateRule(AttributionRule rule);

signals:
    void rulesChanged();
    void clientsChanged();
    void projectsChanged();
    void exclusionRulesChanged();
    void recentSegmentsChanged();
    void previewChanged();
    void draftChanged();
    void problemMessageChanged();
    void selectedRuleIDChanged();
    void searchTextChanged();
    void namesChanged();
    void observedApplicationsChanged();

private:
    void setRules(QList<AttributionRule> rules);
    void setClients(QList<Client> clients);
    void setProjects(QList<Project> projects);
    void setExclusionRules(QList<ExclusionRule> rules);
    void setRecentSegments(QList<ActivitySegment> segments);
    void setDraft(std::optional<RuleDraft> draft);
    void setProblemMessage(std::optional<QString> message);
    void setNames(ApplicationNames names);
    void setObservedApplications(QList<ObservedApplication> applications);
    void makeDraft(RuleDraft draft);

    QCoro::Task<void> loadNow();
    QCoro::Task<void> loadObservedApplicationsNow();
    // Writes the order in one save and reloads; the failure text survives the reload.
    // The helpers below run inside a turn. They take references to their caller's named locals:
    // the caller awaits them, so those outlive every suspension.
    QCoro::Task<bool> writeOrderNow(const QList<QUuid>& order,
                                    const std::optional<AttributionRule>& added);
    QCoro::Task<void> editRuleNow(const QUuid& ruleID,
                                  const std::function<void(AttributionRule&)>& change);

    CalendarContext m_calendarContext;
    QList<AttributionRule> m_rules;
    QList<Client> m_clients;
    QList<Project> m_projects;
    QList<ExclusionRule> m_exclusionRules;
    QList<ActivitySegment> m_recentSegments;
    RulePrecedencePreview m_preview;
    std::optional<RuleDraft> m_draft;
    std::optional<QString> m_problemMessage;
    std::optional<QUuid> m_selectedRuleID;
    QString m_searchText;
    ApplicationNames m_names;
    QList<ObservedApplication> m_observedApplications;

    AttributionRuleRepository* m_store = nullptr;
    ClientDirectoryRepository* m_directory = nullptr;
    ActivitySegmentRepository* m_segments = nullptr;
    std::shared_ptr<const TimeSource> m_timeSource;
    std::shared_ptr<const InstalledApplicationNaming> m_naming;
    OneAtATime m_turns;
};

} // namespace marrowby
