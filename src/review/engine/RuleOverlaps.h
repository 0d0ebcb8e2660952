#pragma once

#include "domain/AttributionRule.h"
#include "domain/Project.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

namespace marrowby {

// Enabled attribution rules that compete for the same work, judged from the rules alone: both
// conditions could hold for one segment and the targets differ. Symmetric; a rule never lists
// itself, and a rule without conflicts has no entry. Disabled rules take no part.
QHash<QUuid, QSet<QUuid>> ruleOverlaps(const QList<AttributionRule>& rules,
                                       const QList<Project>& projects);

// The enabled rules that lose such a conflict to a rule earlier in precedence order.
QSet<QUuid> ruleListEntries(const QList<AttributionRule>& rules, const QList<Project>& projects);

} // namespace marrowby
