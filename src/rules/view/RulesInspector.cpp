/*
 * Shows and edits whatever subject() takes from the rules model, a stored rule or the draft, as a
 * two-page stack: an empty state when there is no subject and a scrolling form when there is one.
 * The When and Then sections are long-lived widgets that refresh fills again; the lower sections,
 * meaning the target explanation, the conflicts and the preview with the draft's buttons, are
 * deleted and rebuilt on every refresh. Edits change no local state: draft edits go at once to the
 * model's updateDraft calls, stored-rule edits go through editRule as detached tasks, and the new
 * values come back through the model's signals, which run refresh. m_filling keeps the Then
 * handlers quiet while refresh fills those widgets.
 */
#include "rules/view/RulesInspector.h"

#include "app/DetachedTask.h"
#include "design/EmptyState.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "review/engine/RuleSentences.h"
#include "rules/model/RulesModel.h"
#include "rules/model/RulesPresentation.h"
#include "rules/view/RuleConditionEditor.h"
#include "rules/view/RuleMatchesSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace marrowby {

using namespace rules_presentation;

namespace {

// A titled group box with a frame, used for every section.
QGroupBox* section(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setFlat(false);
    return box;
}

// A row that pushes the button to the trailing edge.
QHBoxLayout* trailingButton(QPushButton* button) {
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(button);
    return line;
}

} // namespace

RulesInspector::RulesInspector(RulesModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the empty state and page 1 the scroll area; showsSubject and refresh rely on this
    // order.
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    m_nothing = new EmptyState(QStringLiteral("arrow.triangle.branch"), kNothingSelectedTitle,
                               kNothingSelectedMessage, m_pages);
    m_pages->addWidget(m_nothing);

    auto* scroll = new QScrollArea(m_pages);
    scroll->setAccessibleName(QStringLiteral("Inspector"));
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to its fields, which it scrolls into view
    // The form follows the viewport's width, so word-wrapped labels wrap to the visible area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto* when = section(QStringLiteral("When"), form);
    auto* whenLayout = new QVBoxLayout(when);
    m_conditions = new RuleConditionEditor(when);
    whenLayout->addWidget(m_conditions);
    layout->addWidget(when);
    // A draft takes the rows as they are. A stored rule changes only when the rows make a
    // RuleMatch that differs from the stored one.
    connect(m_conditions, &RuleConditionEditor::changed, this,
            [this](const QList<RuleConditionRow>& rows) {
                const auto shown = subject(m_model);
                if (!shown)
                    return;
                if (shown->draft) {
                    m_model.updateDraftConditions(rows);
                    return;
                }
                const auto match = RuleConditionRow::ruleMatch(rows);
                // No surviving criterion, or an unusable domain: the stored rule stays as it is.
                if (!match || *match == shown->stored->match) {
                    // Sends the subject's stored conditions back to the editor, which keeps no
                    // list of its own.
                    refresh();
                    return;
                }
                // Copied into the editing lambda, which runs on the stored rule and owns its own
                // value.
                const RuleMatch newMatch = *match;
                startDetached(
                    m_model.editRule(shown->stored->id,
                                     [newMatch](AttributionRule& rule) { rule.match = newMatch; }),
                    "Changing a rule");
            });

    auto* then = section(QStringLiteral("Then"), form);
    auto* thenLayout = new QFormLayout(then);
    m_client = new QComboBox(then);
    m_client->setToolTip(QStringLiteral("Choose the client this rule bills work to"));
    m_project = new QComboBox(then);
    m_project->setToolTip(QStringLiteral("Choose the project under that client"));
    m_billable = new QCheckBox(QStringLiteral("Billable"), then);
    m_billable->setToolTip(QStringLiteral("Whether work this rule attributes is billable"));
    thenLayout->addRow(QStringLiteral("Client"), m_client);
    thenLayout->addRow(QStringLiteral("Project"), m_project);
    thenLayout->addRow(QString(), m_billable);
    layout->addWidget(then);
    // activated and clicked fire on user actions, not on the refills in refresh; m_filling guards
    // those refills as well.
    connect(m_client, &QComboBox::activated, this, &RulesInspector::setClient);
    connect(m_project, &QComboBox::activated, this, &RulesInspector::setProject);
    connect(m_billable, &QCheckBox::clicked, this, &RulesInspector::setBillable);

    // A separate container, so refreshLowerSections can empty it without touching the When and
    // Then sections.
    m_lower = new QWidget(form);
    m_lowerLayout = new QVBoxLayout(m_lower);
    m_lowerLayout->setContentsMargins(0, 0, 0, 0);
    m_lowerLayout->setSpacing(12);
    layout->addWidget(m_lower);
    layout->addStretch(1);
    scroll->setWidget(form);
    m_pages->addWidget(scroll);

    // Every listed signal refreshes the whole inspector: the form page and the lower sections.
    for (auto signal :
         {&RulesModel::rulesChanged, &RulesModel::draftChanged, &RulesModel::selectedRuleIDChanged,
          &RulesModel::clientsChanged, &RulesModel::projectsChanged, &RulesModel::previewChanged,
          &RulesModel::namesChanged, &RulesModel::observedApplicationsChanged})
        connect(&m_model, signal, this, &RulesInspector::refresh);
    refresh();
}

void RulesInspector::setApplicationChooser(std::function<std::optional<QString>()> chooser) {
    m_conditions->setApplicationChooser(std::move(chooser));
}

bool RulesInspector::showsSubject() const {
    return m_pages->currentIndex() == 1;
}

void RulesInspector::refresh() {
    const auto shown = subject(m_model);
    if (!shown) {
        // With no subject the empty page shows, and forgetting the last id makes the next subject
        // count as new.
        m_pages->setCurrentIndex(0);
        m_shownSubject.reset();
        return;
    }
    m_pages->setCurrentIndex(1);
    const AssignmentDirectory directory(m_model.clients(), m_model.projects());
    // A different id, or no earlier subject, starts the form over.
    const bool newSubject = m_shownSubject != shown->id();
    if (newSubject) {
        // A different rule: its fields start over from what is stored.
        m_conditions->setConditions({}, {});
    }
    m_conditions->setConditions(shown->conditions(),
                                m_model.applicationChoices(shown->application()));

    // Clearing and refilling the combo boxes must not be reported as the user's choice.
    m_filling = true;
    m_client->clear();
    for (const Client& client : directory.selectableClients(shown->clientID()))
        m_client->addItem(client.name, client.id);
    // findData gives −1 when the id is not offered, which leaves the combo box with no current
    // item.
    m_client->setCurrentIndex(m_client->findData(shown->clientID()));
    m_project->clear();
    for (const Project& project :
         directory.selectableProjects(shown->clientID(), shown->projectID()))
        m_project->addItem(project.name, project.id);
    m_project->setCurrentIndex(m_project->findData(shown->projectID()));
    // Only a new subject sets the checkbox; other refreshes leave it as it was last clicked or
    // set.
    if (newSubject)
        m_billable->setChecked(effectiveBillable(*shown, directory));
    m_filling = false;
    // Recorded after filling, for the next refresh's comparison.
    m_shownSubject = shown->id();
    refreshLowerSections();
}

void RulesInspector::refreshLowerSections() {
    const auto shown = subject(m_model);
    // Empties the lower layout. deleteLater defers each widget's deletion to the event loop, so a
    // button whose click led to this refresh is not destroyed inside its own signal.
    while (QLayoutItem* item = m_lowerLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // These widgets are going away; the preview section below creates them again when there is a
    // subject.
    m_showMatches = m_cancel = m_addRule = nullptr;
    if (!shown)
        return;
    const AssignmentDirectory directory(m_model.clients(), m_model.projects());

    if (const auto explanation = targetExplanation(*shown, directory)) {
        auto* box = section(QStringLiteral("Attributes nothing"), m_lower);
        auto* layout = new QVBoxLayout(box);
        auto* text = styledLabel(*explanation, TextStyle::body, Palette::primaryText, box);
        text->setWordWrap(true);
        layout->addWidget(text);
        auto* archived = new QPushButton(QStringLiteral("Show Archived Projects"), box);
        // The callbacks are optional: with none set, these buttons do nothing.
        connect(archived, &QPushButton::clicked, this, [this] {
            if (onOpenArchivedProjects)
                onOpenArchivedProjects();
        });
        layout->addLayout(trailingButton(archived));
        m_lowerLayout->addWidget(box);
    }

    const QList<ConflictRow> conflicts = conflictRows(m_model, *shown);
    if (!conflicts.isEmpty()) {
        auto* box = section(QStringLiteral("Conflicts"), m_lower);
        auto* layout = new QVBoxLayout(box);
        for (const ConflictRow& conflict : conflicts) {
            auto* row = new QVBoxLayout;
            row->setSpacing(6);
            auto* summary =
                styledLabel(conflict.summary, TextStyle::body, Palette::primaryText, box);
            summary->setWordWrap(true);
            auto* verdict =
                styledLabel(conflict.verdict, TextStyle::caption, Palette::secondaryText, box);
            verdict->setWordWrap(true);
            auto* show = new QPushButton(conflict.buttonTitle, box);
            // Each conflict's button captures its own rule id.
            const QUuid other = conflict.otherRuleID;
            connect(show, &QPushButton::clicked, this, [this, other] {
                if (onRequestSelection)
                    onRequestSelection(other);
            });
            row->addWidget(summary);
            row->addWidget(verdict);
            row->addLayout(trailingButton(show));
            layout->addLayout(row);
        }
        m_lowerLayout->addWidget(box);
    }

    auto* preview = section(QStringLiteral("Preview"), m_lower);
    auto* previewLayout = new QVBoxLayout(preview);
    // A subject the preview has no entry for gets default-constructed counts.
    const RulePreviewSummary summary{
        m_model.preview().countsByRule().value(shown->id(), RulePrecedencePreview::Counts{}),
        RulesModel::kPreviewWindowDays};
    for (const QString& line : summary.text()) {
        auto* label = styledLabel(line, TextStyle::body, Palette::primaryText, preview);
        label->setWordWrap(true);
        previewLayout->addWidget(label);
    }
    m_showMatches = new QPushButton(QStringLiteral("Show Matches\u2026"), preview);
    connect(m_showMatches, &QPushButton::clicked, this, &RulesInspector::showMatches);
    previewLayout->addLayout(trailingButton(m_showMatches));
    if (shown->draft) {
        m_cancel = new QPushButton(QStringLiteral("Cancel"), preview);
        m_addRule = new QPushButton(QStringLiteral("Add Rule"), preview);
        // Add Rule is disabled while the draft cannot be committed, and its tooltip comes from
        // addRuleHelp.
        m_addRule->setEnabled(m_model.canCommitDraft());
        m_addRule->setToolTip(addRuleHelp(m_model));
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancelDraft(); });
        connect(m_addRule, &QPushButton::clicked, this, &RulesInspector::addRule);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        actions->addWidget(m_cancel);
        actions->addWidget(m_addRule);
        previewLayout->addLayout(actions);
    }
    m_lowerLayout->addWidget(preview);
}

QStringList RulesInspector::sectionTexts() const {
    QStringList texts;
    // Label texts come first, then group titles, gathered from whatever m_lower holds at the
    // moment.
    for (QLabel* label : m_lower->findChildren<QLabel*>())
        texts << label->text();
    for (QGroupBox* box : m_lower->findChildren<QGroupBox*>())
        texts << box->title();
    return texts;
}

void RulesInspector::addRule() {
    // The focused field's typed text goes into the draft first, so the check below sees it.
    m_conditions->commitEditing();
    if (!m_model.canCommitDraft())
        return;
    startDetached(m_model.commitDraft(), "Adding a rule");
}

void RulesInspector::showMatches() {
    const auto shown = subject(m_model);
    if (!shown)
        return;
    const RulePreviewSummary summary{
        m_model.preview().countsByRule().value(shown->id(), RulePrecedencePreview::Counts{}),
        RulesModel::kPreviewWindowDays};
    auto* sheet =
        new RuleMatchesSheet(summary, m_model.preview().matchesByRule().value(shown->id()),
                             AssignmentDirectory(m_model.clients(), m_model.projects()),
                             m_model.calendarContext(), this);
    // Parented to the inspector and deleted on close; open() shows it window-modal and returns at
    // once.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setObjectName(QStringLiteral("ruleMatchesSheet"));
    sheet->open();
}

void RulesInspector::keyPressEvent(QKeyEvent* event) {
    const auto shown = subject(m_model);
    // Escape and Return act here only for a draft; for anything else the base class handles the
    // key.
    if (shown && shown->draft) {
        if (event->key() == Qt::Key_Escape) {
            m_model.cancelDraft();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            addRule();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void RulesInspector::setClient(int index) {
    const auto shown = subject(m_model);
    // An index below 0 means no item was chosen.
    if (m_filling || !shown || index < 0)
        return;
    const QUuid clientID = m_client->itemData(index).toUuid();
    const AssignmentDirectory directory(m_model.clients(), m_model.projects());
    // A new client brings the first project the directory offers for it, or no project when it
    // offers none.
    const QList<Project> offered = directory.selectableProjects(clientID, std::nullopt);
    const std::optional<QUuid> projectID =
        offered.isEmpty() ? std::nullopt : std::optional(offered.first().id);
    if (shown->draft) {
        // A null billable leaves the draft's billable setting as it is.
        m_model.updateDraftTarget(clientID, projectID, std::nullopt);
        return;
    }
    auto editing = m_model.editRule(shown->id(), [clientID, projectID](AttributionRule& rule) {
        rule.clientID = clientID;
        // With no project offered, the stored rule keeps its old project id under the new client.
        if (projectID)
            rule.projectID = *projectID;
    });
    startDetached(std::move(editing), "Changing a rule");
}

void RulesInspector::setProject(int index) {
    const auto shown = subject(m_model);
    if (m_filling || !shown || index < 0)
        return;
    const QUuid projectID = m_project->itemData(index).toUuid();
    if (shown->draft) {
        // A null client keeps the draft's current client.
        m_model.updateDraftTarget(std::nullopt, projectID, std::nullopt);
        return;
    }
    startDetached(
        m_model.editRule(shown->id(),
                         [projectID](AttributionRule& rule) { rule.projectID = projectID; }),
        "Changing a rule");
}

void RulesInspector::setBillable(bool billable) {
    const auto shown = subject(m_model);
    if (m_filling || !shown)
        return;
    if (shown->draft) {
        // A present outer optional is what marks billable as changed; the calls in setClient and
        // setProject pass an empty one.
        m_model.updateDraftTarget(std::nullopt, std::nullopt,
                                  std::optional<std::optional<bool>>(billable));
        return;
    }
    // A stored rule gets the clicked value as its billable override.
    startDetached(
        m_model.editRule(shown->id(),
                         [billable](AttributionRule& rule) { rule.billableOverride = billable; }),
        "Changing a rule");
}

} // namespace marrowby
