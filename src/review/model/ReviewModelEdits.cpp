// The edits of the day review: each builds one reviewed-layer mutation from the loaded day,
// saves it in one store call and reloads. None is optimistic.

#include "review/model/ReviewModel.h"

#include "domain/AssignmentDirectory.h"
#include "domain/CaptureText.h"
#include "domain/EditRefusal.h"
#include "review/engine/ReviewedCoverage.h"
#include "review/engine/ReviewedItemsFromBlocks.h"
#include "review/engine/ReviewedMerge.h"
#include "review/engine/ReviewedSplit.h"

#include <QPointer>
#include <variant>

namespace marrowby {

namespace {

// The sentence shown when ignored observed items were in the selection and nothing could be saved.
// It is taken from the engine's ignoredItemIsBusinessReadOnly problem, so it reads the same as the
// engine's own refusal.
QString notWorkSentence() {
    return ReviewedEditProblem::of(ReviewedEditProblem::Kind::ignoredItemIsBusinessReadOnly)
        .errorDescription();
}

// assign shows this whenever its mutation comes out empty and no ignored item was seen. That
// covers subjects refused by canApplyAssignment and also items whose revision threw.
QString archivedTargetSentence() {
    return QStringLiteral("That client or project is archived, so new work cannot be assigned "
                          "to it. Historical work already attributed to it is unchanged.");
}

// Gives the fallback sentence for a problem kind, used where a caught exception is not a
// ReviewedEditProblem and carries no sentence of its own.
QString sentenceOf(ReviewedEditProblem::Kind kind) {
    return ReviewedEditProblem::of(kind).errorDescription();
}

// A segment review carrying `assignment` (or none) as a fresh, unconfirmed decision, built on
// the segment's loaded review.
SegmentReview reviewed(const QHash<QUuid, SegmentReview>& loaded, const QUuid& segmentID,
                       const std::optional<AttributionAssignment>& assignment, bool ignored) {
    // Starting from the loaded review keeps every field other than the three set here; a segment
    // with no loaded review starts from the unreviewed default.
    SegmentReview review = loaded.value(segmentID, SegmentReview::unreviewed());
    review.assignment = assignment;
    review.isIgnored = ignored;
    review.isConfirmed = false;
    return review;
}

void writeReviews(ReviewedLayerMutation& mutation, const QHash<QUuid, SegmentReview>& loaded,
                  const WorkBlock& block, const std::optional<AttributionAssignment>& assignment,
                  bool ignored) {
    // One upsert per source segment, keyed by segment ID. If two selected blocks share a segment,
    // the later block's review replaces the earlier one in the hash.
    for (const QUuid& segmentID : block.sourceSegmentIDs())
        mutation.reviewUpserts.insert(segmentID, reviewed(loaded, segmentID, assignment, ignored));
}

// The two items that replace `subject` cut at `instant`, or the sentence refusing the cut: the
// plan's own refusal, or for a half that does not validate, the sentence of a time that is not
// inside the block.
using SplitPlanning = std::variant<ReviewedSplit::Plan, QString>;
SplitPlanning planSplit(const ReviewSubject& subject, Instant instant,
                        const CalendarContext& calendar) {
    // Turning every exception into a value lets splitRefusal preview a cut without side effects
    // and lets split show the same sentence as an edit notice.
    try {
        return ReviewedSplit::plan(subject, instant, calendar);
    } catch (const ReviewedEditProblem& problem) {
        return problem.errorDescription();
    } catch (...) {
        return sentenceOf(ReviewedEditProblem::Kind::splitPointNotInsideInterval);
    }
}

} // namespace

// Reapplying the subject's current assignment is accepted even when the directory would report a
// problem for that client and project. For an item, the current assignment is its own; for a block
// it is the effective assignment, which may be absent and then never matches. Any other target
// must have no directory problem.
bool ReviewModel::canApplyAssignment(const AttributionAssignment& assignment,
                                     const ReviewSubject& subject) const {
    const std::optional<AttributionAssignment> current =
        subject.item() ? std::optional(subject.item()->assignment())
                       : effectiveAssignment(*subject.block());
    if (current && *current == assignment)
        return true;
    return !AssignmentDirectory(m_clients, m_projects)
                .problem(assignment.clientID, assignment.projectID);
}

// Simulates the reviewed items after the mutation and returns the loaded segment reviews that the
// result fully covers. Example: loaded items A and B, with B deleted and B' and C upserted, gives
// A, B', C for the coverage check.
QList<QUuid> ReviewModel::prepareMutation(const ReviewedLayerMutation& mutation) const {
    // With no loaded segment review, no review can become obsolete, so the coverage check is
    // skipped.
    if (m_reviews.isEmpty())
        return {};
    QList<ReviewedWorkItem> items;
    for (const ReviewedWorkItem& item : m_reviewedItems) {
        if (!mutation.deletions.contains(item.id()))
            items << item;
    }
    for (const ReviewedWorkItem& upsert : mutation.upserts) {
        // An upsert whose ID already exists overwrites that entry in place; an upsert with a new
        // ID is appended.
        const auto same = std::find_if(items.begin(), items.end(),
                                       [&](const auto& item) { return item.id() == upsert.id(); });
        if (same != items.end())
            *same = upsert;
        else
            items << upsert;
    }
    QList<QUuid> obsolete;
    for (const QUuid& segmentID : fullyCoveredSegmentIDs(items, m_segments)) {
        if (m_reviews.contains(segmentID))
            obsolete << segmentID;
    }
    return obsolete;
}

// The single save path for the edits here. Obsolete reviews found by prepareMutation join
// consumedSegmentIDs without duplicates before the emptiness check, so the store receives them in
// the same call as the edit itself.
QCoro::Task<void> ReviewModel::applyMutation(ReviewedLayerMutation mutation,
                                             std::optional<QSet<QUuid>> reselection) {
    if (!m_store.isConnected())
        co_return;
    for (const QUuid& obsolete : prepareMutation(mutation)) {
        if (!mutation.consumedSegmentIDs.contains(obsolete))
            mutation.consumedSegmentIDs << obsolete;
    }
    if (mutation.isEmpty())
        co_return;
    // The model can be destroyed while the save is awaited; after the await, members are touched
    // only while this pointer is still set.
    QPointer<ReviewModel> self(this);
    try {
        const ReviewStoreAccess store = m_store; // stays alive for the save
        co_await store.reviewedRecords->applyReviewedLayerMutation(std::move(mutation));
    } catch (...) {
        // On failure only the problem message is set: there is no reselection and no reload, so
        // the view keeps the day as loaded.
        if (self)
            setProblemMessage(storeFailureText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    // Reselection happens only after a successful save and before the reload, so the reloaded day
    // opens with the new work selected.
    if (reselection) {
        // The work the edit made stands for the work it replaced, suggestion included.
        if (m_ruleSuggestion)
            m_ruleSuggestionSelection = *reselection;
        setSelectedSubjectIDs(*reselection);
    }
    co_await reload();
}

// Keeps each subject's client and project and changes only the billable flag. Items are revised
// without the directory check. Blocks without an effective assignment are skipped.
QCoro::Task<void> ReviewModel::setBillable(bool billable) {
    if (!canEdit())
        co_return;
    EditScope scope(this);
    ReviewedLayerMutation mutation;
    bool ignoredSeen = false;
    for (const ReviewSubject& subject : selectedSubjects()) {
        if (subject.isIgnoredObservedItem()) {
            ignoredSeen = true;
        } else if (const ReviewedWorkItem* item = subject.item()) {
            const AttributionAssignment target{item->assignment().clientID,
                                               item->assignment().projectID, billable};
            try {
                mutation.upserts << item->revised(target, std::nullopt, std::nullopt,
                                                  m_calendarContext);
            } catch (...) {
                // An item this edit cannot revise is skipped silently; the others are saved.
            }
        } else {
            const WorkBlock& block = *subject.block();
            const std::optional<AttributionAssignment> current = effectiveAssignment(block);
            if (!current)
                continue;
            const AttributionAssignment target{current->clientID, current->projectID, billable};
            // A block with its own stored assignment skips the check. For any other block, the
            // target differs from the current assignment only in billable. canApplyAssignment
            // therefore returns early only when the flag is unchanged; otherwise the directory
            // must accept the pair.
            if (!block.review.assignment && !canApplyAssignment(target, subject))
                continue;
            writeReviews(mutation, m_reviews, block, target, false);
        }
    }
    // When nothing changed, a notice appears only if ignored items explain it; any other empty
    // outcome is silent.
    if (mutation.isEmpty()) {
        if (ignoredSeen)
            setCorrectionNotice(notWorkSentence());
        co_return;
    }
    setCorrectionNotice(std::nullopt);
    // Any pending rule suggestion is dropped, because a billable change is not a correction a rule
    // is offered for.
    setRuleSuggestion(std::nullopt);
    co_await applyMutation(std::move(mutation), std::nullopt);
}

QCoro::Task<void> ReviewModel::assign(QUuid clientID, QUuid projectID, bool billable) {
    const AttributionAssignment target{clientID, projectID, billable};
    if (!canEdit() || m_selectedSubjectIDs.isEmpty())
        co_return;
    const QList<ReviewSubject> selected = selectedSubjects();
    if (selected.isEmpty())
        co_return;
    EditScope scope(this);
    ReviewedLayerMutation mutation;
    bool ignoredSeen = false;
    // Only corrected blocks feed the rule suggestion; revised items never do.
    QList<WorkBlock> corrected;
    for (const ReviewSubject& subject : selected) {
        if (subject.isIgnoredObservedItem()) {
            ignoredSeen = true;
            continue;
        }
        if (!canApplyAssignment(target, subject))
            continue;
        if (const ReviewedWorkItem* item = subject.item()) {
            try {
                mutation.upserts << item->revised(target, std::nullopt, std::nullopt,
                                                  m_calendarContext);
            } catch (...) {
                // An item this edit cannot revise is skipped silently; the others are saved.
            }
        } else {
            writeReviews(mutation, m_reviews, *subject.block(), target, false);
            corrected << *subject.block();
        }
    }
    if (mutation.isEmpty()) {
        setCorrectionNotice(ignoredSeen ? notWorkSentence() : archivedTargetSentence());
        co_return;
    }
    setCorrectionNotice(std::nullopt);
    // With no corrected blocks, for example when only items were assigned, suggestRule finds no
    // bundle and the suggestion is cleared.
    setRuleSuggestion(suggestRule(corrected, target));
    co_await applyMutation(std::move(mutation), std::nullopt);
}

// Gives selected work, or the listed subjects, a description. A block becomes a new reviewed item
// with a fresh ID that carries the text, and an item is revised in place. A null description
// leaves blocks untouched but clears an item's description.
QCoro::Task<void> ReviewModel::setDescription(std::optional<QString> text,
                                              std::optional<QSet<QUuid>> subjectIDs) {
    if (!canEdit())
        co_return;
    EditScope scope(this);
    const std::optional<QString> description = normalizedContextText(text);
    QList<ReviewSubject> targets;
    if (subjectIDs) {
        // Only work still on the loaded day: a block already made into an item is gone.
        for (const ReviewSubject& subject : m_subjects) {
            if (subjectIDs->contains(subject.id()))
                targets << subject;
        }
    } else {
        targets = selectedSubjects();
    }
    ReviewedLayerMutation mutation;
    bool ignoredSeen = false;
    QSet<QUuid> saved;
    QHash<QUuid, QUuid> replaced; // block → the item made from it
    for (const ReviewSubject& subject : targets) {
        if (subject.isIgnoredObservedItem()) {
            ignoredSeen = true;
        } else if (const WorkBlock* block = subject.block()) {
            // A block has no description to clear, so an empty text leaves it as observed work.
            if (!description)
                continue;
            try {
                const ReviewedWorkItem item = reviewedItemFromBlock(
                    *block, std::nullopt, description, QUuid::createUuid(), m_calendarContext);
                mutation.upserts << item;
                saved.insert(item.id());
                replaced.insert(block->id, item.id());
            } catch (...) {
                // The loop goes on after a failed block, and the notice set here survives only if
                // nothing else is saved, because a save clears it.
                setEditNotice(sentenceOf(ReviewedEditProblem::Kind::workHasNoAssignment));
            }
        } else {
            const ReviewedWorkItem& item = *subject.item();
            // An unchanged description produces no upsert, so an item already reading the same
            // text causes no save.
            if (item.description() == description)
                continue;
            try {
                mutation.upserts << item.revised(
                    std::nullopt, ReviewedWorkItem::DescriptionEdit(std::in_place, description),
                    std::nullopt, m_calendarContext);
                saved.insert(item.id());
            } catch (...) {
                // An item this edit cannot revise is skipped silently; the others are saved.
            }
        }
    }
    if (mutation.isEmpty()) {
        if (ignoredSeen)
            setCorrectionNotice(notWorkSentence());
        co_return;
    }
    setEditNotice(std::nullopt);
    setCorrectionNotice(std::nullopt);
    // Example: the selection is {B1, I2} and subjectIDs is {B1}. If B1 became the new item N, the
    // reselection is {N, I2}. Without subjectIDs, the edited work itself becomes the selection.
    if (subjectIDs) {
        // Work described after the user moved on keeps the selection where the user put it;
        // only a selected block that became an item is followed to that item.
        saved.clear();
        for (const QUuid& selected : m_selectedSubjectIDs)
            saved.insert(replaced.value(selected, selected));
    }
    co_await applyMutation(std::move(mutation), saved);
}

// Moves each selected subject to ignored. Manual items and work already ignored are left as they
// are, so nothing is turned back into work here.
QCoro::Task<void> ReviewModel::toggleIgnored() {
    if (!canEdit())
        co_return;
    EditScope scope(this);
    ReviewedLayerMutation mutation;
    for (const ReviewSubject& subject : selectedSubjects()) {
        if (const ReviewedWorkItem* item = subject.item()) {
            if (item->origin() == ReviewedItemOrigin::manual ||
                item->disposition() == ReviewedItemDisposition::ignored)
                continue;
            try {
                mutation.upserts << item->revised(std::nullopt, std::nullopt,
                                                  ReviewedItemDisposition::ignored,
                                                  m_calendarContext);
            } catch (...) {
                // An item this edit cannot revise is skipped silently; the others are saved.
            }
        } else if (!subject.block()->review.isIgnored) {
            // A block's segments get an ignored review with the assignment cleared.
            writeReviews(mutation, m_reviews, *subject.block(), std::nullopt, true);
        }
    }
    if (mutation.isEmpty())
        co_return;
    setRuleSuggestion(std::nullopt);
    co_await applyMutation(std::move(mutation), std::nullopt);
}

// ReviewedMerge::plan builds the single replacing item or refuses with a sentence, which becomes
// the edit notice with nothing saved.
QCoro::Task<void> ReviewModel::mergeWithNext() {
    if (!canEdit())
        co_return;
    EditScope scope(this);
    const QList<ReviewSubject> selected = selectedSubjects();
    std::optional<ReviewedWorkItem> merged;
    try {
        merged = ReviewedMerge::plan(selected, m_segments, m_calendarContext);
    } catch (const ReviewedEditProblem& problem) {
        setEditNotice(problem.errorDescription());
        co_return;
    } catch (...) {
        setEditNotice(sentenceOf(ReviewedEditProblem::Kind::mergeRequiresAdjacentIntervals));
        co_return;
    }
    ReviewedLayerMutation mutation;
    mutation.upserts << *merged;
    for (const ReviewSubject& subject : selected) {
        // Only reviewed subjects are stored items to delete. Segment reviews of merged blocks that
        // the new item fully covers are consumed by applyMutation's coverage check.
        if (subject.isReviewed())
            mutation.deletions << subject.id();
    }
    setEditNotice(std::nullopt);
    // Built outside the awaited call: GCC cannot keep a braced list in a coroutine frame.
    QSet<QUuid> reselection;
    reselection.insert(merged->id());
    co_await applyMutation(std::move(mutation), reselection);
}

// Runs the same planning as split on a given subject without notices, selection or store access,
// and returns only the refusal.
std::optional<QString> ReviewModel::splitRefusal(const ReviewSubject& subject,
                                                 Instant instant) const {
    const SplitPlanning planning = planSplit(subject, instant, m_calendarContext);
    if (const QString* refusal = std::get_if<QString>(&planning))
        return *refusal;
    return std::nullopt;
}

QCoro::Task<void> ReviewModel::split(Instant instant) {
    if (!canEdit())
        co_return;
    const QList<ReviewSubject> selected = selectedSubjects();
    // A split needs exactly one selected subject; zero or several return without a notice.
    if (selected.size() != 1)
        co_return;
    EditScope scope(this);
    SplitPlanning planning = planSplit(selected.first(), instant, m_calendarContext);
    if (const QString* refusal = std::get_if<QString>(&planning)) {
        setEditNotice(*refusal);
        co_return;
    }
    const ReviewedSplit::Plan plan = std::get<ReviewedSplit::Plan>(std::move(planning));
    ReviewedLayerMutation mutation;
    mutation.upserts << plan.first << plan.second;
    // When the plan names a consumed ID, the two halves replace it and it is deleted in the same
    // save.
    if (plan.consumed)
        mutation.deletions << *plan.consumed;
    setEditNotice(std::nullopt);
    QSet<QUuid> reselection;
    reselection.insert(plan.first.id());
    reselection.insert(plan.second.id());
    co_await applyMutation(std::move(mutation), reselection);
}

// Approves the day: every still-derived block becomes a reviewed item, and the approval is saved
// with those items in one mutation. Open eligibility reasons refuse the edit as a notice.
QCoro::Task<void> ReviewModel::markReadyToBill() {
    if (!canEdit() || !m_store.isConnected())
        co_return;
    EditScope scope(this);
    if (const std::optional<QString> reasons = ReadyToBillEligibility::reasonText(m_eligibility)) {
        setEditNotice(*reasons);
        co_return;
    }
    QList<ReviewedWorkItem> newItems;
    try {
        newItems = reviewedItemsForDerivedBlocks(m_workBlocks, m_calendarContext);
    } catch (...) {
        // A failure to build the items is reported as a problem message rather than an edit
        // notice, and nothing is saved.
        setProblemMessage(storeFailureText(std::current_exception()));
        co_return;
    }
    // The revision of the day as this save leaves it: all remaining work reviewed, so the
    // rebuild after the reload computes the same fingerprint.
    const QList<ReviewedWorkItem> allItems = m_reviewedItems + newItems;
    ReviewedLayerMutation mutation;
    mutation.upserts = newItems;
    // The full covered set is assigned here, including segments without a loaded review;
    // applyMutation then only adds reviews that are missing from it.
    mutation.consumedSegmentIDs = fullyCoveredSegmentIDs(allItems, m_segments).values();
    mutation.approval =
        ReviewedDayApproval{m_selectedDay, dayRevision(allItems, {}), m_clock->now()};
    setEditNotice(std::nullopt);
    // The ready day shows its completion state instead of the timeline: nothing stays selected,
    // so no command (one "Ignore All") can reach work the user no longer sees.
    co_await applyMutation(std::move(mutation), QSet<QUuid>());
}

// Returns false when an edit is running, the store is disconnected or the save fails. It returns
// true once the save succeeds, even if the model was destroyed before the reload.
QCoro::Task<bool> ReviewModel::saveRule(AttributionRule rule) {
    if (m_editing || !m_store.isConnected())
        co_return false;
    EditScope scope(this);
    QPointer<ReviewModel> self(this);
    try {
        const ReviewStoreAccess store = m_store;
        co_await store.rules->saveAttributionRule(std::move(rule));
    } catch (...) {
        if (self)
            setProblemMessage(storeFailureText(std::current_exception()));
        co_return false;
    }
    if (!self)
        co_return true;
    setRuleSuggestion(std::nullopt);
    co_await reload();
    co_return true;
}

// --- Rule suggestions -----------------------------------------------------------------------

std::optional<AttributionAssignment> ReviewModel::commonAssignment(const QList<WorkBlock>& blocks) {
    // Returns the effective assignment shared by every block. It returns nothing for an empty
    // list, for any block without an effective assignment (the first included), or as soon as two
    // differ.
    if (blocks.isEmpty())
        return std::nullopt;
    const std::optional<AttributionAssignment> first = effectiveAssignment(blocks.first());
    for (const WorkBlock& block : blocks) {
        const std::optional<AttributionAssignment> assignment = effectiveAssignment(block);
        if (!assignment || assignment != first)
            return std::nullopt;
    }
    return first;
}

// A rule is offered only when all the corrected blocks share one bundle identifier other than
// "unknown". An empty list yields no bundle and so no suggestion.
std::optional<RuleSuggestion>
ReviewModel::suggestRule(const QList<WorkBlock>& blocks,
                         const AttributionAssignment& assignment) const {
    QSet<QString> bundles;
    for (const WorkBlock& block : blocks)
        bundles.insert(block.application.bundleIdentifier);
    if (bundles.size() != 1 || *bundles.cbegin() == QLatin1String("unknown"))
        return std::nullopt;
    const QString bundle = *bundles.cbegin();

    // What every block agrees on, taken from the first piece of the block's own application
    // that has it; absent as soon as one block lacks it or two differ.
    std::optional<BrowserDomain> domain;
    std::optional<QString> title;
    bool domainAgrees = true, titleAgrees = true;
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        const WorkBlock& block = blocks[index];
        std::optional<BrowserDomain> blockDomain;
        std::optional<QString> blockTitle;
        for (const WorkBlockSegment& piece : block.lineage) {
            if (piece.segment.application != block.application)
                continue;
            if (!blockDomain && piece.segment.browserDomain)
                blockDomain = piece.segment.browserDomain;
            if (!blockTitle && !piece.segment.context.isNone())
                blockTitle = piece.segment.context.text;
        }
        // The first block sets the reference value, so at index 0 agreement fails only when that
        // block lacks the value. Example: titles "X", "X", "Y" clear titleAgrees, and the match
        // uses only the bundle and any agreed domain.
        if (!blockDomain || (index > 0 && blockDomain != domain))
            domainAgrees = false;
        if (!blockTitle || (index > 0 && blockTitle != title))
            titleAgrees = false;
        if (index == 0) {
            domain = blockDomain;
            title = blockTitle;
        }
    }
    const std::optional<RuleMatch> match = RuleMatch::make(
        bundle, domainAgrees ? domain : std::nullopt, titleAgrees ? title : std::nullopt);
    // RuleMatch::make can refuse the combination, and then no rule is suggested.
    if (!match)
        return std::nullopt;

    // The billable flag is carried only when it differs from the project's default. When no loaded
    // project has the ID, the flag is always kept.
    std::optional<bool> billableOverride = assignment.isBillable;
    for (const Project& project : m_projects) {
        if (project.id == assignment.projectID) {
            if (project.defaultBillable == assignment.isBillable)
                billableOverride.reset();
            break;
        }
    }
    // Each call gives the suggestion a fresh ID and records how many blocks it was drawn from.
    return RuleSuggestion{QUuid::createUuid(),  *match,           assignment.clientID,
                          assignment.projectID, billableOverride, int(blocks.size())};
}

} // namespace marrowby
