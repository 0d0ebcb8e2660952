#pragma once

#include "app/ApplicationNames.h"
#include "app/InstalledApplicationNaming.h"
#include "domain/ActivitySegment.h"
#include "domain/AttributionRule.h"
#include "domain/BriefActivity.h"
#include "domain/Client.h"
#include "domain/DateInterval.h"
#include "domain/EditRefusal.h"
#include "domain/ExclusionRule.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "domain/ReviewSubject.h"
#include "domain/ReviewedDayApproval.h"
#include "domain/ReviewedDayStatus.h"
#include "domain/ReviewedLayerMutation.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/SegmentReview.h"
#include "domain/WorkBlock.h"
#include "domain/WorkReviewSummary.h"
#include "review/engine/AttributionEngine.h"
#include "review/engine/ReadyToBillEligibility.h"
#include "review/model/ManualWorkDraft.h"
#include "review/model/ReviewSourcePresentation.h"
#include "review/model/ReviewStoreAccess.h"
#include "review/model/ReviewTimelineItem.h"
#include "review/model/RuleSuggestion.h"
#include "store/ActivitySegmentRepository.h"
#include "store/StoreWriteCounts.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

namespace marrowby {

// The day review: one selected day, everything loaded from the store for it and everything
// derived from that (timeline rows, blocks, subjects, summary, eligibility, status), the
// selection, three notices and a pending rule suggestion. Every edit is computed from the
// loaded day, saved as exactly one reviewed-layer mutation and followed by a reload; nothing
// is changed optimistically.
//
// Edits run one at a time and only on the day that was last loaded successfully: while an edit
// runs, or while the selected day differs from the loaded one (its load failed or has not
// finished), `canEdit` is false and every edit returns at once without doing anything.
//
// Notices: refusals of assignment-type edits go to `correctionNotice`; refusals of structural
// edits, missing work and ready to bill to `editNotice`; store failures to `problemMessage`.
// Every property notifies only when its value changes (the pruning of the selection after a
// load always notifies). Lives on the UI thread; asynchronous members are QCoro tasks that
// never throw and write nothing once the model is gone.
class ReviewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(marrowby::LocalDay selectedDay READ selectedDay WRITE setSelectedDay NOTIFY
                   selectedDayChanged)
    Q_PROPERTY(QList<marrowby::ReviewTimelineItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QList<marrowby::WorkBlock> workBlocks READ workBlocks NOTIFY workBlocksChanged)
    Q_PROPERTY(QHash<QUuid, double> briefActivityByHostRow READ briefActivityByHostRow NOTIFY
                   briefActivityByHostRowChanged)
    Q_PROPERTY(QList<marrowby::ReviewedWorkItem> reviewedItems READ reviewedItems NOTIFY
                   reviewedItemsChanged)
    Q_PROPERTY(QList<marrowby::ReviewSubject> subjects READ subjects NOTIFY subjectsChanged)
    Q_PROPERTY(marrowby::WorkReviewSummary summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(QList<marrowby::Client> clients READ clients NOTIFY clientsChanged)
    Q_PROPERTY(QList<marrowby::Project> projects READ projects NOTIFY projectsChanged)
    Q_PROPERTY(QList<marrowby::AttributionRule> rules READ rules NOTIFY rulesChanged)
    Q_PROPERTY(QHash<QUuid, marrowby::SegmentReview> reviews READ reviews NOTIFY reviewsChanged)
    Q_PROPERTY(marrowby::ReviewedDayStatus dayStatus READ dayStatus NOTIFY dayStatusChanged)
    Q_PROPERTY(
        std::optional<marrowby::ReviewedDayApproval> approval READ approval NOTIFY approvalChanged)
    Q_PROPERTY(
        marrowby::ReadyToBillEligibility eligibility READ eligibility NOTIFY eligibilityChanged)
    Q_PROPERTY(std::optional<QString> problemMessage READ problemMessage WRITE setProblemMessage
                   NOTIFY problemMessageChanged)
    Q_PROPERTY(std::optional<QString> correctionNotice READ correctionNotice WRITE
                   setCorrectionNotice NOTIFY correctionNoticeChanged)
    Q_PROPERTY(std::optional<QString> editNotice READ editNotice WRITE setEditNotice NOTIFY
                   editNoticeChanged)
    Q_PROPERTY(QSet<QUuid> selectedSubjectIDs READ selectedSubjectIDs WRITE setSelectedSubjectIDs
                   NOTIFY selectedSubjectIDsChanged)
    Q_PROPERTY(std::optional<marrowby::RuleSuggestion> ruleSuggestion READ ruleSuggestion WRITE
                   setRuleSuggestion NOTIFY ruleSuggestionChanged)
    Q_PROPERTY(marrowby::ApplicationNames names READ names NOTIFY namesChanged)
    Q_PROPERTY(QList<marrowby::ObservedApplication> observedApplications READ observedApplications
                   NOTIFY observedApplicationsChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY canEditChanged)

public:
    // `clock` gives the current instant (today, approval times); `naming` the names of
    // installed applications. Both default to the system's.
    explicit ReviewModel(CalendarContext calendarContext,
                         std::shared_ptr<const TimeSource> clock = nullptr,
                         std::shared_ptr<const InstalledApplicationNaming> naming = nullptr,
                         QObject* parent = nullptr);
    ~ReviewModel() override;

    // --- State -----------------------------------------------------------------------------

    const CalendarContext& calendarContext() const { return m_calendarContext; }
    const LocalDay& selectedDay() const { return m_selectedDay; }
    // Assigned directly by the "Today" command; `selectDay` also clears the day-bound state.
    void setSelectedDay(const LocalDay& day);
    const QList<ReviewTimelineItem>& items() const { return m_items; }
    const QList<WorkBlock>& workBlocks() const { return m_workBlocks; }
    // Seconds of brief activity folded into an idle or gap row, by that row's segment id.
    const QHash<QUuid, double>& briefActivityByHostRow() const { return m_briefActivityByHostRow; }
    const QList<ReviewedWorkItem>& reviewedItems() const { return m_reviewedItems; }
    // Derived blocks and reviewed items in timeline order.
    const QList<ReviewSubject>& subjects() const { return m_subjects; }
    const WorkReviewSummary& summary() const { return m_summary; }
    // All clients and projects, archived ones included, in the store's order.
    const QList<Client>& clients() const { return m_clients; }
    const QList<Project>& projects() const { return m_projects; }
    // All attribution rules as stored, disabled ones included.
    const QList<AttributionRule>& rules() const { return m_rules; }
    const QHash<QUuid, SegmentReview>& reviews() const { return m_reviews; }
    ReviewedDayStatus dayStatus() const { return m_dayStatus; }
    const std::optional<ReviewedDayApproval>& approval() const { return m_approval; }
    const ReadyToBillEligibility& eligibility() const { return m_eligibility; }
    const std::optional<QString>& problemMessage() const { return m_problemMessage; }
    void setProblemMessage(const std::optional<QString>& text);
    const std::optional<QString>& correctionNotice() const { return m_correctionNotice; }
    void setCorrectionNotice(const std::optional<QString>& text);
    const std::optional<QString>& editNotice() const { return m_editNotice; }
    void setEditNotice(const std::optional<QString>& text);
    const QSet<QUuid>& selectedSubjectIDs() const { return m_selectedSubjectIDs; }
    // Selecting other work than the rule suggestion was made for drops the suggestion: it would
    // otherwise offer a rule for work the user no longer looks at.
    void setSelectedSubjectIDs(const QSet<QUuid>& ids);
    const std::optional<RuleSuggestion>& ruleSuggestion() const { return m_ruleSuggestion; }
    // A suggestion is made for the work selected when it is set.
    void setRuleSuggestion(const std::optional<RuleSuggestion>& suggestion);
    const ApplicationNames& names() const { return m_names; }
    const QList<ObservedApplication>& observedApplications() const {
        return m_observedApplications;
    }
    // The day's segments after interruption stitching, by start (not observed).
    const QList<ActivitySegment>& segments() const { return m_segments; }
    const QList<ExclusionRule>& exclusionRules() const { return m_exclusionRules; }

    // The day whose data is loaded: absent before the first load finished. Differs from
    // `selectedDay` while a load for a newly selected day failed or has not finished.
    const std::optional<LocalDay>& loadedDay() const { return m_loadedDay; }
    // True while an edit is being saved and reloaded.
    bool isEditing() const { return m_editing; }
    // Whether an edit may start now: none is running and the loaded day is the selected one.
    bool canEdit() const;

    // --- Loading and days --------------------------------------------------------------------

    // Keeps the stores for later loads and edits (null parts leave the model unconnected),
    // refreshes the observed applications and reloads the selected day.
    QCoro::Task<void>
    refreshObservedApplications(std::shared_ptr<ActivitySegmentRepository> segmentsRepository,
                                ReviewStoreAccess store);
    // Loads the selected day (segments, clients, projects, rules, exclusion rules, segment
    // reviews, reviewed items, approval, one call after the other) and rebuilds. A result for a
    // day that is no longer selected is dropped; a failure sets `problemMessage` and leaves the
    // previous day's data in place. Without stores an empty day is shown at once.
    QCoro::Task<void> reload();
    // The screen's periodic refresh. While the selected day is loaded from the store and no
    // problem is shown: nothing when nothing has been written to the store since the last load
    // began; when only activity segments have been written since the last full load began,
    // the day's segments alone are read again and the day rebuilt with everything else held
    // (the same result `reload` would give, for one store call instead of eight). Otherwise
    // `reload`. A segment read for a day no longer selected, or overtaken by a full load, is
    // dropped; a failure sets `problemMessage`, so the next refresh loads in full.
    QCoro::Task<void> refresh();
    // Makes `day` the selected day and clears the selection, the suggestion and both notices;
    // nothing when it is the selected day already. Does not load.
    void selectDay(const LocalDay& day);
    // Moves the selected day by whole calendar days, clearing the selection and the suggestion.
    // Does not load.
    void moveDay(int days);
    // The text of a failed store call: the error's own description, else "The local activity
    // store could not be read.".
    static QString storeFailureText(std::exception_ptr error);

    // --- Derived answers (computed afresh on every call) -------------------------------------

    // The enabled rules in precedence order over the loaded clients and projects.
    AttributionEngine attributionEngine() const;
    // The subjects whose identifier is selected, in timeline order.
    QList<ReviewSubject> selectedSubjects() const;
    // Whether `assignment` may be given to `subject`: one the subject already has always may;
    // any other needs a client and project that can receive new work.
    bool canApplyAssignment(const AttributionAssignment& assignment,
                            const ReviewSubject& subject) const;
    // A rule that would attribute activity like `blocks` to `assignment` from now on: only for
    // blocks of one known application; domain and title only when all blocks agree on them.
    std::optional<RuleSuggestion> suggestRule(const QList<WorkBlock>& blocks,
                                              const AttributionAssignment& assignment) const;
    // The one assignment every block carries (the user's, else the rules'); absent otherwise.
    static std::optional<AttributionAssignment> commonAssignment(const QList<WorkBlock>& blocks);

    // --- Selection and what it allows -------------------------------------------------------

    // True when some selected block is not set aside, or some selected observed item is
    // included; manual work never counts.
    bool canIgnoreSelection() const;
    // The name of the first client (project) with the identifier, archived ones included.
    std::optional<QString> clientName(const std::optional<QUuid>& clientID) const;
    std::optional<QString> projectName(const std::optional<QUuid>& projectID) const;
    // The installed application's name, else the one recorded with the activity.
    QString applicationDisplayName(const ApplicationIdentity& application) const;
    // The client (project) name of a row's assignment: an item's own, a block's effective one;
    // absent for evidence and brief activity rows and blocks without an assignment.
    std::optional<QString> clientNameOfSubject(const ReviewTimelineItem& row) const;
    std::optional<QString> projectNameOfSubject(const ReviewTimelineItem& row) const;
    // Seconds of brief activity folded into the row, if any.
    std::optional<double> briefActivitySeconds(const QUuid& rowID) const;
    // False when the item has slices and the segments behind all of them are gone (as after
    // the retention cleanup): its activity details were removed.
    bool hasEvidence(const ReviewedWorkItem& item) const;
    // The recorded segment behind a slice, with the slice's own length; a removed segment gives
    // no application, no context, no domain and evidence "none".
    ReviewSourcePresentation::Evidence segmentEvidence(const ReviewedSourceSlice& slice) const;
    ReviewSourcePresentation sourceEvidence(const ReviewedWorkItem& item) const;
    // A reviewed row's source; absent for other rows (blocks take theirs from
    // blockSourcePresentation).
    std::optional<ReviewSourcePresentation> sourcePresentation(const ReviewTimelineItem& row) const;
    // Whether one of the row's searchable captions contains `query`, ignoring case and
    // diacritics. The screen passes only trimmed, non-empty queries.
    bool matchesSearch(const ReviewTimelineItem& row, const QString& query,
                       const QLocale& locale) const;
    bool isSelectedDayToday() const;
    // The refusal a merge of these subjects would meet; absent when they can be merged.
    std::optional<ReviewedEditProblem> mergeProblem(const QSet<QUuid>& subjectIDs) const;
    // The sentence with which `split` would refuse to cut `subject` at `instant` (a time not
    // inside it, another day, work without a client and project); absent when it can be cut.
    std::optional<QString> splitRefusal(const ReviewSubject& subject, Instant instant) const;
    // Selects the next (direction >= 0) or previous unresolved block after (before) the last
    // selected subject, wrapping around; leaves the selection alone when none is unresolved.
    void selectNextUnresolved(int direction);

    // --- Rule suggestions and proposals ------------------------------------------------------

    // The rule the selected blocks suggest; none when the selection holds reviewed items or
    // the blocks disagree on their assignment.
    std::optional<RuleSuggestion> selectionRuleProposal() const;
    bool canCreateRuleFromSelection() const { return selectionRuleProposal().has_value(); }
    // "Matched rule: When … → …": the rule that assigned the block (its first supporting rule),
    // while that rule is loaded and its client and project can still receive work.
    std::optional<QString> assignmentExplanation(const WorkBlock& block) const;
    // The rule "Create Rule" saves for a suggestion: new, enabled, ranked after every loaded
    // rule (one above the highest priority, which stays at the largest priority there is).
    AttributionRule ruleFromSuggestion(const RuleSuggestion& suggestion) const;

    // --- Missing work ------------------------------------------------------------------------

    // Time already taken on the day: included reviewed items (but `excluding`), then blocks not
    // set aside.
    QList<DateInterval>
    occupiedIntervals(const std::optional<QUuid>& excluding = std::nullopt) const;
    // The first free half hour starting on a full hour from 08:00 to 20:00, else the day's
    // first half hour; billable, no client, project or description.
    ManualWorkDraft missingWorkDraft() const;
    // The first refusal of manual work: a target that cannot receive work, an overlap with
    // taken time, then an interval that is not positive or not inside `itemDay`.
    std::optional<QString> validateManualWork(Instant start, Instant end, const QUuid& clientID,
                                              const QUuid& projectID, const LocalDay& itemDay,
                                              const std::optional<QUuid>& excluding) const;

    // --- Edits (each one reviewed-layer mutation, then a reload) ------------------------------

    // Sets the billable flag of the selected work, keeping each subject's client and project.
    QCoro::Task<void> setBillable(bool billable);
    // Gives the selected work one client, project and billable flag and suggests a rule.
    QCoro::Task<void> assign(QUuid clientID, QUuid projectID, bool billable);
    // Gives the selected work a cleaned description (absent clears it); a derived block becomes
    // a reviewed item, which is selected afterwards. `subjectIDs`, when given, names the work
    // instead of the selection (a description field committing to its own subject) and the
    // selection then stays as it is, a selected block followed to its new item; work that is
    // no longer on the day is left alone.
    QCoro::Task<void> setDescription(std::optional<QString> text,
                                     std::optional<QSet<QUuid>> subjectIDs = std::nullopt);
    // Marks the selected work as not work; manual work and work already marked are left alone.
    QCoro::Task<void> toggleIgnored();
    // Merges the selected subjects into one reviewed item, selected afterwards.
    QCoro::Task<void> mergeWithNext();
    // Cuts the one selected subject at `instant` into two reviewed items, both selected after.
    QCoro::Task<void> split(Instant instant);
    // Stores the day's approval with the revision the day has once its remaining derived work
    // is reviewed (which the same save does, consuming the reviews of every covered segment);
    // the new items are selected afterwards.
    QCoro::Task<void> markReadyToBill();
    // Saves a rule accepted from a suggestion, clears the suggestion and reloads. True once the
    // rule is stored; a failure (or no store, or an edit running) keeps the suggestion.
    QCoro::Task<bool> saveRule(AttributionRule rule);
    // Adds manual work on the selected day, selected afterwards; refusals go to `editNotice`.
    QCoro::Task<void> addManualWork(Instant start, Instant end, QUuid clientID, QUuid projectID,
                                    bool billable, std::optional<QString> description);
    // Replaces a manual item (same identifier and day) with new values; nothing for an unknown
    // or observed item.
    QCoro::Task<void> updateManualWork(QUuid itemID, Instant start, Instant end, QUuid clientID,
                                       QUuid projectID, bool billable,
                                       std::optional<QString> description);

signals:
    void selectedDayChanged();
    void itemsChanged();
    void workBlocksChanged();
    void briefActivityByHostRowChanged();
    void reviewedItemsChanged();
    void subjectsChanged();
    void summaryChanged();
    void clientsChanged();
    void projectsChanged();
    void rulesChanged();
    void reviewsChanged();
    void dayStatusChanged();
    void approvalChanged();
    void eligibilityChanged();
    void problemMessageChanged();
    void correctionNoticeChanged();
    void editNoticeChanged();
    void selectedSubjectIDsChanged();
    void ruleSuggestionChanged();
    void namesChanged();
    void observedApplicationsChanged();
    void canEditChanged();

private:
    struct LoadedDay;

    // Marks the one edit in flight for as long as the edit's coroutine runs.
    class EditScope {
    public:
        explicit EditScope(ReviewModel* model) : m_model(model) { model->setEditing(true); }
        ~EditScope() {
            if (m_model)
                m_model->setEditing(false);
        }
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;

    private:
        QPointer<ReviewModel> m_model;
    };
    // Completes `mutation` with the segment reviews it makes obsolete, saves it, reselects and
    // reloads. Writes only `problemMessage` (on failure) and the selection (on success).
    QCoro::Task<void> applyMutation(ReviewedLayerMutation mutation,
                                    std::optional<QSet<QUuid>> reselection);
    QList<QUuid> prepareMutation(const ReviewedLayerMutation& mutation) const;
    // Stores manual work as one new or replacing item, selected afterwards.
    QCoro::Task<void> saveManualItem(QUuid id, LocalDay day, Instant start, Instant end,
                                     AttributionAssignment assignment,
                                     std::optional<QString> description);
    // The segment-only part of `refresh`; `writesBefore` was read before it decided.
    QCoro::Task<void> reloadSegments(StoreWriteCounts writesBefore);
    void storeLoadedDay(LoadedDay day);
    void refreshApplicationNames();
    void rebuild();
    QList<ReviewTimelineItem> buildTimelineItems(const QList<BriefActivity>& briefActivities,
                                                 QList<ReviewTimelineItem> rows);
    void pruneSelection();
    void setEditing(bool editing);
    void setLoadedDay(const std::optional<LocalDay>& day);

    // Assigns `value` and emits `changed` only when it differs from the stored value.
    template <typename T, typename Signal> void update(T& field, const T& value, Signal changed);

    CalendarContext m_calendarContext;
    std::shared_ptr<const TimeSource> m_clock;
    std::shared_ptr<const InstalledApplicationNaming> m_naming;

    LocalDay m_selectedDay;
    QList<ReviewTimelineItem> m_items;
    QList<WorkBlock> m_workBlocks;
    QHash<QUuid, double> m_briefActivityByHostRow;
    QList<ReviewedWorkItem> m_reviewedItems;
    QList<ReviewSubject> m_subjects;
    WorkReviewSummary m_summary;
    QList<Client> m_clients;
    QList<Project> m_projects;
    QList<AttributionRule> m_rules;
    QHash<QUuid, SegmentReview> m_reviews;
    ReviewedDayStatus m_dayStatus = ReviewedDayStatus::notReady;
    std::optional<ReviewedDayApproval> m_approval;
    ReadyToBillEligibility m_eligibility;
    std::optional<QString> m_problemMessage;
    // The store's write counts when the loads of the loaded day began: `all` when the last load
    // (full or of segments) began, `beyondSegments` when the last full load began. Absent when
    // that day's data did not come from the current stores (or a load failed).
    std::optional<StoreWriteCounts> m_loadedThroughWrites;
    // Counts the full loads that ended (stored or failed), so a segment read they overtook
    // leaves what they stored alone.
    std::uint64_t m_fullLoadOutcomes = 0;
    std::optional<QString> m_correctionNotice;
    std::optional<QString> m_editNotice;
    QSet<QUuid> m_selectedSubjectIDs;
    std::optional<RuleSuggestion> m_ruleSuggestion;
    // The selection the suggestion was made for (or that an edit moved it to).
    QSet<QUuid> m_ruleSuggestionSelection;
    ApplicationNames m_names;
    QList<ObservedApplication> m_observedApplications;

    std::shared_ptr<ActivitySegmentRepository> m_segmentsRepository;
    ReviewStoreAccess m_store;
    // The loaded day's segments as the store gave them, before stitching: a refresh after
    // segment saves alone reads only the time they wrote and merges it in here.
    QList<ActivitySegment> m_fetchedSegments;
    QList<ActivitySegment> m_segments;
    QList<ExclusionRule> m_exclusionRules;

    std::optional<LocalDay> m_loadedDay;
    bool m_editing = false;
};

} // namespace marrowby
