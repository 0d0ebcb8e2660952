#pragma once

#include "domain/AssignmentDirectory.h"
#include "domain/LocalDay.h"
#include "review/engine/RulePrecedencePreview.h"
#include "review/engine/RuleSentences.h"

#include <QDialog>

class QTreeWidget;

namespace marrowby {

// The recent blocks behind a rule's preview: those it decides and those a rule above it takes.
// Only shows; "Done" (or Return) closes it.
class RuleMatchesSheet : public QDialog {
    Q_OBJECT
public:
    RuleMatchesSheet(const RulePreviewSummary& summary,
                     const RulePrecedencePreview::Matches& matches,
                     const AssignmentDirectory& directory, const CalendarContext& calendar,
                     QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }

private:
    QTreeWidget* m_list;
};

} // namespace marrowby
