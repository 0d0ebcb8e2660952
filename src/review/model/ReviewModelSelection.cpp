// What the loaded day and the selection allow, computed afresh on every call.

#include "review/model/ReviewModel.h"

#include "domain/AssignmentDirectory.h"
#include "domain/DurationText.h"
#include "review/engine/ReviewedItemsFromBlocks.h"
#include "review/engine/ReviewedMerge.h"
#include "review/engine/RuleMatching.h"
#include "review/engine/RuleSentences.h"
#include "review/model/ReviewTextFormatting.h"

#include <algorithm>
#include <limits>

namespace marrowby {

namespace {

// Only work blocks can be unresolved; reviewed items never are. A block counts when it is not
// ignored, has no reviewed assignment, and either lacks a suggested assignment or has rules that
// conflict.
bool isUnresolved(const ReviewSubject& subject) {
    const WorkBlock* block = subject.block();
    if (!block || block->review.isIgnored || block->review.assignment)
        return false;
    return !block->attribution.assignment || !block->attribution.conflictingRuleIDs.isEmpty();
}

// Reviewed items give their stored assignment and blocks their effective one. Any other row, such
// as a segment or brief activity, gives none.
std::optional<AttributionAssignment> assignmentOf(const ReviewTimelineItem& row) {
    if (const ReviewedWorkItem* item = row.reviewedItem())
        return item->assignment();
    if (const WorkBlock* block = row.workBlock())
        return effectiveAssignment(*block);
    return std::nullopt;
}

// Only window and document titles are treated as searchable text; other context kinds are never
// matched.
bool isTitle(const FocusedContext& context) {
    return context.kind == FocusedContext::Kind::windowTitle ||
           context.kind == FocusedContext::Kind::documentTitle;
}

} // namespace

// Falls back to the application's own display name when no name is stored for its bundle
// identifier.
QString ReviewModel::applicationDisplayName(const ApplicationIdentity& application) const {
    return m_names.name(application.bundleIdentifier).value_or(application.displayName);
}

// True as soon as any selected subject could still be set aside: a block not yet ignored, or an
// included reviewed item that is not manual. Manual items never qualify, and an empty selection
// gives false.
bool ReviewModel::canIgnoreSelection() const {
    for (const ReviewSubject& subject : selectedSubjects()) {
        if (const WorkBlock* block = subject.block()) {
            if (!block->review.isIgnored)
                return true;
        } else if (subject.item()->disposition() == ReviewedItemDisposition::included &&
                   subject.item()->origin() != ReviewedItemOrigin::manual) {
            return true;
        }
    }
    return false;
}

// Linear scan. Returns nullopt for a missing id or one that matches no client; projectName below
// follows the same rule.
std::optional<QString> ReviewModel::clientName(const std::optional<QUuid>& clientID) const {
    if (!clientID)
        return std::nullopt;
    for (const Client& client : m_clients) {
        if (client.id == *clientID)
            return client.name;
    }
    return std::nullopt;
}

std::optional<QString> ReviewModel::projectName(const std::optional<QUuid>& projectID) const {
    if (!projectID)
        return std::nullopt;
    for (const Project& project : m_projects) {
        if (project.id == *projectID)
            return project.name;
    }
    return std::nullopt;
}

// Rows without an assignment give nullopt rather than an empty name.
std::optional<QString> ReviewModel::clientNameOfSubject(const ReviewTimelineItem& row) const {
    const std::optional<AttributionAssignment> assignment = assignmentOf(row);
    return assignment ? clientName(assignment->clientID) : std::nullopt;
}

std::optional<QString> ReviewModel::projectNameOfSubject(const ReviewTimelineItem& row) const {
    const std::optional<AttributionAssignment> assignment = assignmentOf(row);
    return assignment ? projectName(assignment->projectID) : std::nullopt;
}

std::optional<double> ReviewModel::briefActivitySeconds(const QUuid& rowID) const {
    const auto found = m_briefActivityByHostRow.constFind(rowID);
    if (found == m_briefActivityByHostRow.constEnd())
        return std::nullopt;
    return *found;
}

// An item with no slices counts as evidenced; manual items saved through saveManualItem have none.
// Otherwise it needs at least one slice whose segment is still among the loaded segments, so it is
// false only when every slice points to an absent segment.
bool ReviewModel::hasEvidence(const ReviewedWorkItem& item) const {
    if (item.slices().isEmpty())
        return true;
    for (const ReviewedSourceSlice& slice : item.slices()) {
        for (const ActivitySegment& segment : m_segments) {
            if (segment.id == slice.segmentID)
                return true;
        }
    }
    return false;
}

// Duration always comes from the slice itself. The other fields come from the first loaded segment
// with the slice's id and stay empty when no segment matches.
ReviewSourcePresentation::Evidence
ReviewModel::segmentEvidence(const ReviewedSourceSlice& slice) const {
    ReviewSourcePresentation::Evidence evidence;
    evidence.duration = slice.end - slice.start;
    for (const ActivitySegment& segment : m_segments) {
        if (segment.id != slice.segmentID)
            continue;
        if (segment.application)
            evidence.application = applicationDisplayName(*segment.application);
        evidence.context = segment.context;
        if (segment.browserDomain)
            evidence.domain = segment.browserDomain->host();
        evidence.evidence = segment.evidence;
        break;
    }
    return evidence;
}

// One evidence entry per slice, in slice order.
ReviewSourcePresentation ReviewModel::sourceEvidence(const ReviewedWorkItem& item) const {
    QList<ReviewSourcePresentation::Evidence> evidence;
    evidence.reserve(item.slices().size());
    for (const ReviewedSourceSlice& slice : item.slices())
        evidence << segmentEvidence(slice);
    return ReviewSourcePresentation(evidence);
}

std::optional<ReviewSourcePresentation>
ReviewModel::sourcePresentation(const ReviewTimelineItem& row) const {
    if (const ReviewedWorkItem* item = row.reviewedItem())
        return sourceEvidence(*item);
    return std::nullopt;
}

// The query is folded once, and each candidate text is folded before the containment test. Brief
// rows match only on their caption. Segment rows match on kind caption, application name or title.
// All other rows try client and project names first; then reviewed items try description, window
// context, domain and application names, and blocks try their main application, application shares
// and title contexts.
bool ReviewModel::matchesSearch(const ReviewTimelineItem& row, const QString& query,
                                const QLocale& locale) const {
    const QString folded = foldedForMatching(query);
    const auto contains = [&folded](const std::optional<QString>& text) {
        return text && foldedTextContains(foldedForMatching(*text), folded);
    };
    if (const BriefActivity* brief = row.brief())
        return contains(briefActivityCaption(brief->end - brief->start, locale));
    if (const ActivitySegment* segment = row.segment()) {
        if (contains(segmentKindCaption(*segment)))
            return true;
        if (segment->application && contains(applicationDisplayName(*segment->application)))
            return true;
        return isTitle(segment->context) && contains(segment->context.text);
    }
    if (contains(clientNameOfSubject(row)) || contains(projectNameOfSubject(row)))
        return true;
    if (const ReviewedWorkItem* item = row.reviewedItem()) {
        if (contains(item->description()))
            return true;
        const ReviewSourcePresentation source = sourceEvidence(*item);
        if (contains(source.windowContext) || contains(source.domain))
            return true;
        const QStringList names = source.applicationNames();
        return std::any_of(names.cbegin(), names.cend(),
                           [&](const QString& name) { return contains(name); });
    }
    // Reaching this point means the row is neither brief, segment nor reviewed item, so it is
    // treated as a block.
    const WorkBlock& block = *row.workBlock();
    if (contains(applicationDisplayName(block.application)))
        return true;
    for (const WorkBlock::ApplicationShare& share : block.applicationShares()) {
        if (contains(applicationDisplayName(share.application)))
            return true;
    }
    for (const FocusedContext& context : block.distinctContexts()) {
        if (isTitle(context) && contains(context.text))
            return true;
    }
    return false;
}

bool ReviewModel::isSelectedDayToday() const {
    return m_selectedDay == m_calendarContext.day(m_clock->now());
}

// Collects the requested subjects in timeline order. Ids that match nothing are dropped, so fewer
// than two found yields the "at least two" problem. The plan itself is discarded; only whether
// planning throws matters, and any exception that is not a problem is reported as non-adjacent
// intervals.
std::optional<ReviewedEditProblem> ReviewModel::mergeProblem(const QSet<QUuid>& subjectIDs) const {
    QList<ReviewSubject> rows;
    for (const ReviewSubject& subject : m_subjects) {
        if (subjectIDs.contains(subject.id()))
            rows << subject;
    }
    if (rows.size() < 2)
        return ReviewedEditProblem::of(ReviewedEditProblem::Kind::mergeRequiresAtLeastTwoItems);
    try {
        ReviewedMerge::plan(rows, m_segments, m_calendarContext);
    } catch (const ReviewedEditProblem& problem) {
        return problem;
    } catch (...) {
        return ReviewedEditProblem::of(ReviewedEditProblem::Kind::mergeRequiresAdjacentIntervals);
    }
    return std::nullopt;
}

// The anchor is the last selected subject in timeline order. Moving forward takes the first
// unresolved subject after the anchor, and backward the last one before it; each wraps to the
// other end when nothing lies beyond. For example, with unresolved subjects at 2, 5 and 9 and the
// anchor at 5, forward picks 9 and backward picks 2; from 9, forward wraps to 2. A direction of 0
// counts as forward.
void ReviewModel::selectNextUnresolved(int direction) {
    QList<qsizetype> unresolved;
    qsizetype anchor = -1;
    for (qsizetype index = 0; index < m_subjects.size(); ++index) {
        if (isUnresolved(m_subjects[index]))
            unresolved << index;
        if (m_selectedSubjectIDs.contains(m_subjects[index].id()))
            anchor = index;
    }
    if (unresolved.isEmpty())
        return;
    const bool backwards = direction < 0;
    qsizetype target = backwards ? unresolved.last() : unresolved.first();
    if (anchor >= 0) {
        if (backwards) {
            const auto before = std::find_if(unresolved.crbegin(), unresolved.crend(),
                                             [anchor](qsizetype index) { return index < anchor; });
            if (before != unresolved.crend())
                target = *before;
        } else {
            const auto after = std::find_if(unresolved.cbegin(), unresolved.cend(),
                                            [anchor](qsizetype index) { return index > anchor; });
            if (after != unresolved.cend())
                target = *after;
        }
    }
    // Replaces the whole selection with the single target.
    setSelectedSubjectIDs({m_subjects[target].id()});
}

// --- Rule suggestions and proposals ---------------------------------------------------------

std::optional<RuleSuggestion> ReviewModel::selectionRuleProposal() const {
    // A proposal is offered only when every selected subject is a block. Any reviewed item in the
    // selection, or blocks without a shared assignment, gives none.
    const QList<ReviewSubject> selected = selectedSubjects();
    QList<WorkBlock> blocks;
    for (const ReviewSubject& subject : selected) {
        if (!subject.block())
            return std::nullopt;
        blocks << *subject.block();
    }
    const std::optional<AttributionAssignment> assignment = commonAssignment(blocks);
    if (!assignment)
        return std::nullopt;
    return suggestRule(blocks, *assignment);
}

// Explains a block's assignment through its first supporting rule. Returns nullopt when that rule
// no longer exists, its target has a problem, or its project is not found. Billability uses the
// rule's override, or otherwise the project's default.
std::optional<QString> ReviewModel::assignmentExplanation(const WorkBlock& block) const {
    if (block.attribution.supportingRuleIDs.isEmpty())
        return std::nullopt;
    const QUuid winner = block.attribution.supportingRuleIDs.first();
    const auto rule = std::find_if(m_rules.cbegin(), m_rules.cend(),
                                   [&winner](const AttributionRule& r) { return r.id == winner; });
    if (rule == m_rules.cend())
        return std::nullopt;
    const AssignmentDirectory directory(m_clients, m_projects);
    const auto project = directory.projectsByID().constFind(rule->projectID);
    if (directory.problem(rule->clientID, rule->projectID) ||
        project == directory.projectsByID().constEnd())
        return std::nullopt;
    const AttributionAssignment assignment{
        rule->clientID, rule->projectID, rule->billableOverride.value_or(project->defaultBillable)};
    return QStringLiteral("Matched rule: When ") +
           ruleMatchDescription(rule->match, m_names.names) + QStringLiteral(" \u2192 ") +
           ruleTargetDescription(assignment, clientName(rule->clientID),
                                 projectName(rule->projectID));
}

// A new rule gets a fresh id and a priority one above the current highest. For example, existing
// priorities 3 and 7 give 8; with no rules the priority is 0.
AttributionRule ReviewModel::ruleFromSuggestion(const RuleSuggestion& suggestion) const {
    int priority = 0;
    if (!m_rules.isEmpty()) {
        const int highest =
            std::max_element(m_rules.cbegin(), m_rules.cend(), [](const auto& a, const auto& b) {
                return a.priority < b.priority;
            })->priority;
        // Saturates: a rule already at the top priority shares it rather than wrapping around.
        priority = highest == std::numeric_limits<int>::max() ? highest : highest + 1;
    }
    return AttributionRule{QUuid::createUuid(),
                           true,
                           priority,
                           suggestion.match,
                           suggestion.clientID,
                           suggestion.projectID,
                           suggestion.billableOverride};
}

} // namespace marrowby
