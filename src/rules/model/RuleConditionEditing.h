#pragma once

#include "rules/model/RuleConditionRow.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// What the condition editor does with its rows. Each change gives the complete new list in
// dimension order, or nothing when the list stays as it is; the editor never holds two rows of
// one dimension.
namespace rule_condition_editing {

// The first dimension, in dimension order, that no row uses.
std::optional<RuleConditionRow::Dimension> nextDimension(const QList<RuleConditionRow>& rows);
// Appends an empty row of the next free dimension.
std::optional<QList<RuleConditionRow>> addCondition(const QList<RuleConditionRow>& rows);
QList<RuleConditionRow> removeCondition(const QList<RuleConditionRow>& rows,
                                        RuleConditionRow::Dimension dimension);
// Moves the row's text to `dimension`, replacing a row that already had it.
std::optional<QList<RuleConditionRow>> changeDimension(const QList<RuleConditionRow>& rows,
                                                       const RuleConditionRow& row,
                                                       RuleConditionRow::Dimension dimension);
// Sets the value of the row of `dimension`, exactly as typed.
std::optional<QList<RuleConditionRow>> changeValue(const QList<RuleConditionRow>& rows,
                                                   RuleConditionRow::Dimension dimension,
                                                   const QString& value);

// The add button's help text: why it is disabled once every dimension is used.
QString addConditionHelp(const QList<RuleConditionRow>& rows);

extern const QString kCaption;         // under the rows
extern const QString kEditorHelp;      // on the whole editor
extern const QString kApplicationHelp; // on the application picker
extern const QString kChooseApplication;
extern const QString kRemoveHelp;
extern const QString kTitlePlaceholder;
extern const QString kDomainPlaceholder;
// Shown under a domain field whose text is not a host name.
extern const QString kInvalidDomain;

} // namespace rule_condition_editing

} // namespace marrowby
