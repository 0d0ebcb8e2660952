/*
 * Lists, for the rule preview sheet, the day's work blocks that a rule match would catch. The scan
 * happens once, in the constructor, so the list is frozen at construction and later model changes
 * do not reach it. The text methods only format that list: a row per block, an empty-state
 * sentence or a count.
 */
#include "review/model/ReviewRulePreview.h"

#include "review/engine/ReviewedItemsFromBlocks.h"
#include "review/engine/RuleMatching.h"
#include "review/engine/RuleSentences.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTextFormatting.h"

namespace marrowby {

ReviewRulePreview::ReviewRulePreview(const ReviewModel& model, RuleMatch match)
    : m_model(model), m_match(std::move(match)) {
    // The match is prepared once and reused for every segment of every block.
    const PreparedRuleMatch prepared(m_match);
    for (const WorkBlock& block : model.workBlocks()) {
        // One matching lineage segment is enough to include the whole block; blocks keep the
        // model's order.
        if (std::any_of(
                block.lineage.cbegin(), block.lineage.cend(),
                [&](const WorkBlockSegment& piece) { return prepared.matches(piece.segment); }))
            m_blocks << block;
    }
}

QString ReviewRulePreview::matchPhrase() const {
    return ruleMatchDescription(m_match, m_model.names().names);
}

QList<InspectorRow> ReviewRulePreview::rows(const QLocale& locale,
                                            const QTimeZone& timeZone) const {
    QList<InspectorRow> rows;
    for (const WorkBlock& block : m_blocks) {
        rows << InspectorRow{reviewTimeRange(block.start, block.end, locale, timeZone),
                             assignmentTargetText(m_model, effectiveAssignment(block)),
                             std::nullopt};
    }
    return rows;
}

std::optional<QString> ReviewRulePreview::emptyText() const {
    if (!m_blocks.isEmpty())
        return std::nullopt;
    return QStringLiteral("No block on this day matches this rule.");
}

std::optional<QString> ReviewRulePreview::countText() const {
    if (m_blocks.isEmpty())
        return std::nullopt;
    // One block gives "1 block on this day"; four give "4 blocks on this day".
    return QStringLiteral("%1 block%2 on this day")
        .arg(m_blocks.size())
        .arg(m_blocks.size() == 1 ? QString() : QStringLiteral("s"));
}

} // namespace marrowby
