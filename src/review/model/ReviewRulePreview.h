#pragma once

#include "domain/RuleMatch.h"
#include "domain/WorkBlock.h"
#include "review/model/ReviewInspectorSections.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace marrowby {

class ReviewModel;

// What the rule preview sheet lists: the day's derived blocks that a rule's match would catch,
// tested segment by segment with the same predicate the attribution engine uses. Reviewed
// items never appear; a block's state does not matter.
class ReviewRulePreview {
public:
    ReviewRulePreview(const ReviewModel& model, RuleMatch match);

    static QString title() { return QStringLiteral("Rule Preview"); }
    // "using Mail", "example.com page contains “Invoice”".
    QString matchPhrase() const;
    const QList<WorkBlock>& matchingBlocks() const { return m_blocks; }
    // One row per block: "09:00–09:30" and its current target ("Acme · Website", "Unassigned").
    QList<InspectorRow> rows(const QLocale& locale, const QTimeZone& timeZone) const;
    // "No block on this day matches this rule." when nothing matches.
    std::optional<QString> emptyText() const;
    // "1 block on this day", "4 blocks on this day"; none when nothing matches.
    std::optional<QString> countText() const;

private:
    const ReviewModel& m_model;
    RuleMatch m_match;
    QList<WorkBlock> m_blocks;
};

} // namespace marrowby
