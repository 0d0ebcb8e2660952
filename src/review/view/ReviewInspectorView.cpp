/*
 * Builds and updates the review inspector. A stacked layout switches between an empty state and a
 * scrolling column. That column holds the rule suggestion card, the assignment section, and either
 * the one-subject or the several-subjects form. Model and workspace change signals all go to
 * `scheduleRefresh`, which merges them into one deferred `refresh`. `refresh` picks the page and
 * the form from the selected subjects and fills labels and buttons from the model's presentation
 * helpers. Button clicks call workspace or model operations, the asynchronous ones through
 * `startDetached`. The description draft is committed as soon as the selection changes, before the
 * deferred refresh shows the new subject.
 */
#include "review/view/ReviewInspectorView.h"

#include "app/AppNavigation.h"
#include "app/DetachedTask.h"
#include "design/ElidedText.h"
#include "design/EmptyState.h"
#include "design/GroupedSection.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "review/model/ReviewInspectorActions.h"
#include "review/model/ReviewInspectorSections.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewRuleSuggestionCard.h"
#include "review/model/ReviewStatePresentation.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewAssignmentControls.h"
#include "review/view/ReviewDescriptionField.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace marrowby {

namespace {

constexpr int kColumnMargin = 12;
// Subtracted on both sides, together with the column margin, when `arrangeButtonRows` measures the
// room for a row of buttons.
constexpr int kBoxPadding = 10; // the grouped section's own

// A word-wrapped label whose text can be selected with the mouse, used for every free-text line in
// the inspector.
QLabel* wrapped(const QString& text, TextStyle style, DynamicColor color) {
    QLabel* label = styledLabel(text, style, color);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A right-aligned wrapped value, used for the State row beside the assignment controls.
QLabel* valueLabel(const QString& text) {
    QLabel* label = wrapped(text, TextStyle::body, Palette::primaryText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton* makeButton(const QString& text, QWidget* parent) {
    auto* pushButton = new QPushButton(text, parent);
    // With auto-default off, the button never becomes the default button that a Return key would
    // press.
    pushButton->setAutoDefault(false);
    return pushButton;
}

void showButton(QPushButton* button, const InspectorButton& state) {
    button->setText(state.label);
    button->setEnabled(state.enabled);
    button->setToolTip(state.help);
}

// Shows the rows in the section's form. Rows with the same labels as those shown keep their
// widgets and change only the values that differ: a refresh that changes nothing touches
// nothing, and assistive technologies are told only of what did change.
void showRows(GroupedSection* section, const QList<InspectorRow>& rows) {
    QFormLayout* form = section->form();
    // Widgets are reused only when the row count matches and every label matches in order. Any
    // mismatch rebuilds the whole form.
    bool sameLabels = form->rowCount() == rows.size();
    for (int row = 0; sameLabels && row < rows.size(); ++row) {
        // If the label widget is not a `QLabel`, `qobject_cast` yields null, and that also forces
        // a rebuild.
        const auto* title =
            qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        sameLabels = title && title->text() == rows[row].label;
    }
    if (!sameLabels) {
        // Every existing row is removed before fresh `ElidedText` values are created for the new
        // rows.
        while (form->rowCount() > 0)
            form->removeRow(0);
        for (const InspectorRow& row : rows) {
            // Titles and paths can be long single words: they wrap and, past three lines (one
            // for the other applications), end in an ellipsis rather than widening the column.
            auto* value = new ElidedText(row.label == QStringLiteral("Also") ? 1 : 3);
            value->setText(row.value);
            section->addRow(row.label, value, row.help.value_or(QString()));
        }
        return;
    }
    for (int row = 0; row < rows.size(); ++row) {
        // In this branch the labels match rows that the rebuild branch created, and that branch
        // makes every field widget an `ElidedText`.
        auto* value = static_cast<ElidedText*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        value->setText(rows[row].value);
        // A missing help text becomes an empty string, which clears any tooltip left from a
        // previous subject on both the value and its label.
        const QString help = rows[row].help.value_or(QString());
        value->setToolTip(help);
        form->itemAt(row, QFormLayout::LabelRole)->widget()->setToolTip(help);
    }
}

// A line that is shown only while it has a text.
void showLine(QLabel* line, const std::optional<QString>& text) {
    // When the text is absent, the old text stays in the hidden label; only the visibility shows
    // that there is no text.
    if (text)
        line->setText(*text);
    line->setVisible(text.has_value());
}

} // namespace

ReviewInspectorView::ReviewInspectorView(ReviewWorkspace& workspace, AppNavigation& navigation,
                                         QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_navigation(navigation) {
    setMinimumWidth(260);
    setMaximumWidth(400);
    m_pages = new QStackedLayout(this);
    m_empty = new EmptyState(
        QStringLiteral("list.bullet.rectangle"), QStringLiteral("No block selected"),
        QStringLiteral(
            "Select a block in the timeline to assign it, describe it or change its time "
            "boundaries."),
        this);
    m_pages->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(QStringLiteral("Inspector"));
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to its fields, which it scrolls into view
    // The content widget tracks the viewport's width, so wrapped labels reflow when the column is
    // resized.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Horizontal scrolling is off, so content that is too wide has to wrap, elide or restack, as
    // `arrangeButtonRows` does for buttons.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kColumnMargin, kColumnMargin, kColumnMargin, kColumnMargin);
    column->setSpacing(14);
    m_scroll->setWidget(content);
    m_pages->addWidget(m_scroll);

    // The rule suggestion card.
    m_card =
        new GroupedSection(QStringLiteral("Use this assignment for similar activity?"), content);
    m_cardSentence = wrapped(QString(), TextStyle::body, Palette::primaryText);
    m_cardCoverage = wrapped(QString(), TextStyle::caption, Palette::secondaryText);
    m_card->lines()->addWidget(m_cardSentence);
    m_card->lines()->addWidget(m_cardCoverage);
    // Each row registered in `m_buttonRows` gets its direction switched by `arrangeButtonRows`
    // when the column is too narrow for it.
    auto* cardButtons = new QBoxLayout(QBoxLayout::LeftToRight);
    m_buttonRows << cardButtons;
    cardButtons->setSpacing(8);
    QPushButton* preview = makeButton(QStringLiteral("Preview\u2026"), m_card);
    preview->setToolTip(QStringLiteral("List the recent blocks this rule would match"));
    QPushButton* create = makeButton(QStringLiteral("Create Rule"), m_card);
    create->setToolTip(QStringLiteral("Save this rule and apply it to future activity"));
    QPushButton* notNow = makeButton(QStringLiteral("Not Now"), m_card);
    cardButtons->addWidget(preview);
    cardButtons->addWidget(create);
    cardButtons->addWidget(notNow);
    m_card->lines()->addLayout(cardButtons);
    column->addWidget(m_card);
    connect(preview, &QPushButton::clicked, this, [this] {
        // The suggestion is read again at click time, because it may have been dismissed or
        // replaced since the card was filled.
        if (const auto suggestion = visibleRuleSuggestion(m_workspace))
            previewRuleSuggestion(m_workspace, *suggestion);
    });
    connect(create, &QPushButton::clicked, this, [this] {
        if (const auto suggestion = visibleRuleSuggestion(m_workspace))
            startDetached(createRuleFromSuggestion(&m_workspace, *suggestion),
                          "Creating a rule from the suggestion");
    });
    connect(notNow, &QPushButton::clicked, this, [this] { dismissRuleSuggestion(m_workspace); });

    // Assignment, for one subject or several.
    m_assignmentSection = new GroupedSection(QStringLiteral("Assignment"), content);
    m_assignment = new ReviewAssignmentControls(workspace, m_assignmentSection);
    m_assignmentSection->lines()->addWidget(m_assignment);
    // The State row goes into the assignment controls' own form, so that it lines up with their
    // rows. `refresh` shows it only for a single subject.
    m_state = valueLabel(QString());
    m_stateLabel = new QLabel(QStringLiteral("State"));
    m_assignment->form()->insertRow(3, m_stateLabel, m_state);
    column->addWidget(m_assignmentSection);

    // The rest of the one-subject form.
    m_one = new QWidget(content);
    auto* one = new QVBoxLayout(m_one);
    one->setContentsMargins(0, 0, 0, 0);
    one->setSpacing(14);
    m_time = new GroupedSection(QStringLiteral("Time"), m_one);
    m_descriptionSection = new GroupedSection(QStringLiteral("Description"), m_one);
    m_description = new ReviewDescriptionField(m_descriptionSection);
    m_descriptionSection->lines()->addWidget(m_description);
    m_source = new GroupedSection(QStringLiteral("Source"), m_one);
    m_sourceNote = wrapped(QString(), TextStyle::caption, Palette::secondaryText);
    m_sourceCaption = wrapped(QString(), TextStyle::micro, Palette::secondaryText);
    m_source->lines()->addWidget(m_sourceNote);
    m_source->lines()->addWidget(m_sourceCaption);
    m_reason = new GroupedSection(QStringLiteral("Why this assignment"), m_one);
    m_reasonExplanation = wrapped(QString(), TextStyle::body, Palette::primaryText);
    m_showRule = makeButton(QStringLiteral("Show Rule"), m_reason);
    m_reasonStatement = wrapped(QString(), TextStyle::body, Palette::secondaryText);
    m_reasonFootnote = wrapped(QString(), TextStyle::caption, Palette::secondaryText);
    m_reason->lines()->addWidget(m_reasonExplanation);
    m_reason->lines()->addWidget(m_showRule, 0, Qt::AlignLeft);
    m_reason->lines()->addWidget(m_reasonStatement);
    m_reason->lines()->addWidget(m_reasonFootnote);
    connect(m_showRule, &QPushButton::clicked, this,
            [this] { m_navigation.navigate(SidebarDestination::rules); });
    auto* actions = new GroupedSection(QStringLiteral("Actions"), m_one);
    auto* actionRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_buttonRows << actionRow;
    actionRow->setSpacing(8);
    m_split = makeButton(QStringLiteral("Split\u2026"), actions);
    m_mergeWithNext = makeButton(QStringLiteral("Merge with Next"), actions);
    m_ignore = makeButton(QStringLiteral("Ignore"), actions);
    actionRow->addWidget(m_split);
    actionRow->addWidget(m_mergeWithNext);
    actionRow->addWidget(m_ignore);
    actions->lines()->addLayout(actionRow);
    // An untitled section holding the not-work note. `refreshOneSubject` shows it only for an
    // ignored observed item.
    m_notWorkSection = new GroupedSection(QString(), m_one);
    m_notWork = wrapped(marrowby::notWorkNote(), TextStyle::caption, Palette::secondaryText);
    m_notWorkSection->lines()->addWidget(m_notWork);
    // The casts give the initializer list a single element type.
    for (QWidget* section :
         {static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_descriptionSection),
          static_cast<QWidget*>(m_source), static_cast<QWidget*>(m_reason),
          static_cast<QWidget*>(actions), static_cast<QWidget*>(m_notWorkSection)})
        one->addWidget(section);
    column->addWidget(m_one);

    // The rest of the several-subjects form.
    m_several = new QWidget(content);
    auto* several = new QVBoxLayout(m_several);
    several->setContentsMargins(0, 0, 0, 0);
    auto* severalActions = new GroupedSection(QStringLiteral("Actions"), m_several);
    m_ignoreAll = makeButton(QStringLiteral("Ignore All"), severalActions);
    m_createRule = makeButton(QStringLiteral("Create Rule from Selection\u2026"), severalActions);
    m_merge = makeButton(QStringLiteral("Merge"), severalActions);
    // Takes the stretch beside the Merge button and shows the same help text that the button
    // carries as its tooltip.
    m_mergeExplanation = wrapped(QString(), TextStyle::caption, Palette::secondaryText);
    auto* mergeRow = new QHBoxLayout;
    mergeRow->setSpacing(8);
    mergeRow->addWidget(m_merge, 0, Qt::AlignVCenter);
    mergeRow->addWidget(m_mergeExplanation, 1, Qt::AlignVCenter);
    for (QPushButton* b : {m_ignoreAll, m_createRule})
        severalActions->lines()->addWidget(b, 0, Qt::AlignLeft);
    severalActions->lines()->addLayout(mergeRow);
    several->addWidget(severalActions);
    column->addWidget(m_several);
    column->addStretch();

    ReviewModel* model = workspace.model();
    connect(m_description, &ReviewDescriptionField::committed, this,
            [this](QUuid subjectID, QString text) {
                startDetached(commitDescription(&m_workspace, subjectID, text),
                              "Saving a description");
            });
    connect(m_split, &QPushButton::clicked, this, [this] { splitSelectedSubject(m_workspace); });
    connect(m_mergeWithNext, &QPushButton::clicked, this,
            [this] { startDetached(m_workspace.mergeWithNext(), "Merging with the next item"); });
    // The one-subject and several-subjects Ignore buttons share one handler, which toggles the
    // ignored state of the whole current selection.
    for (QPushButton* ignore : {m_ignore, m_ignoreAll})
        connect(ignore, &QPushButton::clicked, this, [this] {
            startDetached(m_workspace.runCommand(m_workspace.model()->toggleIgnored()), "Ignoring");
        });
    connect(m_createRule, &QPushButton::clicked, this,
            [this] { createRuleFromSelection(m_workspace, m_navigation); });
    // This Merge button calls the model's `mergeWithNext` directly, while the one-subject Merge
    // with Next button goes through the workspace.
    connect(m_merge, &QPushButton::clicked, this, [this] {
        startDetached(m_workspace.model()->mergeWithNext(), "Merging with the next item");
    });

    // Text typed for one subject is committed to it before another is shown.
    connect(model, &ReviewModel::selectedSubjectIDsChanged, this,
            &ReviewInspectorView::selectionAboutToChange);
    // The day's refresh re-announces an unchanged selection: nothing to show afresh then.
    connect(model, &ReviewModel::selectedSubjectIDsChanged, this, [this, model] {
        // If the empty page was shown, `m_refreshedSelection` is empty. A re-announced empty
        // selection is then equal to it and is skipped as well.
        if (model->selectedSubjectIDs() != m_refreshedSelection)
            scheduleRefresh();
    });
    // Every model change that can alter a row, a button or the card schedules a refresh. A burst
    // of such signals ends in one refresh.
    for (auto changed : {&ReviewModel::subjectsChanged, &ReviewModel::clientsChanged,
                         &ReviewModel::projectsChanged, &ReviewModel::rulesChanged,
                         &ReviewModel::namesChanged, &ReviewModel::ruleSuggestionChanged,
                         &ReviewModel::canEditChanged, &ReviewModel::workBlocksChanged})
        connect(model, changed, this, &ReviewInspectorView::scheduleRefresh);
    for (auto changed : {&ReviewWorkspace::isRuleSuggestionDismissedChanged,
                         &ReviewWorkspace::commandAvailabilityChanged})
        connect(&workspace, changed, this, &ReviewInspectorView::scheduleRefresh);
    // The first refresh runs synchronously, so the right page is in place before the widget is
    // first shown.
    refresh();
}

void ReviewInspectorView::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then the button rows are measured against the new viewport
    // width.
    QWidget::resizeEvent(event);
    arrangeButtonRows();
}

void ReviewInspectorView::arrangeButtonRows() {
    // A row of buttons wider than the column stacks them, so nothing is cut off at the edge.
    const int available = m_scroll->viewport()->width() - 2 * (kColumnMargin + kBoxPadding);
    for (QBoxLayout* row : std::as_const(m_buttonRows)) {
        int needed = 0;
        for (int index = 0; index < row->count(); ++index) {
            if (QWidget* widget = row->itemAt(index)->widget())
                needed += widget->sizeHint().width() + row->spacing();
        }
        row->setDirection(needed <= available ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // The alignment is set again after each direction change, so stacked buttons keep their
        // natural width at the left instead of stretching across the column.
        for (int index = 0; index < row->count(); ++index) {
            if (QWidget* widget = row->itemAt(index)->widget())
                row->setAlignment(widget, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}

QPushButton* ReviewInspectorView::button(const QString& text) const {
    // The search is recursive, so it also finds buttons of the hidden form. It matches the current
    // text, which `showButton` may have changed, and returns the first match.
    for (QPushButton* candidate : findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

bool ReviewInspectorView::showsOneSubject() const {
    // `isHidden` is used instead of `isVisible`, so the answer does not depend on whether the
    // inspector itself is on screen.
    return m_pages->currentWidget() == m_scroll && !m_one->isHidden();
}

bool ReviewInspectorView::showsSeveralSubjects() const {
    return m_pages->currentWidget() == m_scroll && !m_several->isHidden();
}

void ReviewInspectorView::selectionAboutToChange() {
    // The field commits to its own remembered subject ID, so the draft is saved to the subject it
    // was typed for, not to the newly selected one.
    m_description->commit();
}

void ReviewInspectorView::scheduleRefresh() {
    // All signals that arrive before the timer fires merge into the one pending refresh.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before `refresh` runs, so a change signalled during the refresh
        // schedules another one.
        m_refreshScheduled = false;
        refresh();
    });
}

void ReviewInspectorView::refresh() {
    const QList<ReviewSubject> selected = m_workspace.model()->selectedSubjects();
    if (selected.isEmpty()) {
        // Cleared so that any later selection, even an empty one re-announced, is compared against
        // the empty page that is now shown.
        m_refreshedSelection.clear();
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    m_pages->setCurrentWidget(m_scroll);
    // Other work starts at the top of its form.
    const QSet<QUuid> shown = m_workspace.model()->selectedSubjectIDs();
    // The scroll position is kept when the same set of subjects is refreshed. `m_shownSubjectIDs`
    // survives the empty page, so reselecting the same subjects afterwards also keeps it.
    if (shown != m_shownSubjectIDs) {
        // After the form's new rows are laid out, which may move the bar again.
        QTimer::singleShot(0, m_scroll,
                           [scroll = m_scroll] { scroll->verticalScrollBar()->setValue(0); });
    }
    m_shownSubjectIDs = shown;
    m_refreshedSelection = shown;
    // The card is refreshed for both forms, since it sits above either of them.
    refreshCard();
    m_assignment->setSubjects(selected);
    const bool one = selected.size() == 1;
    m_one->setVisible(one);
    m_several->setVisible(!one);
    m_stateLabel->setVisible(one);
    m_state->setVisible(one);
    if (one)
        refreshOneSubject();
    else
        refreshSeveralSubjects();
    // This runs after the buttons are filled, because their widths depend on the labels that were
    // just set.
    arrangeButtonRows();
}

void ReviewInspectorView::refreshCard() {
    const std::optional<RuleSuggestion> suggestion = visibleRuleSuggestion(m_workspace);
    // When hidden, the card keeps its old texts; they are replaced the next time a suggestion is
    // visible.
    m_card->setVisible(suggestion.has_value());
    if (!suggestion)
        return;
    m_cardSentence->setText(ruleSuggestionSentence(*m_workspace.model(), *suggestion));
    // The coverage line shows only when `ruleSuggestionCoverage` gives a text for the block count.
    const std::optional<QString> coverage = ruleSuggestionCoverage(suggestion->blockCount);
    m_cardCoverage->setText(coverage.value_or(QString()));
    m_cardCoverage->setVisible(coverage.has_value());
}

void ReviewInspectorView::refreshOneSubject() {
    const ReviewModel& model = *m_workspace.model();
    const ReviewSubject subject = model.selectedSubjects().first();
    // The default locale, used together with the model's calendar time zone to format the time
    // rows.
    const QLocale locale;
    const QTimeZone zone = model.calendarContext().timeZone();
    m_assignmentSection->setHeader(QStringLiteral("Assignment"));
    m_state->setText(reviewStateCaption(subject));

    showRows(m_time, inspectorTimeRows(subject, locale, zone));

    // The description is read-only while the subject is an ignored observed item; the not-work
    // note below shows in the same case.
    m_description->showSubject(subject, subject.isIgnoredObservedItem());

    const InspectorSourceSection source = inspectorSourceSection(model, subject, locale);
    showRows(m_source, source.rows);
    showLine(m_sourceNote, source.note);
    showLine(m_sourceCaption, source.caption);

    const InspectorReasonSection reason = inspectorReasonSection(model, subject);
    showLine(m_reasonExplanation, reason.explanation);
    m_showRule->setVisible(reason.showsRuleButton());
    showLine(m_reasonStatement, reason.statement);
    showLine(m_reasonFootnote, reason.footnote);

    const OneSubjectActions actions = oneSubjectActions(m_workspace);
    showButton(m_split, actions.split);
    showButton(m_mergeWithNext, actions.mergeWithNext);
    showButton(m_ignore, actions.ignore);
    m_notWorkSection->setVisible(subject.isIgnoredObservedItem());
}

void ReviewInspectorView::refreshSeveralSubjects() {
    const ReviewModel& model = *m_workspace.model();
    const QList<ReviewSubject> selected = model.selectedSubjects();
    // Durations are summed as seconds for the header. For example, blocks of 1800 and 600 give
    // 2400.
    double seconds = 0;
    for (const ReviewSubject& subject : selected)
        seconds += subject.duration();
    m_assignmentSection->setHeader(selectionSummaryText(selected.size(), seconds, QLocale()));
    const SeveralSubjectsActions actions = severalSubjectsActions(m_workspace);
    showButton(m_ignoreAll, actions.ignoreAll);
    showButton(m_createRule, actions.createRule);
    showButton(m_merge, actions.merge);
    // The merge help is also shown as a visible caption beside the button, not only as its
    // tooltip.
    m_mergeExplanation->setText(actions.merge.help);
}

} // namespace marrowby
