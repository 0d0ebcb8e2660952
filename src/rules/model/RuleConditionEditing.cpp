/*
 * Provides the condition editor's row operations as pure functions: each takes the current rows
 * and returns a new list, sorted by RuleConditionRow::sorted, or nullopt when there is nothing to
 * change. Because each dimension appears in at most one row, rows are looked up and replaced by
 * dimension rather than by position. The strings defined here are the fixed captions, help texts
 * and placeholders shown in the editor.
 */
#include "rules/model/RuleConditionEditing.h"

#include <algorithm>

namespace marrowby::rule_condition_editing {

using Dimension = RuleConditionRow::Dimension;

const QString kCaption = QStringLiteral("A block matches when all conditions match.");
const QString kEditorHelp =
    QStringLiteral("What this rule matches \u2014 the application, the window title or the domain");
const QString kApplicationHelp =
    QStringLiteral("The applications this computer has recorded work in");
const QString kChooseApplication = QStringLiteral("Choose Application\u2026");
const QString kRemoveHelp = QStringLiteral("Remove this condition");
const QString kTitlePlaceholder = QStringLiteral("Text in the title");
const QString kDomainPlaceholder = QStringLiteral("example.com");
const QString kInvalidDomain =
    QStringLiteral("A domain is a host name such as example.com, without \u201Chttps://\u201D, a "
                   "path or a port.");

namespace {

bool uses(const QList<RuleConditionRow>& rows, Dimension dimension) {
    // This is a linear scan, which is cheap because a list has at most three rows.
    return std::any_of(rows.begin(), rows.end(),
                       [&](const RuleConditionRow& row) { return row.dimension == dimension; });
}

} // namespace

// The dimensions are tried in enum order; for example, rows holding only application give
// windowTitle, and rows holding all three give nullopt.
std::optional<Dimension> nextDimension(const QList<RuleConditionRow>& rows) {
    for (Dimension dimension : allCases<Dimension>()) {
        if (!uses(rows, dimension))
            return dimension;
    }
    return std::nullopt;
}

std::optional<QList<RuleConditionRow>> addCondition(const QList<RuleConditionRow>& rows) {
    const auto dimension = nextDimension(rows);
    // With every dimension already used, no row is added and the button's help text explains why.
    if (!dimension)
        return std::nullopt;
    QList<RuleConditionRow> result = rows;
    result.append(RuleConditionRow{*dimension, QString()});
    return RuleConditionRow::sorted(result);
}

// Removing a dimension that no row has returns a sorted copy of the same rows, not nullopt.
QList<RuleConditionRow> removeCondition(const QList<RuleConditionRow>& rows, Dimension dimension) {
    QList<RuleConditionRow> result;
    for (const RuleConditionRow& row : rows) {
        if (row.dimension != dimension)
            result.append(row);
    }
    return RuleConditionRow::sorted(result);
}

std::optional<QList<RuleConditionRow>> changeDimension(const QList<RuleConditionRow>& rows,
                                                       const RuleConditionRow& row,
                                                       Dimension dimension) {
    // Choosing the row's current dimension is not a change.
    if (dimension == row.dimension)
        return std::nullopt;
    QList<RuleConditionRow> result;
    for (const RuleConditionRow& other : rows) {
        // Both the edited row and any row already holding the target dimension are dropped. For
        // example, {application "x", windowTitle "y"} with the application row moved to
        // windowTitle gives [windowTitle "x"].
        if (other.dimension != row.dimension && other.dimension != dimension)
            result.append(other);
    }
    result.append(RuleConditionRow{dimension, row.value});
    return RuleConditionRow::sorted(result);
}

std::optional<QList<RuleConditionRow>> changeValue(const QList<RuleConditionRow>& rows,
                                                   Dimension dimension, const QString& value) {
    // The value is stored untrimmed; setting the same value still returns a list rather than
    // nullopt.
    QList<RuleConditionRow> result = rows;
    const auto found = std::find_if(result.begin(), result.end(), [&](const RuleConditionRow& row) {
        return row.dimension == dimension;
    });
    // There is no row of that dimension, so there is nothing to edit.
    if (found == result.end())
        return std::nullopt;
    found->value = value;
    return RuleConditionRow::sorted(result);
}

// This uses the same test as addCondition, so the help text matches whether adding would succeed.
QString addConditionHelp(const QList<RuleConditionRow>& rows) {
    return nextDimension(rows) ? QStringLiteral("Add a condition")
                               : QStringLiteral("Every dimension is already used");
}

} // namespace marrowby::rule_condition_editing
