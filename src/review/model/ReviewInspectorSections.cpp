/*
 * Builds the inspector's sections for the one selected subject: its kind, time rows, source rows
 * or a note, the reason behind its assignment, and short texts for targets, descriptions and the
 * selection summary. Every function works out its result afresh from the subject, the model and
 * the locale, and keeps no state between calls. Any subject without an item is treated as a block.
 * The source and reason sections build on `inspectorSourceDetails` and `inspectorSubjectKind`.
 */
#include "review/model/ReviewInspectorSections.h"

#include "domain/CaptureText.h"
#include "domain/DurationText.h"
#include "domain/EditRefusal.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTextFormatting.h"

namespace marrowby {

namespace {

QString notRecorded() {
    return QStringLiteral("Not recorded");
}

} // namespace

// Manual origin is tested before disposition, so a manual item reports `manualItem` whatever its
// disposition. For a block, the confirmed-with-assignment test comes first, so a block that also
// has a decision still reports `confirmedBlock`.
InspectorSubjectKind inspectorSubjectKind(const ReviewSubject& subject) {
    if (const ReviewedWorkItem* item = subject.item()) {
        if (item->origin() == ReviewedItemOrigin::manual)
            return InspectorSubjectKind::manualItem;
        return item->disposition() == ReviewedItemDisposition::ignored
                   ? InspectorSubjectKind::ignoredObservedItem
                   : InspectorSubjectKind::observedItem;
    }
    const SegmentReview& review = subject.block()->review;
    if (review.isConfirmedWithAssignment())
        return InspectorSubjectKind::confirmedBlock;
    return review.hasDecision() ? InspectorSubjectKind::correctedBlock
                                : InspectorSubjectKind::untouchedBlock;
}

QList<InspectorRow> inspectorTimeRows(const ReviewSubject& subject, const QLocale& locale,
                                      const QTimeZone& timeZone) {
    const ReviewTimeFormat format = reviewTimeFormat(locale, timeZone);
    return {
        {QStringLiteral("Start"), format.format(subject.start()), std::nullopt},
        {QStringLiteral("End"), format.format(subject.end()), std::nullopt},
        {QStringLiteral("Duration"), formattedDuration(subject.duration(), locale), std::nullopt},
    };
}

// Application, Window or document, and Domain always appear, showing "Not recorded" when absent.
// "Also" appears only when `alsoText` gives text, with the full share list as its tooltip. The
// limited-context row comes last.
QList<InspectorRow> inspectorSourceDetails(const ReviewSourcePresentation& source,
                                           const QLocale& locale) {
    QList<InspectorRow> rows;
    rows << InspectorRow{QStringLiteral("Application"), source.application.value_or(notRecorded()),
                         std::nullopt};
    if (const std::optional<QString> also = source.alsoText(locale))
        rows << InspectorRow{QStringLiteral("Also"), *also, shareListText(source.also, locale)};
    rows << InspectorRow{QStringLiteral("Window or document"),
                         source.windowContext.value_or(notRecorded()), std::nullopt};
    rows << InspectorRow{QStringLiteral("Domain"), source.domain.value_or(notRecorded()),
                         std::nullopt};
    if (!source.hasWindowContext)
        rows << InspectorRow{QStringLiteral("Work context is limited"),
                             QStringLiteral("No window title available"), std::nullopt};
    return rows;
}

// The caption is set on every path. An item gets either a note or rows, never both. Manual work is
// checked before evidence, so a manual item never consults `hasEvidence`.
InspectorSourceSection inspectorSourceSection(const ReviewModel& model,
                                              const ReviewSubject& subject, const QLocale& locale) {
    InspectorSourceSection section;
    section.caption = QStringLiteral(
        "Window titles and domains stay on this computer and are never written to an export.");
    if (const ReviewedWorkItem* item = subject.item()) {
        if (item->origin() == ReviewedItemOrigin::manual)
            section.note = QStringLiteral(
                "You entered this yourself. There is no observed evidence behind it.");
        else if (!model.hasEvidence(*item))
            section.note = QStringLiteral("Activity details were removed by Keep history.");
        else
            section.rows = inspectorSourceDetails(model.sourceEvidence(*item), locale);
    } else {
        // A block always gets rows, from its own presentation rather than from stored evidence.
        section.rows = inspectorSourceDetails(blockSourcePresentation(*subject.block()), locale);
    }
    return section;
}

// A reviewed item returns only the statement, so `showsRuleButton` is false and there is no
// footnote.
InspectorReasonSection inspectorReasonSection(const ReviewModel& model,
                                              const ReviewSubject& subject) {
    InspectorReasonSection section;
    const WorkBlock* block = subject.block();
    if (!block) {
        section.statement = QStringLiteral("This is a reviewed record. Rules are not applied to "
                                           "it, so later rule changes cannot move it.");
        return section;
    }
    section.explanation = model.assignmentExplanation(*block);
    // The statement only stands in when the model gives no explanation; an explained block has no
    // statement.
    if (!section.explanation)
        section.statement = QStringLiteral("No rule matched");
    // Only confirmed and corrected blocks get a footnote; untouched blocks fall to default.
    switch (inspectorSubjectKind(subject)) {
    case InspectorSubjectKind::confirmedBlock:
        section.footnote =
            QStringLiteral("You confirmed this. Later rule changes will not alter it.");
        break;
    case InspectorSubjectKind::correctedBlock:
        section.footnote = QStringLiteral("Your correction overrides the rule.");
        break;
    default:
        break;
    }
    return section;
}

// Both names must resolve. If one identifier is unknown or absent, the result is "Unassigned" even
// though an assignment exists.
QString assignmentTargetText(const ReviewModel& model,
                             const std::optional<AttributionAssignment>& assignment) {
    if (assignment) {
        const std::optional<QString> client = model.clientName(assignment->clientID);
        const std::optional<QString> project = model.projectName(assignment->projectID);
        if (client && project)
            return *client + QStringLiteral(" \u00b7 ") + *project;
    }
    return QStringLiteral("Unassigned");
}

std::optional<QString> subjectDescription(const ReviewSubject& subject) {
    if (const ReviewedWorkItem* item = subject.item())
        return item->description();
    return std::nullopt;
}

// Compares the cleaned forms, so a draft that differs only in what `normalizedContextText` removes
// does not count as a change. An absent stored description is passed through that function as
// well.
bool descriptionDiffers(const QString& draft, const std::optional<QString>& stored) {
    return normalizedContextText(draft) != normalizedContextText(stored);
}

// Example: count 1 and 4500 seconds gives "1 block · " followed by the formatted total. Count 0
// takes the plural: "0 blocks".
QString selectionSummaryText(qsizetype count, double seconds, const QLocale& locale) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" block") : QStringLiteral(" blocks")) +
           QStringLiteral(" \u00b7 ") + formattedTotalDuration(seconds, locale);
}

// Reuses the refusal text of `ignoredItemIsBusinessReadOnly`, so this note reads the same as the
// refusal that an edit of such work meets.
QString notWorkNote() {
    return ReviewedEditProblem::of(ReviewedEditProblem::Kind::ignoredItemIsBusinessReadOnly)
        .errorDescription();
}

QString restoreBeforeAssignmentNote() {
    return QStringLiteral("Restore this work before changing its assignment.");
}

} // namespace marrowby
