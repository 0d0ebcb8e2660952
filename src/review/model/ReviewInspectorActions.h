#pragma once

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

class AppNavigation;
class ReviewWorkspace;

// A button of the inspector's "Actions" section: whether it can run and what its tooltip says.
struct InspectorButton {
    QString label;
    bool enabled = false;
    QString help;
    bool operator==(const InspectorButton&) const = default;
};

// The buttons for one selected subject: "Split…", "Merge with Next", "Ignore".
struct OneSubjectActions {
    InspectorButton split;
    InspectorButton mergeWithNext;
    InspectorButton ignore;
    bool operator==(const OneSubjectActions&) const = default;
};

// The buttons for several: "Ignore All", "Create Rule from Selection…", "Merge", and the
// explanation shown beside "Merge" (its help).
struct SeveralSubjectsActions {
    InspectorButton ignoreAll;
    InspectorButton createRule;
    InspectorButton merge;
    bool operator==(const SeveralSubjectsActions&) const = default;
};

OneSubjectActions oneSubjectActions(const ReviewWorkspace& workspace);
SeveralSubjectsActions severalSubjectsActions(const ReviewWorkspace& workspace);

// "Split…": opens the split sheet for the one selected subject.
void splitSelectedSubject(ReviewWorkspace& workspace);
// "Create Rule from Selection…": hands the selection's rule to the rules screen.
void createRuleFromSelection(ReviewWorkspace& workspace, AppNavigation& navigation);

// Saves a description typed for `subjectID`, which need not be selected any more: text typed
// before the selection moved still lands on the work it was typed for. An edit still running
// is waited for, so the text is not dropped. Shows the rule suggestion again first.
QCoro::Task<void> commitDescription(ReviewWorkspace* workspace, QUuid subjectID,
                                    std::optional<QString> text);

} // namespace marrowby
