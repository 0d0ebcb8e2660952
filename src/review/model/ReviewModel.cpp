#include "review/model/ReviewModel.h"

#include "store/StoreTransaction.h"

#include "app/AssignIfChanged.h"
#include "app/FreedMemory.h"
#include "app/WorkspaceApplicationNaming.h"
#include "domain/EditRefusal.h"
#include "domain/FailureText.h"
#include "review/engine/ExclusionEngine.h"
#include "review/engine/InterruptionStitching.h"
#include "review/engine/WorkBlockBuilder.h"
#include "review/model/ReviewDayPresentation.h"
#include "store/StoreError.h"
#include "store/StoreTransaction.h"

#include <QPointer>
#include <algorithm>

namespace marrowby {

namespace {

const QString& genericStoreFailure() {
    static const QString text = QStringLiteral("The local activity store could not be read.");
    return text;
}

LocalDay todayIn(const CalendarContext& calendar, const TimeSource& clock) {
    return calendar.day(clock.now());
}

// The day's segments as the review shows them: interruptions stitched into their neighbours.
QList<ActivitySegment> stitchedDay(QList<ActivitySegment> fetched) {
    return stitchInterruptions(std::move(fetched), ownBundleIdentifier()).stitched;
}

// The store's rule for the segments of an interval: they overlap it.
bool overlaps(const ActivitySegment& segment, const DateInterval& interval) {
    return segment.start < interval.end && segment.end > interval.start;
}

// The day's segments as stored once only segments were written, all within `written`, since
// `held` was read: those held outside it are still as stored, and the store's segments of
// `written` (`read`) stand for every one inside it, new, replaced or unchanged.
QList<ActivitySegment> mergedDay(const QList<ActivitySegment>& held,
                                 const QList<ActivitySegment>& read, const DateInterval& written,
                                 const DateInterval& day) {
    QList<ActivitySegment> merged;
    merged.reserve(held.size() + read.size());
    for (const ActivitySegment& segment : held) {
        if (!overlaps(segment, written))
            merged << segment;
    }
    for (const ActivitySegment& segment : read) {
        if (overlaps(segment, day))
            merged << segment;
    }
    // In the order of the day's own read.
    std::stable_sort(
        merged.begin(), merged.end(),
        [](const ActivitySegment& a, const ActivitySegment& b) { return a.start < b.start; });
    return merged;
}

bool isIdleOrGap(const ActivitySegment& segment) {
    return segment.kind == ActivityKind::idle || segment.kind == ActivityKind::gap;
}

} // namespace

// Everything one load fetched, held until the stale check has passed.
struct ReviewModel::LoadedDay {
    LocalDay day;
    // As read, and as shown (interruptions stitched).
    QList<ActivitySegment> fetched;
    QList<ActivitySegment> segments;
    QList<Client> clients;
    QList<Project> projects;
    QList<AttributionRule> rules;
    QList<ExclusionRule> exclusionRules;
    QHash<QUuid, SegmentReview> reviews;
    QList<ReviewedWorkItem> reviewedItems;
    std::optional<ReviewedDayApproval> approval;
};

ReviewModel::ReviewModel(CalendarContext calendarContext, std::shared_ptr<const TimeSource> clock,
                         std::shared_ptr<const InstalledApplicationNaming> naming, QObject* parent)
    : QObject(parent), m_calendarContext(std::move(calendarContext)),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemTimeSource>()),
      m_naming(naming ? std::move(naming) : std::make_shared<WorkspaceApplicationNaming>()),
      m_selectedDay(todayIn(m_calendarContext, *m_clock)),
      m_summary(m_selectedDay, {}, {}, {}, {}, m_calendarContext),
      m_eligibility(ReadyToBillEligibility::eligible()) {}

ReviewModel::~ReviewModel() = default;

bool ReviewModel::canEdit() const {
    return !m_editing && m_loadedDay && *m_loadedDay == m_selectedDay;
}

void ReviewModel::setSelectedDay(const LocalDay& day) {
    const bool could = canEdit();
    assignIfChanged(this, m_selectedDay, day, &ReviewModel::selectedDayChanged);
    if (could != canEdit())
        emit canEditChanged();
}

void ReviewModel::setLoadedDay(const std::optional<LocalDay>& day) {
    const bool could = canEdit();
    m_loadedDay = day;
    if (could != canEdit())
        emit canEditChanged();
}

void ReviewModel::setEditing(bool editing) {
    const bool could = canEdit();
    m_editing = editing;
    if (could != canEdit())
        emit canEditChanged();
}

void ReviewModel::setProblemMessage(const std::optional<QString>& text) {
    assignIfChanged(this, m_problemMessage, text, &ReviewModel::problemMessageChanged);
}

void ReviewModel::setCorrectionNotice(const std::optional<QString>& text) {
    assignIfChanged(this, m_correctionNotice, text, &ReviewModel::correctionNoticeChanged);
}

void ReviewModel::setEditNotice(const std::optional<QString>& text) {
    assignIfChanged(this, m_editNotice, text, &ReviewModel::editNoticeChanged);
}

void ReviewModel::setSelectedSubjectIDs(const QSet<QUuid>& ids) {
    if (ids == m_selectedSubjectIDs)
        return;
    if (m_ruleSuggestion && ids != m_ruleSuggestionSelection)
        setRuleSuggestion(std::nullopt);
    assignIfChanged(this, m_selectedSubjectIDs, ids, &ReviewModel::selectedSubjectIDsChanged);
}

void ReviewModel::setRuleSuggestion(const std::optional<RuleSuggestion>& suggestion) {
    if (suggestion)
        m_ruleSuggestionSelection = m_selectedSubjectIDs;
    assignIfChanged(this, m_ruleSuggestion, suggestion, &ReviewModel::ruleSuggestionChanged);
}

QString ReviewModel::storeFailureText(std::exception_ptr error) {
    return failureText(error, genericStoreFailure());
}

// --- Loading --------------------------------------------------------------------------------

QCoro::Task<void> ReviewModel::refreshObservedApplications(
    std::shared_ptr<ActivitySegmentRepository> segmentsRepository, ReviewStoreAccess store) {
    QPointer<ReviewModel> self(this);
    m_segmentsRepository = segmentsRepository;
    m_store = store;
    // What is held may have come from the stores replaced here: the next refresh loads in full.
    m_loadedThroughWrites.reset();
    QList<ObservedApplication> observed;
    if (segmentsRepository) {
        try {
            observed = co_await segmentsRepository->observedApplications();
        } catch (...) {
            observed.clear(); // the names fall back to the identifiers; not worth a message
        }
        if (!self)
            co_return;
    }
    assignIfChanged(this, m_observedApplications, observed,
                    &ReviewModel::observedApplicationsChanged);
    co_await reload();
}

QCoro::Task<void> ReviewModel::reload() {
    QPointer<ReviewModel> self(this);
    const LocalDay requested = m_selectedDay;
    const Instant dayEnd = m_calendarContext.endOfDay(m_calendarContext.day(requested.start));

    LoadedDay loaded;
    loaded.day = requested;
    // Noted before the first read: a write committed while this load reads counts as newer.
    const StoreWriteCounts writesBefore = committedStoreWriteCounts();
    // Copies, so the stores stay alive and unchanged for this load even if replaced meanwhile.
    const std::shared_ptr<ActivitySegmentRepository> segmentsRepository = m_segmentsRepository;
    const ReviewStoreAccess store = m_store;
    if (!segmentsRepository || !store.isConnected()) {
        m_loadedThroughWrites.reset();
        ++m_fullLoadOutcomes;
        storeLoadedDay(std::move(loaded));
        co_return;
    }
    try {
        QList<ActivitySegment> fetched =
            co_await segmentsRepository->segments(DateInterval{requested.start, dayEnd});
        if (!self)
            co_return;
        loaded.fetched = fetched;
        loaded.segments = stitchedDay(std::move(fetched));
        loaded.clients = co_await store.clients->fetchClients();
        if (!self)
            co_return;
        loaded.projects = co_await store.clients->fetchProjects();
        if (!self)
            co_return;
        loaded.rules = co_await store.rules->fetchAttributionRules();
        if (!self)
            co_return;
        loaded.exclusionRules = co_await store.rules->fetchExclusionRules();
        if (!self)
            co_return;
        loaded.reviews = co_await store.segmentReviews->fetchSegmentReviews();
        if (!self)
            co_return;
        loaded.reviewedItems =
            co_await store.reviewedRecords->reviewedItems(DateInterval{requested.start, dayEnd});
        if (!self)
            co_return;
        loaded.approval = co_await store.reviewedRecords->approval(requested);
        if (!self)
            co_return;
    } catch (...) {
        if (self) {
            m_loadedThroughWrites.reset();
            ++m_fullLoadOutcomes;
            setProblemMessage(storeFailureText(std::current_exception()));
        }
        co_return;
    }
    // A result for a day that is no longer selected is dropped without trace.
    if (m_selectedDay != requested)
        co_return;
    m_loadedThroughWrites = writesBefore;
    ++m_fullLoadOutcomes;
    const bool anotherDay = m_loadedDay != requested;
    storeLoadedDay(std::move(loaded));
    // The day before is let go of; a refresh of the same day frees too little to be worth it.
    if (anotherDay)
        releaseFreedMemory();
}

QCoro::Task<void> ReviewModel::refresh() {
    // Read before anything else, so that no write can slip between this reading and the loads.
    const StoreWriteCounts writes = committedStoreWriteCounts();
    if (m_loadedThroughWrites && m_loadedDay == m_selectedDay && !m_problemMessage) {
        // Nothing written since the loaded day was read: a reload would read the same and
        // change nothing, so the screen's 20 s refresh costs nothing while capture is quiet.
        if (m_loadedThroughWrites->all == writes.all)
            co_return;
        // Only segments written (capture saves one at every switch): everything else held is
        // what a full reload would read again.
        if (m_loadedThroughWrites->beyondSegments == writes.beyondSegments) {
            co_await reloadSegments(writes);
            co_return;
        }
    }
    co_await reload();
}

QCoro::Task<void> ReviewModel::reloadSegments(StoreWriteCounts writesBefore) {
    QPointer<ReviewModel> self(this);
    const LocalDay requested = m_selectedDay;
    const Instant dayEnd = m_calendarContext.endOfDay(m_calendarContext.day(requested.start));
    const DateInterval day{requested.start, dayEnd};
    const std::shared_ptr<ActivitySegmentRepository> segmentsRepository = m_segmentsRepository;
    const std::uint64_t fullLoadsBefore = m_fullLoadOutcomes;
    if (!segmentsRepository) {
        co_await reload();
        co_return;
    }
    // Capture saves a segment at every switch, and each save tells the time it wrote: only
    // that time is read again, not the whole day, as long as every write since the held
    // segments were read told it (none reached any day, see `StoreWriteCounts::anyDay`).
    std::optional<DateInterval> written;
    if (m_loadedThroughWrites && m_loadedThroughWrites->anyDay == writesBefore.anyDay) {
        for (const DateInterval& span : spannedWritesSince(m_loadedThroughWrites->all))
            written = written ? spanning(*written, span) : span;
        if (written && !(written->duration() > 0))
            written.reset();
    }
    const std::uint64_t heldThrough = m_loadedThroughWrites ? m_loadedThroughWrites->all : 0;
    QList<ActivitySegment> fetched;
    try {
        fetched = co_await segmentsRepository->segments(written.value_or(day));
    } catch (...) {
        if (self) {
            m_loadedThroughWrites.reset();
            setProblemMessage(storeFailureText(std::current_exception()));
        }
        co_return;
    }
    // Dropped for a day no longer selected, and when a full load ended meanwhile: what is held
    // then is newer than the start of this read (a failed one asks for a full load anyway).
    // A read of what was written since is dropped too when another read stored the day since.
    if (!self || m_selectedDay != requested || m_fullLoadOutcomes != fullLoadsBefore ||
        !m_loadedThroughWrites || (written && m_loadedThroughWrites->all != heldThrough))
        co_return;
    LoadedDay loaded;
    loaded.day = requested;
    loaded.fetched = written ? mergedDay(m_fetchedSegments, fetched, *written, day) : fetched;
    loaded.segments = stitchedDay(loaded.fetched);
    loaded.clients = m_clients;
    loaded.projects = m_projects;
    loaded.rules = m_rules;
    loaded.exclusionRules = m_exclusionRules;
    loaded.reviews = m_reviews;
    loaded.reviewedItems = m_reviewedItems;
    loaded.approval = m_approval;
    m_loadedThroughWrites->all = writesBefore.all;
    storeLoadedDay(std::move(loaded));
}

void ReviewModel::storeLoadedDay(LoadedDay day) {
    m_fetchedSegments = std::move(day.fetched);
    m_segments = std::move(day.segments);
    assignIfChanged(this, m_clients, day.clients, &ReviewModel::clientsChanged);
    assignIfChanged(this, m_projects, day.projects, &ReviewModel::projectsChanged);
    assignIfChanged(this, m_rules, day.rules, &ReviewModel::rulesChanged);
    assignIfChanged(this, m_reviewedItems, day.reviewedItems, &ReviewModel::reviewedItemsChanged);
    assignIfChanged(this, m_approval, day.approval, &ReviewModel::approvalChanged);
    m_exclusionRules = std::move(day.exclusionRules);
    assignIfChanged(this, m_reviews, day.reviews, &ReviewModel::reviewsChanged);
    setProblemMessage(std::nullopt);
    setCorrectionNotice(std::nullopt);
    setLoadedDay(day.day);
    refreshApplicationNames();
    rebuild();
    pruneSelection();
}

void ReviewModel::selectDay(const LocalDay& day) {
    if (day == m_selectedDay)
        return;
    setSelectedDay(day);
    setSelectedSubjectIDs({});
    setRuleSuggestion(std::nullopt);
    setCorrectionNotice(std::nullopt);
    setEditNotice(std::nullopt);
}

void ReviewModel::moveDay(int days) {
    const Instant moved = m_calendarContext.addingDays(m_selectedDay, days).start;
    setSelectedDay(LocalDay{moved, m_calendarContext.timeZone().id()});
    setSelectedSubjectIDs({});
    setRuleSuggestion(std::nullopt);
}

// --- Rebuild --------------------------------------------------------------------------------

void ReviewModel::refreshApplicationNames() {
    QList<QString> identifiers;
    for (const AttributionRule& rule : m_rules) {
        if (rule.match.applicationBundleIdentifier())
            identifiers << *rule.match.applicationBundleIdentifier();
    }
    QHash<QString, QString> known;
    for (const ObservedApplication& application : m_observedApplications) {
        identifiers << application.bundleIdentifier;
        if (!known.contains(application.bundleIdentifier))
            known.insert(application.bundleIdentifier, application.displayName);
    }
    for (const ActivitySegment& segment : m_segments) {
        if (segment.application)
            identifiers << segment.application->bundleIdentifier;
    }
    assignIfChanged(this, m_names, resolveApplicationNames(identifiers, known, *m_naming),
                    &ReviewModel::namesChanged);
}

AttributionEngine ReviewModel::attributionEngine() const {
    return AttributionEngine(AttributionEngine::precedenceOrder(m_rules),
                             AssignmentDirectory(m_clients, m_projects));
}

void ReviewModel::rebuild() {
    const WorkBlockBuilder builder(
        m_calendarContext, attributionEngine(),
        ExclusionEngine(ExclusionEngine::precedenceOrder(m_exclusionRules)));
    const WorkBlockBuilder::Result built = builder.build(m_segments, m_reviews, m_reviewedItems);
    assignIfChanged(this, m_workBlocks, built.blocks, &ReviewModel::workBlocksChanged);

    QList<ReviewTimelineItem> rows;
    rows.reserve(m_reviewedItems.size() + built.blocks.size());
    for (const ReviewedWorkItem& item : m_reviewedItems)
        rows << ReviewTimelineItem::reviewed(item);
    for (const WorkBlock& block : built.blocks)
        rows << ReviewTimelineItem::block(block);
    for (const ActivitySegment& segment : m_segments) {
        if (isIdleOrGap(segment) || built.excludedSegmentIDs.contains(segment.id))
            rows << ReviewTimelineItem::evidence(segment);
    }
    std::sort(rows.begin(), rows.end(), ReviewTimelineItem::timelineOrder);
    assignIfChanged(this, m_items, buildTimelineItems(built.briefActivities, std::move(rows)),
                    &ReviewModel::itemsChanged);

    QList<ReviewSubject> subjects;
    for (const ReviewTimelineItem& row : m_items) {
        if (const ReviewedWorkItem* item = row.reviewedItem())
            subjects << ReviewSubject::reviewed(*item);
        else if (const WorkBlock* block = row.workBlock())
            subjects << ReviewSubject::derived(*block);
    }
    assignIfChanged(this, m_subjects, subjects, &ReviewModel::subjectsChanged);

    const LocalDay day = m_loadedDay.value_or(m_selectedDay);
    assignIfChanged(this, m_summary,
                    WorkReviewSummary(day, m_segments, built.blocks, m_reviewedItems,
                                      built.briefActivities, m_calendarContext),
                    &ReviewModel::summaryChanged);
    assignIfChanged(this, m_eligibility,
                    ReadyToBillEligibility::evaluate(built.blocks, m_reviewedItems),
                    &ReviewModel::eligibilityChanged);
    // The revision is a digest of the whole day, worked out only when an approval is there to
    // hold it against: most refreshes are of a day nobody has marked ready.
    const ReviewedDayStatus status =
        m_approval && m_approval->revision == dayRevision(m_reviewedItems, built.blocks)
            ? ReviewedDayStatus::ready
            : ReviewedDayStatus::notReady;
    assignIfChanged(this, m_dayStatus, status, &ReviewModel::dayStatusChanged);
}

QList<ReviewTimelineItem>
ReviewModel::buildTimelineItems(const QList<BriefActivity>& briefActivities,
                                QList<ReviewTimelineItem> rows) {
    // Only a neighbouring idle or gap row hosts brief activity: the last row starting at or
    // before it, else the first row starting after it. Judged on the rows before any brief
    // activity row is added.
    const auto hostOf = [&rows](qsizetype index) -> const ActivitySegment* {
        if (index < 0 || index >= rows.size())
            return nullptr;
        const ActivitySegment* segment = rows[index].segment();
        return segment && isIdleOrGap(*segment) ? segment : nullptr;
    };
    QHash<QUuid, double> hosted;
    QList<BriefActivity> unhosted;
    for (const BriefActivity& brief : briefActivities) {
        const auto later = std::upper_bound(
            rows.cbegin(), rows.cend(), brief.start,
            [](Instant start, const ReviewTimelineItem& row) { return start < row.start(); });
        const qsizetype index = later - rows.cbegin();
        const ActivitySegment* host = hostOf(index - 1);
        if (!host)
            host = hostOf(index);
        if (host)
            hosted[host->id] += brief.duration();
        else
            unhosted << brief;
    }
    assignIfChanged(this, m_briefActivityByHostRow, hosted,
                    &ReviewModel::briefActivityByHostRowChanged);
    if (unhosted.isEmpty())
        return rows;
    for (const BriefActivity& brief : unhosted)
        rows << ReviewTimelineItem::briefActivity(brief);
    std::sort(rows.begin(), rows.end(), ReviewTimelineItem::timelineOrder);
    return rows;
}

void ReviewModel::pruneSelection() {
    QSet<QUuid> present;
    for (const ReviewSubject& subject : m_subjects)
        present.insert(subject.id());
    m_selectedSubjectIDs.intersect(present);
    // A day with nothing left to review shows no rows to select.
    if (review_day::nothingNeedsReview(*this))
        m_selectedSubjectIDs.clear();
    emit selectedSubjectIDsChanged(); // the pruning always notifies
}

// --- Selection ------------------------------------------------------------------------------

QList<ReviewSubject> ReviewModel::selectedSubjects() const {
    QList<ReviewSubject> selected;
    for (const ReviewSubject& subject : m_subjects) {
        if (m_selectedSubjectIDs.contains(subject.id()))
            selected << subject;
    }
    return selected;
}

} // namespace marrowby
