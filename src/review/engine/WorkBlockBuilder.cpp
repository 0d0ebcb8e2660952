#include "review/engine/WorkBlockBuilder.h"

#include "domain/SameUuid.h"
#include "domain/TextFormats.h"
#include "domain/TimedOrder.h"
#include "review/engine/ReviewedCoverage.h"
#include "review/engine/StableDerivedID.h"

#include <QVarLengthArray>
#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <unordered_map>
#include <vector>

namespace marrowby {

namespace {

const ApplicationIdentity& unknownApplication() {
    static const ApplicationIdentity application{QStringLiteral("unknown"),
                                                 QStringLiteral("Unknown application")};
    return application;
}

// The part of `segment` from `start` to `end` as a segment of its own, named `id`.
ActivitySegment cutFrom(const ActivitySegment& segment, Instant start, Instant end,
                        const QUuid& id) {
    ActivitySegment piece = segment;
    piece.start = start;
    piece.end = end;
    piece.id = id;
    return piece;
}

// What the grouping reads of a piece of work, wherever the piece is kept.
struct PieceFacts {
    const std::optional<ApplicationIdentity>& application;
    double duration;
    const AttributionEvaluation& evaluation;
};

PieceFacts factsOf(const WorkBlockSegment& entry) {
    return {entry.segment.application, entry.segment.duration(), entry.evaluation};
}

// Sums `duration(item)` per key in order of first appearance and returns the key with the
// largest total, the first met on equal totals, where an item keeps it; nothing when no item
// has a key. `keyOf(item)` gives the item's key (an optional, by address) and duration.
template <typename Key, typename Items, typename KeyOf>
const Key* largestTotal(const Items& items, KeyOf keyOf) {
    QVarLengthArray<std::pair<const Key*, double>, 4> totals;
    for (const auto& item : items) {
        const auto [key, duration] = keyOf(item);
        if (!*key)
            continue;
        auto found = std::find_if(totals.begin(), totals.end(),
                                  [&](const auto& total) { return *total.first == **key; });
        if (found == totals.end())
            totals.append({&**key, duration});
        else
            found->second += duration;
    }
    const Key* best = nullptr;
    double bestTotal = 0.0;
    for (const auto& [key, total] : totals) {
        if (!best || total > bestTotal) {
            best = key;
            bestTotal = total;
        }
    }
    return best;
}

// The application of the entries (kept by one of them) or the "unknown" identity.
template <typename Entries, typename Get>
const ApplicationIdentity& dominantApplicationOf(const Entries& entries, Get get) {
    const ApplicationIdentity* best =
        largestTotal<ApplicationIdentity>(entries, [&](const auto& item) {
            const PieceFacts facts = get(item);
            return std::pair{&facts.application, facts.duration};
        });
    return best ? *best : unknownApplication();
}

template <typename Entries, typename Get>
std::optional<AttributionAssignment> dominantAssignmentOf(const Entries& entries, Get get) {
    const AttributionAssignment* best =
        largestTotal<AttributionAssignment>(entries, [&](const auto& item) {
            const PieceFacts facts = get(item);
            return std::pair{&facts.evaluation.assignment, facts.duration};
        });
    return best ? std::optional(*best) : std::nullopt;
}

template <typename Entries, typename Get>
AttributionEvaluation blockAttributionOf(const Entries& explanation, Get get) {
    AttributionEvaluation attribution;
    attribution.assignment = dominantAssignmentOf(explanation, get);
    // A long block lists the same rules piece after piece. A block mostly names a few rules,
    // and a search of so short a list is quicker than making a set; past that, a set beside the
    // list answers "seen before?".
    constexpr qsizetype kSearched = 16;
    QSet<QUuid> supporting;
    QSet<QUuid> conflicting;
    auto appendOnce = [](QList<QUuid>& list, QSet<QUuid>& listed, const QUuid& id) {
        if (list.size() < kSearched) {
            const auto same = [&](const QUuid& listedID) { return sameUuid(listedID, id); };
            if (std::none_of(list.cbegin(), list.cend(), same))
                list.append(id);
            return;
        }
        if (listed.isEmpty())
            listed = QSet<QUuid>(list.cbegin(), list.cend());
        if (!listed.contains(id)) {
            listed.insert(id);
            list.append(id);
        }
    };
    const AttributionEvaluation* previous = nullptr;
    for (const auto& item : explanation) {
        const AttributionEvaluation& evaluation = get(item).evaluation;
        // Pieces of one kind of segment share their evaluation, and taking the same one in
        // again changes nothing.
        if (previous && *previous == evaluation)
            continue;
        previous = &evaluation;
        if (evaluation.assignment == attribution.assignment) {
            if (!attribution.winningRuleID)
                attribution.winningRuleID = evaluation.winningRuleID;
            for (const QUuid& id : evaluation.supportingRuleIDs)
                appendOnce(attribution.supportingRuleIDs, supporting, id);
        } else if (evaluation.winningRuleID) {
            appendOnce(attribution.conflictingRuleIDs, conflicting, *evaluation.winningRuleID);
        }
        for (const QUuid& id : evaluation.conflictingRuleIDs)
            appendOnce(attribution.conflictingRuleIDs, conflicting, id);
    }
    return attribution;
}

} // namespace

// The rules, clients and projects a memo's decisions were made under, and the decision for each
// combination of application, browser domain and title, by content (absent and empty texts are
// told apart). The memo holds each combination's texts, so none of them goes while it lives.
struct WorkBlockBuilder::RuleMemo::Decisions {
    struct Decision {
        bool excluded = false;
        AttributionEvaluation evaluation;
    };
    struct Key {
        std::optional<QString> bundleIdentifier;
        std::optional<QString> host;
        std::optional<QString> title;

        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        static std::size_t part(const std::optional<QString>& text) {
            return text ? qHash(*text, 1) : 0;
        }
        std::size_t operator()(const Key& key) const {
            return qHashMulti(0, part(key.bundleIdentifier), part(key.host), part(key.title));
        }
    };

    // Starts afresh unless the decisions were made under the engines' rules and directory.
    void adopt(const AttributionEngine& engine, const ExclusionEngine& exclusion) {
        if (attributionRules == engine.orderedRules() &&
            exclusionRules == exclusion.orderedRules() && clients == engine.directory().clients() &&
            projects == engine.directory().projects())
            return;
        attributionRules = engine.orderedRules();
        exclusionRules = exclusion.orderedRules();
        clients = engine.directory().clients();
        projects = engine.directory().projects();
        byContent.clear();
    }

    // The decision for the segment's texts, made by the engines the first time they come.
    const Decision& decide(const ActivitySegment& segment, const AttributionEngine& engine,
                           const ExclusionEngine& exclusion) {
        Key key{segment.application ? std::optional(segment.application->bundleIdentifier)
                                    : std::nullopt,
                segment.browserDomain ? std::optional(segment.browserDomain->host()) : std::nullopt,
                segment.context.isNone() ? std::nullopt : std::optional(segment.context.text)};
        auto known = byContent.find(key);
        if (known == byContent.end()) {
            Decision decision;
            decision.excluded = exclusion.excludes(segment);
            if (!decision.excluded)
                decision.evaluation = engine.evaluate(segment);
            known = byContent.emplace(std::move(key), std::move(decision)).first;
        }
        return known->second;
    }

    QList<AttributionRule> attributionRules;
    QList<ExclusionRule> exclusionRules;
    QList<Client> clients;
    QList<Project> projects;
    // Node-based: a decision stays where it is while more are added.
    std::unordered_map<Key, Decision, KeyHash> byContent;
};

WorkBlockBuilder::RuleMemo::RuleMemo() : m_decisions(std::make_unique<Decisions>()) {}
WorkBlockBuilder::RuleMemo::~RuleMemo() = default;

namespace {

// What the rules decide for a segment. Rule conditions read only the application, the browser
// domain and the title, so the memo decides once for each distinct combination of the three (a
// day repeats a few of them thousands of times). Segments read from the store share each
// repeated text, so within one build a text's identity (where its characters are) stands for
// its content: looking a combination up then neither copies nor hashes the texts, and the memo
// is asked once per combination met. Equal texts that are not shared are looked up once each,
// with the same result. Every segment a build decides on lives until the build ends, so no
// text's place is taken by another's.
class RuleDecisions {
public:
    using Memo = WorkBlockBuilder::RuleMemo::Decisions;
    using Decision = Memo::Decision;

    RuleDecisions(const AttributionEngine& engine, const ExclusionEngine& exclusion, Memo& memo)
        : m_engine(engine), m_exclusion(exclusion), m_memo(memo) {}

    const Decision& operator()(const ActivitySegment& segment) {
        const Key key{
            Text::of(segment.application ? &segment.application->bundleIdentifier : nullptr),
            Text::of(segment.browserDomain ? &segment.browserDomain->host() : nullptr),
            Text::of(segment.context.isNone() ? nullptr : &segment.context.text)};
        auto known = m_decisions.find(key);
        if (known == m_decisions.end())
            known = m_decisions.emplace(key, &m_memo.decide(segment, m_engine, m_exclusion)).first;
        return *known->second;
    }

private:
    // Where a text's characters are and how many; none for an absent text.
    struct Text {
        const QChar* characters = nullptr;
        qsizetype size = -1;

        static Text of(const QString* text) {
            return text ? Text{text->constData(), text->size()} : Text{};
        }
        bool operator==(const Text&) const = default;
    };
    struct Key {
        Text bundleIdentifier;
        Text host;
        Text title;

        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return qHashMulti(0, key.bundleIdentifier.characters, key.bundleIdentifier.size,
                              key.host.characters, key.host.size, key.title.characters,
                              key.title.size);
        }
    };

    const AttributionEngine& m_engine;
    const ExclusionEngine& m_exclusion;
    Memo& m_memo;
    std::unordered_map<Key, const Decision*, KeyHash> m_decisions;
};

// The calendar day of an instant as a number, remembering the last day's bounds: the pieces of
// a day mostly fall on one day, and a time-zone conversion per piece is the expensive part.
class DayNumbers {
public:
    explicit DayNumbers(const CalendarContext& calendar)
        : m_calendar(calendar.timeZone(), calendar.locale()) {}

    qint64 operator()(Instant instant) {
        if (m_known && instant >= m_from && instant < m_to)
            return m_day;
        const QDate date = m_calendar.date(instant);
        m_day = date.toJulianDay();
        m_from = m_calendar.dayOfDate(date).start;
        m_to = m_calendar.dayOfDate(date.addDays(1)).start;
        m_known = instant >= m_from && instant < m_to;
        return m_day;
    }

private:
    // Fixed to the zone of the moment the build starts, so one build never mixes two zones.
    CalendarContext m_calendar;
    bool m_known = false;
    Instant m_from;
    Instant m_to;
    qint64 m_day = 0;
};

// One piece of work as the builder groups it: the whole of a segment or a piece cut from one.
// The segment stays in the stitched list until the piece's block takes it, so the grouping
// moves only these few facts around.
struct Piece {
    QUuid id; // the segment's, or the cut piece's derived identifier
    Instant start;
    Instant end;
    qint64 day = 0;   // calendar day of the piece's start
    qsizetype at = 0; // the segment in the stitched list
    bool isWhole = true;
    const std::optional<ApplicationIdentity>* application = nullptr; // the segment's
    const AttributionEvaluation* evaluation = nullptr; // the rules' decision on the segment
    SegmentReview review;

    PieceFacts facts() const { return {*application, end - start, *evaluation}; }
};

// Whether two pieces agree on everything a block shares: review, effective assignment, rule
// assignment and whether the rules conflict. Equal reviews and equal rule assignments make the
// effective assignments equal, so those are not compared again.
bool decisionsAgree(const Piece& a, const Piece& b) {
    return a.review == b.review && a.evaluation->assignment == b.evaluation->assignment &&
           a.evaluation->conflictingRuleIDs.isEmpty() == b.evaluation->conflictingRuleIDs.isEmpty();
}

// Pieces by index. Most runs start with a piece or two and many are folded into a neighbour
// soon after, so a few indices are kept inline instead of in an allocation of their own.
using PieceIndices = boost::container::small_vector<qsizetype, 4>;

// One at a time: mostly one or two, which the general insertion and even sizing the list first
// take far longer over.
void appendIndices(PieceIndices& to, const PieceIndices& more) {
    for (qsizetype index : more)
        to.push_back(index);
}

// A run refers to pieces by index; `entries` become the lineage, `explanation` decides the
// attribution and review. Neither is ever empty.
struct Run {
    PieceIndices entries;
    PieceIndices explanation;
    // The dominant application of `entries` (kept by one of their pieces), once asked for;
    // cleared whenever they change.
    mutable const ApplicationIdentity* dominant = nullptr;
};

class RunAssembly {
public:
    // `owned` is the stitched list's data when the build may take its segments over.
    RunAssembly(const QList<ActivitySegment>& stitched, ActivitySegment* owned)
        : stitched(stitched), owned(owned) {}

    const QList<ActivitySegment>& stitched;
    ActivitySegment* const owned;
    std::vector<Piece> pieces;
    std::vector<Run> runs;

    const Piece& entry(qsizetype index) const { return pieces[size_t(index)]; }
    Instant firstStart(const Run& run) const { return entry(run.entries.front()).start; }
    Instant lastEnd(const Run& run) const { return entry(run.entries.back()).end; }
    double duration(const Run& run) const { return lastEnd(run) - firstStart(run); }
    qint64 firstDay(const Run& run) const { return entry(run.entries.front()).day; }
    const Piece& lead(const Run& run) const { return entry(run.explanation.front()); }
    bool isShort(const Run& run) const { return duration(run) < WorkBlockBuilder::kShortRunLimit; }
    bool isBrief(const Run& run) const {
        const SegmentReview& review = lead(run).review;
        return !review.assignment && !review.isIgnored &&
               duration(run) < WorkBlockBuilder::kBriefActivityLimit;
    }

    // While the pieces stay where they are.
    const ApplicationIdentity& dominantApplication(const Run& run) const {
        if (!run.dominant)
            run.dominant =
                &dominantApplicationOf(run.entries, [&](qsizetype i) { return entry(i).facts(); });
        return *run.dominant;
    }

    // Whether the next piece of work carries on the current run (the caller has checked that
    // the two touch). Context changes inside one application carry on.
    bool continuesRun(qsizetype previous, qsizetype next) const {
        const Piece& a = entry(previous);
        const Piece& b = entry(next);
        return a.day == b.day && *a.application == *b.application && decisionsAgree(a, b);
    }

    bool canJoinRuns(const Run& a, const Run& b) const {
        return lastEnd(a) == firstStart(b) && firstDay(a) == firstDay(b) &&
               decisionsAgree(lead(a), lead(b)) && dominantApplication(a) == dominantApplication(b);
    }

    // Adds `more` to the run's entries, both in lineage order (start, end, then identifier text),
    // and keeps the whole in that order; on equal keys the run's own come first, as a stable sort
    // of the two one after the other would leave them.
    void mergeEntries(Run& run, const PieceIndices& more) const {
        PieceIndices& entries = run.entries;
        run.dominant = nullptr;
        const auto less = [&](qsizetype a, qsizetype b) {
            return timedMembersLess(entry(a), entry(b));
        };
        // Runs mostly take in a neighbour that lies wholly after or before them.
        if (more.empty() || entries.empty() || !less(more.front(), entries.back())) {
            appendIndices(entries, more);
            return;
        }
        if (less(more.back(), entries.front())) {
            entries.insert(entries.begin(), more.begin(), more.end());
            return;
        }
        const auto middle = std::ptrdiff_t(entries.size());
        appendIndices(entries, more);
        std::inplace_merge(entries.begin(), entries.begin() + middle, entries.end(), less);
    }

    void absorbBriefRuns() {
        bool changed = true;
        while (changed) {
            changed = absorbIntoLongNeighbours();
            changed = joinAgreeingNeighbours() || changed;
        }
        chainBriefRuns();
    }

    // The run's block. Every piece belongs to exactly one run and a whole segment is one piece,
    // so a whole segment moves into the block's lineage once nothing else needs it; a cut piece
    // is a copy of its segment's part.
    WorkBlock takeBlock(const Run& run) {
        WorkBlock block;
        const Piece& first = entry(run.entries.front());
        block.id = first.id;
        block.start = first.start;
        block.end = lastEnd(run);
        block.application = dominantApplication(run);
        block.attribution =
            blockAttributionOf(run.explanation, [&](qsizetype i) { return entry(i).facts(); });
        block.review = lead(run).review;
        block.lineage.reserve(qsizetype(run.entries.size()));
        for (qsizetype i : run.entries) {
            const Piece& piece = entry(i);
            const ActivitySegment& segment = stitched[piece.at];
            if (segment.evidence == ContextEvidence::applicationOnly)
                ++block.reducedContextSegmentCount;
            const QUuid segmentID = segment.id;
            if (!piece.isWhole)
                block.lineage.emplaceBack(cutFrom(segment, piece.start, piece.end, piece.id),
                                          segmentID, *piece.evaluation, piece.review);
            else if (owned)
                block.lineage.emplaceBack(std::move(owned[piece.at]), segmentID, *piece.evaluation,
                                          piece.review);
            else
                block.lineage.emplaceBack(ActivitySegment(segment), segmentID, *piece.evaluation,
                                          piece.review);
        }
        return block;
    }

private:
    // A long neighbour takes in a short run that touches it on the same day with the same
    // review, whatever its application or rule result; its own explanation stays as it was.
    bool canAbsorb(const Run& neighbour, const Run& shortRun) const {
        const bool touches = lastEnd(neighbour) == firstStart(shortRun) ||
                             lastEnd(shortRun) == firstStart(neighbour);
        return touches && firstDay(neighbour) == firstDay(shortRun) && !isShort(neighbour) &&
               lead(neighbour).review == lead(shortRun).review;
    }

    // One walk over the runs: `foldedAway(i, kept)` puts run i into another run when it can
    // and says whether it did. The runs that stay move up in place (runs[kept - 1] is the
    // latest of them), so no removal shifts the rest of the list. True when a run went.
    template <typename FoldedAway> bool foldRuns(FoldedAway foldedAway) {
        bool changed = false;
        qsizetype kept = 0;
        for (qsizetype i = 0; i < qsizetype(runs.size()); ++i) {
            if (foldedAway(i, kept)) {
                changed = true;
                continue;
            }
            if (kept != i)
                runs[kept] = std::move(runs[i]);
            ++kept;
        }
        runs.erase(runs.begin() + kept, runs.end());
        return changed;
    }

    // A short run goes into the run before it if that can take it, else into the run after
    // it, which is looked at next, merged.
    bool absorbIntoLongNeighbours() {
        return foldRuns([&](qsizetype i, qsizetype kept) {
            if (!isShort(runs[i]))
                return false;
            qsizetype target = -1;
            if (kept > 0 && canAbsorb(runs[kept - 1], runs[i]))
                target = kept - 1;
            else if (i + 1 < qsizetype(runs.size()) && canAbsorb(runs[i + 1], runs[i]))
                target = i + 1;
            if (target < 0)
                return false;
            mergeEntries(runs[target], runs[i].entries);
            return true;
        });
    }

    // Each run joins the run kept before it when the two can be joined.
    bool joinAgreeingNeighbours() {
        return foldRuns([&](qsizetype i, qsizetype kept) {
            if (kept == 0 || !canJoinRuns(runs[kept - 1], runs[i]))
                return false;
            mergeEntries(runs[kept - 1], runs[i].entries);
            appendIndices(runs[kept - 1].explanation, runs[i].explanation);
            return true;
        });
    }

    // Touching short runs with the same review, left over after absorbing, become one run.
    // Only each added run must be short; the chain itself may grow past the limit.
    void chainBriefRuns() {
        std::vector<Run> chained;
        chained.reserve(runs.size());
        qsizetype i = 0;
        while (i < qsizetype(runs.size())) {
            Run chain = std::move(runs[i++]);
            if (isShort(chain)) {
                while (i < qsizetype(runs.size()) && isShort(runs[i]) &&
                       lead(runs[i]).review == lead(chain).review &&
                       firstStart(runs[i]) == lastEnd(chain) &&
                       firstDay(runs[i]) == firstDay(chain)) {
                    mergeEntries(chain, runs[i].entries);
                    appendIndices(chain.explanation, runs[i].explanation);
                    ++i;
                }
            }
            chained.push_back(std::move(chain));
        }
        runs = std::move(chained);
    }
};

} // namespace

WorkBlockBuilder::WorkBlockBuilder(CalendarContext calendarContext, AttributionEngine engine,
                                   ExclusionEngine exclusion,
                                   std::optional<QString> ownBundleIdentifier)
    : m_calendarContext(std::move(calendarContext)), m_engine(std::move(engine)),
      m_exclusion(std::move(exclusion)), m_ownBundleIdentifier(std::move(ownBundleIdentifier)) {}

WorkBlockBuilder::Result
WorkBlockBuilder::build(const QList<ActivitySegment>& segments,
                        const QHash<QUuid, SegmentReview>& reviews,
                        const QList<ReviewedWorkItem>& reviewedItems) const {
    // Shared with the caller's list, so every segment is copied, never moved.
    return buildFrom(segments, reviews, reviewedItems, nullptr);
}

WorkBlockBuilder::Result WorkBlockBuilder::build(QList<ActivitySegment>&& segments,
                                                 const QHash<QUuid, SegmentReview>& reviews,
                                                 const QList<ReviewedWorkItem>& reviewedItems,
                                                 RuleMemo* memo) const {
    return buildFrom(std::move(segments), reviews, reviewedItems, memo);
}

WorkBlockBuilder::Result WorkBlockBuilder::buildFrom(QList<ActivitySegment> segments,
                                                     const QHash<QUuid, SegmentReview>& reviews,
                                                     const QList<ReviewedWorkItem>& reviewedItems,
                                                     RuleMemo* memo) const {
    StitchedSegments stitching = stitchInterruptions(std::move(segments), m_ownBundleIdentifier);
    // A list no one else holds gives its segments up: one that is a piece whole moves into its
    // block. A shared one (the caller's) is only read. Either way the segments stay in place
    // while runs are formed, so the pieces refer to their texts, as the rule decisions' look-up
    // does.
    ActivitySegment* const owned =
        stitching.stitched.isDetached() ? stitching.stitched.data() : nullptr;
    const QList<ActivitySegment>& stitched = std::as_const(stitching.stitched);
    QSet<QUuid> absorbedIDs;
    for (const ActivitySegment& segment : stitching.absorbed)
        absorbedIDs.insert(segment.id);
    const QList<DateInterval> coverage = reviewedCoverage(reviewedItems);

    Result result;
    RunAssembly assembly(stitched, owned);
    assembly.pieces.reserve(size_t(stitching.stitched.size()));
    // Most segments make one piece, and every run has a piece.
    assembly.runs.reserve(size_t(stitching.stitched.size()));
    DayNumbers dayOf(m_calendarContext);
    std::optional<RuleMemo> ownMemo;
    RuleMemo& decisions = memo ? *memo : ownMemo.emplace();
    decisions.m_decisions->adopt(m_engine, m_exclusion);
    RuleDecisions decide(m_engine, m_exclusion, *decisions.m_decisions);
    PieceIndices current;
    auto closeRun = [&] {
        if (!current.empty()) {
            Run& run = assembly.runs.emplace_back();
            appendIndices(run.entries, current);
            appendIndices(run.explanation, current);
            current.clear();
        }
    };

    for (qsizetype at = 0; at < stitching.stitched.size(); ++at) {
        const ActivitySegment& segment = stitched[at];
        const DateInterval whole{segment.start, segment.end};
        if (absorbedIDs.contains(segment.id)) {
            closeRun();
            for (const DateInterval& piece :
                 uncoveredPieces(whole, coverageNear(coverage, whole))) {
                const QUuid id = piece == whole
                                     ? segment.id
                                     : stableDerivedID(segment.id, piece.start, piece.end);
                result.briefActivities.append(BriefActivity{id, piece.start, piece.end});
            }
            continue;
        }
        if (segment.kind != ActivityKind::work) {
            closeRun();
            continue;
        }
        // Decided on the whole segment, before reviewed time is cut out; the pieces share the
        // segment's application, domain and title and with them its rule evaluation.
        const RuleDecisions::Decision& decision = decide(segment);
        if (decision.excluded) {
            result.excludedSegmentIDs.insert(segment.id);
            closeRun();
            continue;
        }
        // Most segments lie outside all reviewed time and are their own only piece.
        const std::span<const DateInterval> near = coverageNear(coverage, whole);
        QList<DateInterval> cut;
        std::span<const DateInterval> pieces;
        if (!near.empty()) {
            cut = uncoveredPieces(whole, near);
            pieces = cut;
        } else if (whole.end > whole.start) {
            pieces = std::span<const DateInterval>(&whole, 1);
        }
        if (pieces.empty()) {
            closeRun();
            continue;
        }
        const SegmentReview review = reviews.value(segment.id, SegmentReview::unreviewed());
        for (const DateInterval& interval : pieces) {
            const qsizetype index = qsizetype(assembly.pieces.size());
            const bool isWhole = interval == whole;
            assembly.pieces.push_back(Piece{
                isWhole ? segment.id : stableDerivedID(segment.id, interval.start, interval.end),
                interval.start, interval.end, dayOf(interval.start), at, isWhole,
                &segment.application, &decision.evaluation, review});
            if (!current.empty() && assembly.entry(current.back()).end == interval.start &&
                assembly.continuesRun(current.back(), index)) {
                current.push_back(index);
            } else {
                closeRun();
                current.push_back(index);
            }
        }
    }
    closeRun();

    assembly.absorbBriefRuns();

    for (const Run& run : std::as_const(assembly.runs)) {
        if (assembly.isBrief(run)) {
            const Piece& first = assembly.entry(run.entries.front());
            result.briefActivities.append(
                BriefActivity{first.id, first.start, assembly.lastEnd(run)});
        } else {
            result.blocks.append(assembly.takeBlock(run));
        }
    }
    std::sort(result.briefActivities.begin(), result.briefActivities.end(),
              timedMembersLess<BriefActivity>);
    return result;
}

ApplicationIdentity WorkBlockBuilder::dominantApplication(const QList<WorkBlockSegment>& entries) {
    return dominantApplicationOf(entries, factsOf);
}

std::optional<AttributionAssignment>
WorkBlockBuilder::dominantAssignment(const QList<WorkBlockSegment>& explanation) {
    return dominantAssignmentOf(explanation, factsOf);
}

AttributionEvaluation
WorkBlockBuilder::blockAttribution(const QList<WorkBlockSegment>& explanation) {
    return blockAttributionOf(explanation, factsOf);
}

ActivitySegment WorkBlockBuilder::derivedPiece(const ActivitySegment& segment,
                                               const DateInterval& interval) {
    return cutFrom(segment, interval.start, interval.end,
                   stableDerivedID(segment.id, interval.start, interval.end));
}

} // namespace marrowby
