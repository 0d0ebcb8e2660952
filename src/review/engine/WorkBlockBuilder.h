#pragma once

#include "domain/ActivitySegment.h"
#include "domain/BriefActivity.h"
#include "domain/DateInterval.h"
#include "domain/LocalDay.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/SegmentReview.h"
#include "domain/WorkBlock.h"
#include "review/engine/AttributionEngine.h"
#include "review/engine/ExclusionEngine.h"
#include "review/engine/InterruptionStitching.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace marrowby {

// Turns the recorded segments of a stretch of time (as a rule one day), the user's segment
// reviews and the day's reviewed work items into the derived layer of the review: work blocks,
// brief activities and the segments exclusion rules remove. Time reviewed items already cover
// is cut out first, so the derived layer holds only what is still to be reviewed.
//
// A plain value; `build` is pure and gives the same blocks, identifiers and order for the same
// inputs, so identifiers stay stable from one rebuild to the next.
class WorkBlockBuilder {
public:
    struct Result {
        QList<WorkBlock> blocks; // in time order
        QSet<QUuid> excludedSegmentIDs;
        QList<BriefActivity> briefActivities; // by start, end, identifier text

        bool operator==(const Result&) const = default;
    };

    // A run shorter than this (seconds) is absorbed into a touching long neighbour.
    static constexpr double kShortRunLimit = 120.0;
    // An undecided run shorter than this (seconds) is brief activity rather than a block.
    static constexpr double kBriefActivityLimit = 60.0;

    // `ownBundleIdentifier` is this program's own application identifier, whose time stitching
    // treats as an interruption; tests pass nothing to treat it as ordinary work.
    WorkBlockBuilder(CalendarContext calendarContext, AttributionEngine engine,
                     ExclusionEngine exclusion,
                     std::optional<QString> ownBundleIdentifier = marrowby::ownBundleIdentifier());

    const CalendarContext& calendarContext() const { return m_calendarContext; }
    const AttributionEngine& engine() const { return m_engine; }
    const ExclusionEngine& exclusion() const { return m_exclusion; }

    Result build(const QList<ActivitySegment>& segments, const QHash<QUuid, SegmentReview>& reviews,
                 const QList<ReviewedWorkItem>& reviewedItems) const;
    // What the rules decided for each combination of application, browser domain and title that
    // builds met, by the texts' content, for later builds to look up instead of deciding again:
    // a long period repeats the same few combinations every day. It keeps the rules, clients and
    // projects it was made under, and a build under any others starts it afresh, so one memo may
    // go to any builder. One build at a time uses it.
    class RuleMemo {
    public:
        RuleMemo();
        ~RuleMemo();
        RuleMemo(const RuleMemo&) = delete;
        RuleMemo& operator=(const RuleMemo&) = delete;

        // Its contents, known only where builds use them.
        struct Decisions;

    private:
        friend class WorkBlockBuilder;
        std::unique_ptr<Decisions> m_decisions;
    };

    // The same blocks from segments the caller gives up: a segment that becomes a piece whole
    // moves into its block instead of being copied (a busy day holds thousands). With `memo`, the
    // rules' decisions of earlier builds are looked up there and this build's kept there.
    Result build(QList<ActivitySegment>&& segments, const QHash<QUuid, SegmentReview>& reviews,
                 const QList<ReviewedWorkItem>& reviewedItems, RuleMemo* memo = nullptr) const;

    // The application with the most time among the entries (the first met on equal time), or
    // the "unknown" identity when no entry has one.
    static ApplicationIdentity dominantApplication(const QList<WorkBlockSegment>& entries);
    // The rule assignment with the most time among the entries (the first met on equal time).
    static std::optional<AttributionAssignment>
    dominantAssignment(const QList<WorkBlockSegment>& explanation);
    // A block's attribution: the dominant assignment, the rules behind the agreeing entries
    // and every rule that disagrees, each listed once in order of first appearance.
    static AttributionEvaluation blockAttribution(const QList<WorkBlockSegment>& explanation);
    // `segment` cut to `interval`, with the piece's stable derived identifier.
    static ActivitySegment derivedPiece(const ActivitySegment& segment,
                                        const DateInterval& interval);

private:
    Result buildFrom(QList<ActivitySegment> segments, const QHash<QUuid, SegmentReview>& reviews,
                     const QList<ReviewedWorkItem>& reviewedItems, RuleMemo* memo) const;

    CalendarContext m_calendarContext;
    AttributionEngine m_engine;
    ExclusionEngine m_exclusion;
    std::optional<QString> m_ownBundleIdentifier;
};

} // namespace marrowby
