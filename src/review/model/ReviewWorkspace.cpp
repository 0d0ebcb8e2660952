/*
 * Keeps the review window's state beside a ReviewModel and derives command availability from both.
 * The constructor wires each model signal that availability reads, and the on-screen flag, to
 * availabilityInputChanged. That method recomputes availability and emits
 * commandAvailabilityChanged only when the value differs from the last one announced. Plain
 * setters go through assignIfChanged, while focus and scroll requests bump counters so repeated
 * requests still reach the view. Edits run as coroutines through runCommand, which copies the
 * model's edit notice afterwards if the workspace still exists.
 */
#include "review/model/ReviewWorkspace.h"

#include "app/AssignIfChanged.h"
#include "review/model/ReviewModel.h"

#include <QPointer>

namespace marrowby {

ReviewWorkspace::ReviewWorkspace(ReviewModel* model, QObject* parent)
    : QObject(parent), m_model(model) {
    // Every model field the availability reads.
    for (auto changed : {&ReviewModel::selectedDayChanged, &ReviewModel::subjectsChanged,
                         &ReviewModel::selectedSubjectIDsChanged, &ReviewModel::summaryChanged,
                         &ReviewModel::dayStatusChanged, &ReviewModel::eligibilityChanged,
                         &ReviewModel::itemsChanged, &ReviewModel::canEditChanged})
        connect(model, changed, this, &ReviewWorkspace::availabilityInputChanged);
    // The on-screen flag feeds isReviewOnScreen and canExport, so its change must recompute
    // availability too.
    connect(this, &ReviewWorkspace::isReviewOnScreenChanged, this,
            &ReviewWorkspace::availabilityInputChanged);
}

void ReviewWorkspace::availabilityInputChanged() {
    // The day's refresh always re-announces the selection; menus and toolbars rebuilt for an
    // unchanged availability would only cost a repaint.
    ReviewCommandAvailability availability = commandAvailability();
    // m_notifiedAvailability starts empty, so the first call always emits.
    if (availability == m_notifiedAvailability)
        return;
    m_notifiedAvailability = std::move(availability);
    emit commandAvailabilityChanged();
}

void ReviewWorkspace::setReviewOnScreen(bool onScreen) {
    assignIfChanged(this, m_isReviewOnScreen, onScreen, &ReviewWorkspace::isReviewOnScreenChanged);
}

void ReviewWorkspace::setSearchText(const QString& text) {
    assignIfChanged(this, m_searchText, text, &ReviewWorkspace::searchTextChanged);
}

void ReviewWorkspace::requestSearchFocus() {
    // The counter grows on every call, so a second Find in a row is still a new value for the
    // search field.
    ++m_searchFocusRequest;
    emit searchFocusRequestChanged();
}

void ReviewWorkspace::setSheet(const std::optional<ReviewSheet>& sheet) {
    assignIfChanged(this, m_sheet, sheet, &ReviewWorkspace::sheetChanged);
}

void ReviewWorkspace::setInspectorPresented(bool presented) {
    assignIfChanged(this, m_isInspectorPresented, presented,
                    &ReviewWorkspace::isInspectorPresentedChanged);
}

void ReviewWorkspace::toggleInspector() {
    // Emits directly, so listeners hear every toggle.
    m_isInspectorPresented = !m_isInspectorPresented;
    emit isInspectorPresentedChanged();
}

void ReviewWorkspace::setRuleSuggestionDismissed(bool dismissed) {
    assignIfChanged(this, m_isRuleSuggestionDismissed, dismissed,
                    &ReviewWorkspace::isRuleSuggestionDismissedChanged);
}

void ReviewWorkspace::setCommandNotice(const std::optional<QString>& text) {
    assignIfChanged(this, m_commandNotice, text, &ReviewWorkspace::commandNoticeChanged);
}

ReviewCommandAvailability ReviewWorkspace::commandAvailability() const {
    const QList<ReviewSubject> selected = m_model->selectedSubjects();
    const bool canEdit = m_model->canEdit();
    ReviewCommandAvailability availability;
    availability.isReviewOnScreen = m_isReviewOnScreen;
    availability.canGoToToday = !m_model->isSelectedDayToday();
    availability.canGoToUnresolved = m_model->summary().unresolvedBlockCount > 0;
    availability.canAddMissingWork = canEdit;
    // Split needs exactly one selected subject. A subject with no reviewed item can always be
    // split; a reviewed item only when it is manual or not ignored, so an ignored observed item
    // cannot.
    if (canEdit && selected.size() == 1) {
        const ReviewSubject& subject = selected.first();
        const ReviewedWorkItem* item = subject.item();
        availability.canSplit = !item || item->origin() == ReviewedItemOrigin::manual ||
                                item->disposition() != ReviewedItemDisposition::ignored;
    }
    if (canEdit) {
        // Merge is offered only when candidates exist and the model finds no problem with them;
        // the candidates become a set, so their order does not affect the check.
        if (const std::optional<QList<QUuid>> candidates = mergeCandidateIDs())
            availability.canMergeWithNext =
                !m_model->mergeProblem(QSet<QUuid>(candidates->cbegin(), candidates->cend()));
    }
    availability.canIgnore = canEdit && m_model->canIgnoreSelection();
    availability.canMarkReadyToBill = canEdit &&
                                      m_model->dayStatus() == ReviewedDayStatus::notReady &&
                                      m_model->eligibility().isEligible();
    // Export does not depend on canEdit: it needs the review on screen and at least one item.
    availability.canExport = m_isReviewOnScreen && !m_model->items().isEmpty();
    return availability;
}

std::optional<QList<QUuid>> ReviewWorkspace::mergeCandidateIDs() const {
    const QList<ReviewSubject>& subjects = m_model->subjects();
    const QSet<QUuid>& selected = m_model->selectedSubjectIDs();
    if (selected.isEmpty() || subjects.isEmpty())
        return std::nullopt;
    // Walks from the end to find the last selected subject in subject order. With subjects A, B, C
    // and A and B selected, the candidates are A, B and C; with C selected nothing follows, so the
    // result is empty.
    for (qsizetype index = subjects.size() - 1; index >= 0; --index) {
        if (!selected.contains(subjects[index].id()))
            continue;
        if (index == subjects.size() - 1)
            return std::nullopt;
        // Taken from a set, the selected identifiers come in no fixed order; only the appended
        // next subject has a fixed place, the last.
        QList<QUuid> candidates(selected.cbegin(), selected.cend());
        candidates << subjects[index + 1].id();
        return candidates;
    }
    // Reached when no selected identifier belongs to any current subject.
    return std::nullopt;
}

void ReviewWorkspace::goToUnresolved(int direction) {
    if (!commandAvailability().canGoToUnresolved)
        return;
    m_model->selectNextUnresolved(direction);
    const QList<ReviewSubject> selected = m_model->selectedSubjects();
    // The scroll is asked for only when the move leaves exactly one subject selected.
    if (selected.size() != 1)
        return;
    // Pre-incrementing gives each request a fresh token, the first being 1.
    m_scrollRequest = ScrollRequest{selected.first().id(), ++m_scrollToken};
    emit scrollRequestChanged();
}

void ReviewWorkspace::beginSplit() {
    const QList<ReviewSubject> selected = m_model->selectedSubjects();
    if (selected.size() == 1)
        setSheet(ReviewSheet::split(selected.first().id()));
}

void ReviewWorkspace::presentInspector() {
    setInspectorPresented(true);
    // The focus counter grows even when the inspector was already shown, so asking again still
    // moves the focus.
    ++m_inspectorFocusRequest;
    emit inspectorFocusRequestChanged();
}

void ReviewWorkspace::selectSubject(const QUuid& id) {
    for (const ReviewSubject& subject : m_model->subjects()) {
        if (subject.id() == id) {
            // Replaces the whole selection; an unknown identifier leaves the selection as it was.
            m_model->setSelectedSubjectIDs({id});
            return;
        }
    }
}

QCoro::Task<void> ReviewWorkspace::runCommand(QCoro::Task<void> edit) {
    // The workspace may be destroyed while the edit is suspended; the guarded pointer keeps the
    // line after the await from touching it then.
    QPointer<ReviewWorkspace> self(this);
    co_await std::move(edit);
    if (self)
        setCommandNotice(m_model->editNotice());
}

QCoro::Task<void> ReviewWorkspace::mergeWithNext() {
    // The selection is set to the candidates before the model's merge starts, so the merge acts on
    // the same set the availability was checked against.
    if (const std::optional<QList<QUuid>> candidates = mergeCandidateIDs())
        m_model->setSelectedSubjectIDs(QSet<QUuid>(candidates->cbegin(), candidates->cend()));
    co_await runCommand(m_model->mergeWithNext());
}

} // namespace marrowby
