/*
 * Binds the client, project and billable controls to the selected subjects through
 * ReviewAssignmentChoices. The choices are rebuilt from the model's clients and projects on every
 * refresh and every choice, so the entries always match current data. A user choice maps the
 * picked identifier to an assignment, starts it as a detached model edit and then refreshes. The
 * refresh writes the model's current values back into the controls with their signals blocked.
 * Pickers carry identifiers as strings in item data, with the empty string standing for the entry
 * that has none.
 */
#include "review/view/ReviewAssignmentControls.h"

#include "app/DetachedTask.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "review/model/ReviewAssignmentChoices.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace marrowby {

namespace {

// Label and control share the help text, and the control takes the label's text as its accessible
// name; plain text keeps names from being read as markup.
QLabel* rowLabel(const QString& text, const QString& help, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setToolTip(help);
    label->setBuddy(buddy);
    buddy->setToolTip(help);
    buddy->setAccessibleName(text);
    return label;
}

} // namespace

void fillPicker(QComboBox* picker, const QList<PickerEntry>& entries, int current) {
    // An open list is left alone: refilling it would close it under the user's pointer.
    if (picker->view()->isVisible())
        return;
    const QSignalBlocker blocker(picker);
    // Entries are compared by text and identifier string, and only a difference clears and refills
    // the list, so an unchanged list keeps its items.
    bool same = picker->count() == entries.size();
    for (int index = 0; same && index < entries.size(); ++index) {
        same = picker->itemText(index) == entries[index].text &&
               picker->itemData(index).toString() ==
                   (entries[index].id ? entries[index].id->toString() : QString());
    }
    if (!same) {
        picker->clear();
        for (const PickerEntry& entry : entries)
            picker->addItem(entry.text, entry.id ? entry.id->toString() : QString());
    }
    // The index is set even when the list is unchanged, because the current entry can move while
    // the entries stay the same.
    picker->setCurrentIndex(current);
}

std::optional<QUuid> pickedID(const QComboBox* picker, int index) {
    // Empty data, as on the entry without an identifier, gives none.
    const QString text = picker->itemData(index).toString();
    if (text.isEmpty())
        return std::nullopt;
    return QUuid::fromString(text);
}

ReviewAssignmentControls::ReviewAssignmentControls(ReviewWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_form(new QFormLayout(this)),
      m_client(new QComboBox(this)), m_project(new QComboBox(this)),
      m_billableToggle(new QCheckBox(this)), m_billablePicker(new QComboBox(this)),
      m_note(styledLabel(QString(), TextStyle::caption, Palette::secondaryText, this)) {
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_form->setHorizontalSpacing(10);
    m_form->setVerticalSpacing(8);
    // A minimum of eight characters of content keeps a long name from widening the form.
    for (QComboBox* picker : {m_client, m_project, m_billablePicker}) {
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(8);
    }
    m_form->addRow(rowLabel(QStringLiteral("Client"),
                            QStringLiteral("Assign this work to a client"), m_client),
                   m_client);
    m_form->addRow(rowLabel(QStringLiteral("Project"),
                            QStringLiteral("Assign this work to a project under that client"),
                            m_project),
                   m_project);
    auto* billable = new QWidget(this);
    auto* billableLayout = new QHBoxLayout(billable);
    billableLayout->setContentsMargins(0, 0, 0, 0);
    billableLayout->addWidget(m_billableToggle);
    billableLayout->addWidget(m_billablePicker, 1);
    m_billableLabel = rowLabel(QStringLiteral("Billable"), QString(), m_billableToggle);
    m_form->addRow(m_billableLabel, billable);
    m_billablePicker->setAccessibleName(QStringLiteral("Billable"));
    // The picker is filled once with fixed texts, and refresh selects by the integer of
    // BillableChoice, so the order of these texts must match that enumeration.
    for (const QString& text : ReviewAssignmentChoices::billableChoiceTexts())
        m_billablePicker->addItem(text);
    m_note->setWordWrap(true);
    m_form->addRow(m_note);

    connect(m_client, &QComboBox::activated, this, &ReviewAssignmentControls::chooseClient);
    connect(m_project, &QComboBox::activated, this, &ReviewAssignmentControls::chooseProject);
    connect(m_billablePicker, &QComboBox::activated, this,
            &ReviewAssignmentControls::chooseBillable);
    connect(m_billableToggle, &QCheckBox::clicked, this, [this](bool on) {
        // The refresh right after starting the edit shows the model's value as it stands at that
        // moment.
        startDetached(m_workspace.model()->setBillable(on), "Changing billable");
        refresh();
    });
    connect(&workspace, &ReviewWorkspace::inspectorFocusRequestChanged, this,
            [this] { m_client->setFocus(Qt::OtherFocusReason); });
}

void ReviewAssignmentControls::setSubjects(const QList<ReviewSubject>& subjects) {
    m_subjects = subjects;
    refresh();
}

void ReviewAssignmentControls::refresh() {
    const ReviewModel& model = *m_workspace.model();
    const ReviewAssignmentChoices choices(m_subjects, model.clients(), model.projects());
    fillPicker(m_client, choices.clientEntries(), choices.clientIndex());
    fillPicker(m_project, choices.projectEntries(), choices.projectIndex());
    m_project->setEnabled(choices.isProjectPickerEnabled());

    // One subject gets the two-state switch; two or more get the three-way picker.
    const bool several = m_subjects.size() >= 2;
    m_billableToggle->setVisible(!several);
    m_billablePicker->setVisible(several);
    {
        // The signals are blocked so that no listener of the box's state sees the model's value
        // being written back as a change.
        const QSignalBlocker blocker(m_billableToggle);
        m_billableToggle->setChecked(choices.isBillableOn());
    }
    m_billableToggle->setEnabled(choices.allowsBillableChange());
    const QString help =
        several ? QStringLiteral("Whether this work is billable") : choices.billableHelp();
    m_billableToggle->setToolTip(help);
    m_billablePicker->setToolTip(help);
    m_billableLabel->setToolTip(help);
    // The label's buddy follows whichever control is visible, so the label's shortcut focuses that
    // control.
    m_billableLabel->setBuddy(several ? static_cast<QWidget*>(m_billablePicker) : m_billableToggle);
    {
        const QSignalBlocker blocker(m_billablePicker);
        m_billablePicker->setCurrentIndex(int(choices.billableChoice()));
    }
    const std::optional<QString> note = choices.note();
    m_note->setText(note.value_or(QString()));
    m_note->setVisible(note.has_value());
}

void ReviewAssignmentControls::chooseClient(int index) {
    const ReviewModel& model = *m_workspace.model();
    const ReviewAssignmentChoices choices(m_subjects, model.clients(), model.projects());
    // The empty entry, or a client that yields no assignment, starts no edit, and the refresh then
    // puts the picker back.
    if (const std::optional<QUuid> client = pickedID(m_client, index)) {
        if (const auto target = choices.assignmentForClient(*client)) {
            // A new assignment clears an earlier dismissal, so a rule suggestion can be offered
            // again after this correction.
            m_workspace.setRuleSuggestionDismissed(false);
            startDetached(m_workspace.model()->assign(target->clientID, target->projectID,
                                                      target->isBillable),
                          "Assigning");
        }
    }
    refresh();
}

void ReviewAssignmentControls::chooseProject(int index) {
    const ReviewModel& model = *m_workspace.model();
    const ReviewAssignmentChoices choices(m_subjects, model.clients(), model.projects());
    if (const std::optional<QUuid> project = pickedID(m_project, index)) {
        if (const auto target = choices.assignmentForProject(*project)) {
            m_workspace.setRuleSuggestionDismissed(false);
            startDetached(m_workspace.model()->assign(target->clientID, target->projectID,
                                                      target->isBillable),
                          "Assigning");
        }
    }
    refresh();
}

void ReviewAssignmentControls::chooseBillable(int index) {
    using Choice = ReviewAssignmentChoices::BillableChoice;
    // Any other index starts nothing, and the refresh restores the shown value.
    if (index == int(Choice::billable))
        startDetached(m_workspace.model()->setBillable(true), "Changing billable");
    else if (index == int(Choice::notBillable))
        startDetached(m_workspace.model()->setBillable(false), "Changing billable");
    refresh();
}

} // namespace marrowby
