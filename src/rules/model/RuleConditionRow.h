#pragma once

#include "domain/RawEnum.h"
#include "domain/RuleMatch.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// One condition of a rule as the rules screen edits it: which criterion it sets and the text
// typed or chosen for it, untrimmed. A list holds at most one row per dimension.
struct RuleConditionRow {
    // The criteria, in the order rows are always shown and kept.
    enum class Dimension { application, windowTitle, domain };

    Dimension dimension = Dimension::windowTitle;
    QString value;

    // The rows that show `match`, in dimension order; values copied as stored.
    static QList<RuleConditionRow> rows(const RuleMatch& match);
    // The match the rows describe, cleaned by the match's normalizers; nothing when no row sets
    // a criterion, or when a domain row holds text that is not a host name (an address with a
    // scheme, a path or a port): such a rule would silently match any domain.
    static std::optional<RuleMatch> ruleMatch(const QList<RuleConditionRow>& rows);
    // Whether some domain row holds text that is not a host name.
    static bool hasInvalidDomain(const QList<RuleConditionRow>& rows);
    // The rows stably sorted in dimension order.
    static QList<RuleConditionRow> sorted(QList<RuleConditionRow> rows);

    bool operator==(const RuleConditionRow&) const = default;
};

MARROWBY_RAW_TEXTS(RuleConditionRow::Dimension, "application", "windowTitle", "domain")

inline size_t qHash(const RuleConditionRow& row, size_t seed = 0) {
    return qHashMulti(seed, row.dimension, row.value);
}

// "Application", "Window title", "Domain".
QString dimensionLabel(RuleConditionRow::Dimension dimension);
// "is" or "contains".
QString comparisonWord(RuleConditionRow::Dimension dimension);
// What a condition of the dimension compares, shown on its comparison picker.
QString comparisonHelp(RuleConditionRow::Dimension dimension);

} // namespace marrowby
