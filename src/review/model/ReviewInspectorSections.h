#pragma once

#include "domain/ReviewSubject.h"
#include "review/model/ReviewSourcePresentation.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace marrowby {

class ReviewModel;

// What the inspector shows about the one selected subject, section by section. Everything is
// computed afresh from the model; the view only lays it out.

// The six kinds of subject the inspector tells apart.
enum class InspectorSubjectKind {
    untouchedBlock,      // a block the user has not decided on
    correctedBlock,      // a block the user assigned or set aside, not confirmed
    confirmedBlock,      // a block the user confirmed with an assignment
    manualItem,          // work entered by hand
    observedItem,        // observed work made into a reviewed item
    ignoredObservedItem, // observed work the user marked as not work
};

InspectorSubjectKind inspectorSubjectKind(const ReviewSubject& subject);

// A labelled row; `help` is its tooltip.
struct InspectorRow {
    QString label;
    QString value;
    std::optional<QString> help;
    bool operator==(const InspectorRow&) const = default;
};

// "Start", "End" and "Duration" of the subject.
QList<InspectorRow> inspectorTimeRows(const ReviewSubject& subject, const QLocale& locale,
                                      const QTimeZone& timeZone);

// "Application", "Also" (only with other applications), "Window or document", "Domain" and,
// without any window recorded, "Work context is limited".
QList<InspectorRow> inspectorSourceDetails(const ReviewSourcePresentation& source,
                                           const QLocale& locale);

// The Source section: either a note standing in for the rows, or the rows; always the caption.
struct InspectorSourceSection {
    std::optional<QString> note;
    QList<InspectorRow> rows;
    QString caption;
    bool operator==(const InspectorSourceSection&) const = default;
};

InspectorSourceSection inspectorSourceSection(const ReviewModel& model,
                                              const ReviewSubject& subject, const QLocale& locale);

// The "Why this assignment" section.
struct InspectorReasonSection {
    // The rule's explanation, shown with "Show Rule".
    std::optional<QString> explanation;
    // Shown instead of an explanation ("No rule matched", the reviewed-record sentence).
    std::optional<QString> statement;
    // The last line of a corrected or confirmed block.
    std::optional<QString> footnote;
    bool showsRuleButton() const { return explanation.has_value(); }
    bool operator==(const InspectorReasonSection&) const = default;
};

InspectorReasonSection inspectorReasonSection(const ReviewModel& model,
                                              const ReviewSubject& subject);

// "Acme · Website" for an assignment whose client and project both have names, else
// "Unassigned".
QString assignmentTargetText(const ReviewModel& model,
                             const std::optional<AttributionAssignment>& assignment);

// The description a subject carries: an item's own, none for a block.
std::optional<QString> subjectDescription(const ReviewSubject& subject);

// Whether leaving the description field with `draft` must save it: only when it differs in
// substance (after cleaning) from what the subject stores.
bool descriptionDiffers(const QString& draft, const std::optional<QString>& stored);

// "3 blocks · 1h 15m": the number of subjects and their total time ("<1m" under a minute).
QString selectionSummaryText(qsizetype count, double seconds, const QLocale& locale);

// The note of work marked not work, and of assignment controls holding some.
QString notWorkNote();
QString restoreBeforeAssignmentNote();

} // namespace marrowby
