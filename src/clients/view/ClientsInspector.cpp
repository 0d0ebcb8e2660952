/*
 * Builds the trailing inspector of the Clients screen: a stacked layout that shows a placeholder,
 * a client form or a project form, chosen from the model's current selection. Each form loads the
 * latest stored client or project through showClient or showProject, and sends each user edit
 * straight to a client_form or project_form commit on the shared ClientsModel. The saved value
 * comes back only when the model signals a change, which reruns ClientsInspector::refresh and
 * reloads the form. RateField keeps the edited text in m_text, apart from what it displays, and
 * shows a formatted currency amount only while unfocused. RoundingPicker maps a combo box onto an
 * optional RoundingPolicy and reports only the user's own picks.
 */
#include "clients/view/ClientsInspector.h"

#include "clients/model/ClientsPresentation.h"
#include "design/EmptyState.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/TextStyle.h"
#include "design/Tint.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Margin on all four sides of both forms' columns.
constexpr int kFormMargin = 16;

// A section of the grouped form: the stored name as its header, then the rows.
QFormLayout* addSection(QVBoxLayout* column, QLabel*& header, QWidget* parent) {
    // The header starts empty; showClient or showProject fills it with the stored name.
    header = styledLabel(QString(), TextStyle::section, Palette::primaryText, parent);
    // Plain text, so a stored name containing markup characters shows literally instead of being
    // rendered as rich text.
    header->setTextFormat(Qt::PlainText);
    column->addWidget(header);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fields fill the row's width and stay beside their labels; rows never wrap the field below
    // the label.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    column->addLayout(form);
    return form;
}

// The help text goes on both the label and the control, so hovering either shows it; an empty
// help, as for the project form's Client row, leaves both without a tooltip.
void addRow(QFormLayout* form, const QString& label, QWidget* control, const QString& help) {
    auto* title = new QLabel(label);
    title->setTextFormat(Qt::PlainText);
    if (!help.isEmpty()) {
        title->setToolTip(help);
        control->setToolTip(help);
    }
    // The buddy link lets the label's shortcut or click move focus to the control.
    title->setBuddy(control);
    // A switch answers clicks on itself only, so it must not stretch across the row.
    if (qobject_cast<QCheckBox*>(control))
        control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The row label becomes the control's accessible name, so a screen reader announces the
    // control by its row title.
    control->setAccessibleName(label);
    // A compound control is read through the widget that takes its focus.
    if (QWidget* proxy = control->focusProxy())
        proxy->setAccessibleName(label);
    form->addRow(title, control);
}

QLineEdit* makeNameField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setAlignment(Qt::AlignRight);
    return field;
}

// Sets a field's text without disturbing what the user is typing into it.
void loadText(QLineEdit* field, const QString& text) {
    // A focused field keeps the user's text; that pending edit is stored later through the form's
    // returnPressed or editingFinished handler.
    if (!field->hasFocus())
        field->setText(text);
}

} // namespace

// Rate field

RateField::RateField(const QString& title, QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    setAccessibleName(title);
    // textEdited fires only for the user's typing, never for setText, so m_text follows what is
    // typed but not the formatted amount that refreshDisplay writes into the field.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_text = text; });
}

// Replaces the edited text and reformats at once; the forms call this only while the field is
// unfocused, so typing is never overwritten.
void RateField::setRateText(const QString& text) {
    m_text = text;
    refreshDisplay();
}

void RateField::setCurrencyCode(const std::optional<QString>& code) {
    m_currencyCode = code;
    refreshDisplay();
}

// While focused, nothing is formatted, so the field shows m_text for editing; while unfocused, it
// shows formattedRate's result, or m_text as typed when that gives nothing, for example for empty
// or unacceptable text.
void RateField::refreshDisplay() {
    const std::optional<QString> formatted =
        hasFocus() ? std::nullopt : rate_field::formattedRate(m_text, m_currencyCode);
    m_showsFormatted = formatted.has_value();
    const QString shown = formatted.value_or(m_text);
    // Skipping an identical setText keeps the cursor position and undo history, which setText
    // would reset.
    if (text() != shown)
        setText(shown);
}

void RateField::focusInEvent(QFocusEvent* event) {
    // The stored or typed text becomes its plain decimal form before editing starts, so the user
    // edits the number rather than the currency amount.
    m_text = rate_field::editableText(m_text);
    QLineEdit::focusInEvent(event);
    // Runs after the base handler, with focus held, so refreshDisplay picks the unformatted
    // m_text.
    refreshDisplay();
}

void RateField::focusOutEvent(QFocusEvent* event) {
    // Focus is gone after the base handler, so refreshDisplay formats again; committed follows on
    // every focus loss, and the commit decides whether anything is stored.
    QLineEdit::focusOutEvent(event);
    refreshDisplay();
    emit committed();
}

void RateField::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are not passed on to QLineEdit, so committed is the only signal they raise;
    // the field keeps focus and stays unformatted.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit committed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Rounding picker

RoundingPicker::RoundingPicker(const QString& absenceLabel, QWidget* parent)
    : QWidget(parent), m_combo(new QComboBox(this)) {
    auto* layout = new QVBoxLayout(this);
    // No margins, so the combo box fills the picker exactly.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    // Focus given to the picker goes to the combo box; addRow relies on this focus proxy to give
    // the combo box the row's accessible name.
    setFocusProxy(m_combo);
    // The absence item carries empty data, which rounding() reads back as no policy; each policy
    // item carries its raw value.
    m_combo->addItem(absenceLabel, QString());
    for (RoundingPolicy policy : roundingPolicies())
        m_combo->addItem(roundingOptionLabel(policy), rawValue(policy));
    // activated fires only on the user's interaction, never on setCurrentIndex, so setRounding
    // never emits picked.
    connect(m_combo, &QComboBox::activated, this, [this](int) { emit picked(rounding()); });
}

void RoundingPicker::setRounding(std::optional<RoundingPolicy> rounding) {
    // No policy selects index 0, the absence item; a policy selects the item whose data is its raw
    // value.
    m_combo->setCurrentIndex(rounding ? m_combo->findData(rawValue(*rounding)) : 0);
}

std::optional<RoundingPolicy> RoundingPicker::rounding() const {
    // Empty data means the absence item; any other data is parsed back into its policy.
    const QString raw = m_combo->currentData().toString();
    if (raw.isEmpty())
        return std::nullopt;
    return fromRawValue<RoundingPolicy>(raw);
}

// Client form

ClientInspectorForm::ClientInspectorForm(ClientsModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    column->setSpacing(10);
    // addSection sets m_header to the new header label.
    QFormLayout* form = addSection(column, m_header, this);

    m_name = makeNameField(this);
    addRow(form, QStringLiteral("Name"), m_name, QStringLiteral("Rename this client"));
    m_color = new QToolButton(this);
    m_color->setFixedSize(44, 24);
    addRow(form, QStringLiteral("Color"), m_color, QStringLiteral("Give this client a colour"));
    m_rate = new RateField(QStringLiteral("Default Rate"), this);
    addRow(form, QStringLiteral("Default Rate"), m_rate,
           QStringLiteral("What work for this client bills at by default"));
    m_rounding = new RoundingPicker(kClientRoundingAbsence, this);
    addRow(form, QStringLiteral("Default Rounding"), m_rounding,
           QStringLiteral("How this client's time is rounded"));
    m_archived = new QCheckBox(this);
    addRow(form, QStringLiteral("Archived"), m_archived,
           QStringLiteral("Keep this client's history and hide it from new work"));

    // Empty until refreshFooter fills it from the model's summary line.
    m_summary = styledLabel(QString(), TextStyle::caption, Palette::secondaryText, this);
    m_archivedNote =
        styledLabel(clients_texts::kArchivedNote, TextStyle::caption, Palette::secondaryText, this);
    m_archivedNote->setWordWrap(true);
    column->addSpacing(4);
    column->addWidget(m_summary);
    column->addWidget(m_archivedNote);
    column->addStretch(1);

    // Return commits at once while the field keeps focus.
    connect(m_name, &QLineEdit::returnPressed, this, &ClientInspectorForm::commitName);
    // editingFinished also fires on Return; the focus check skips that case, already committed
    // above, and commits only when focus has left the field.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (!m_name->hasFocus())
            commitName();
    });
    connect(m_color, &QToolButton::clicked, this, &ClientInspectorForm::pickColor);
    connect(m_rate, &RateField::committed, this,
            [this] { client_form::commitRate(m_model, m_client.id, m_rate->rateText()); });
    connect(m_rounding, &RoundingPicker::picked, this,
            [this](std::optional<RoundingPolicy> rounding) {
                client_form::commitRounding(m_model, m_client.id, rounding);
            });
    // The toggle shows the stored flag; the saved value arrives with the model's reload.
    connect(m_archived, &QCheckBox::clicked, this, [this](bool archived) {
        // Puts the toggle back to the stored flag before committing, so it shows the clicked state
        // only once the model reloads with it saved.
        m_archived->setChecked(m_client.isArchived);
        client_form::commitArchived(m_model, m_client.id, archived);
    });
    // These model changes refresh the footer even when the client itself is not shown again.
    connect(&m_model, &ClientsModel::recordedSecondsChanged, this,
            &ClientInspectorForm::refreshFooter);
    connect(&m_model, &ClientsModel::projectsChanged, this, &ClientInspectorForm::refreshFooter);
    connect(&m_model, &ClientsModel::showsArchivedChanged, this,
            &ClientInspectorForm::refreshFooter);
}

void ClientInspectorForm::showClient(const Client& client) {
    // m_client is the stored snapshot that the commit handlers read the ID from and revert to.
    m_client = client;
    // Rate and rounding come from the model's billing defaults rather than from the Client value.
    const ClientBillingDefaults billing = m_model.clientBillingDefaults(client.id);
    m_header->setText(client.name);
    loadText(m_name, client.name);
    // A focused rate field keeps what the user is typing.
    if (!m_rate->hasFocus())
        m_rate->setRateText(rate_field::storedText(billing.hourlyRate));
    const auto& currency = m_model.settings().currency;
    // Without a currency in the settings, the field gets no currency code.
    m_rate->setCurrencyCode(currency ? std::optional<QString>(currency->code()) : std::nullopt);
    m_rounding->setRounding(billing.rounding);
    m_archived->setChecked(client.isArchived);
    // A client without a stored colour shows a transparent swatch.
    showColor(client_color::pickerColor(client.color));
    refreshFooter();
}

void ClientInspectorForm::refreshFooter() {
    // Model signals can arrive before any client has been shown; a null ID means there is nothing
    // to summarise yet.
    if (m_client.id.isNull())
        return;
    m_summary->setText(m_model.summaryLine(m_client.id));
    m_archivedNote->setVisible(m_client.isArchived);
}

void ClientInspectorForm::commitName() {
    // A blank name puts the stored name back in the field; otherwise the field keeps the typed
    // text until the model reloads.
    const NameCommit commit = client_form::commitName(m_model, m_client.id, m_name->text());
    if (commit.restoresStoredName)
        m_name->setText(m_client.name);
}

void ClientInspectorForm::showColor(const QColor& color) {
    // A 28 by 14 pixel swatch with a 1 pixel outline; the half-pixel offset keeps the outline on
    // whole pixels, and a transparent colour shows only the outline.
    QPixmap swatch(28, 14);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 27, 13), 3, 3);
    painter.end();
    m_color->setIcon(QIcon(swatch));
    m_color->setIconSize(swatch.size());
}

void ClientInspectorForm::pickColor() {
    // Transparent when the client has no stored colour.
    const QColor current = client_color::pickerColor(m_client.color);
    // On the heap, as this form's child: the dialog runs an event loop of its own, in which
    // the screen holding this form may be replaced; the dialog then goes with the form and
    // nothing here is touched.
    QPointer<QColorDialog> dialog =
        new QColorDialog(current.alpha() ? current : QColor(Qt::white), this);
    dialog->setWindowTitle(QStringLiteral("Color"));
    const int answer = dialog->exec();
    // The QPointer is null if the dialog was destroyed along with this form during exec.
    if (!dialog)
        return;
    // Read before deleting the dialog; deleting it right away keeps finished dialogs from piling
    // up as children of the form.
    const QColor picked = dialog->selectedColor();
    delete dialog;
    // Only a colour the user accepted is stored; cancelling the dialog changes nothing.
    if (answer == QDialog::Accepted && picked.isValid())
        client_form::commitColor(m_model, m_client.id, picked);
}

// Project form

ProjectInspectorForm::ProjectInspectorForm(ClientsModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    column->setSpacing(10);
    QFormLayout* form = addSection(column, m_header, this);

    // The project's client, shown read-only and aligned like the editable fields.
    m_clientName = styledLabel(QString(), TextStyle::body, Palette::secondaryText, this);
    m_clientName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Empty help, so this row gets no tooltip.
    addRow(form, QStringLiteral("Client"), m_clientName, QString());
    m_name = makeNameField(this);
    addRow(form, QStringLiteral("Name"), m_name, QStringLiteral("Rename this project"));
    m_rate = new RateField(QStringLiteral("Rate Override"), this);
    addRow(form, QStringLiteral("Rate Override"), m_rate,
           QStringLiteral("What this project bills at, overriding the client's rate"));
    m_billable = new QCheckBox(this);
    addRow(form, QStringLiteral("Billable by Default"), m_billable,
           QStringLiteral("Whether work recorded here is billable"));
    m_rounding = new RoundingPicker(kProjectRoundingAbsence, this);
    addRow(form, QStringLiteral("Rounding Override"), m_rounding,
           QStringLiteral("How this project's time is rounded, overriding the client's"));
    m_archived = new QCheckBox(this);
    addRow(form, QStringLiteral("Archived"), m_archived,
           QStringLiteral("Keep this project's history and hide it from new work"));
    column->addStretch(1);

    connect(m_name, &QLineEdit::returnPressed, this, &ProjectInspectorForm::commitName);
    // As on the client form: Return commits directly, and editingFinished commits only once focus
    // has left.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (!m_name->hasFocus())
            commitName();
    });
    connect(m_rate, &RateField::committed, this,
            [this] { project_form::commitRate(m_model, m_project.id, m_rate->rateText()); });
    connect(m_billable, &QCheckBox::clicked, this, [this](bool billable) {
        // The toggle shows the stored flag until the model reloads with the saved value.
        m_billable->setChecked(m_project.defaultBillable);
        project_form::commitBillable(m_model, m_project.id, billable);
    });
    connect(m_rounding, &RoundingPicker::picked, this,
            [this](std::optional<RoundingPolicy> rounding) {
                project_form::commitRounding(m_model, m_project.id, rounding);
            });
    connect(m_archived, &QCheckBox::clicked, this, [this](bool archived) {
        m_archived->setChecked(m_project.isArchived);
        project_form::commitArchived(m_model, m_project.id, archived);
    });
}

void ProjectInspectorForm::showProject(const Project& project) {
    m_project = project;
    // The project's own rate and rounding overrides, each possibly absent, in which case the rate
    // field is empty.
    const ProjectBillingOverrides overrides = m_model.projectBillingOverrides(project.id);
    m_header->setText(project.name);
    m_clientName->setText(projectClientName(m_model, project));
    loadText(m_name, project.name);
    if (!m_rate->hasFocus())
        m_rate->setRateText(rate_field::storedText(overrides.hourlyRate));
    const auto& currency = m_model.settings().currency;
    m_rate->setCurrencyCode(currency ? std::optional<QString>(currency->code()) : std::nullopt);
    // The placeholder shows in the empty rate field; projectRatePrompt builds it from the model
    // and the project.
    m_rate->setPlaceholderText(projectRatePrompt(m_model, project));
    m_billable->setChecked(project.defaultBillable);
    m_rounding->setRounding(overrides.rounding);
    m_archived->setChecked(project.isArchived);
}

void ProjectInspectorForm::commitName() {
    const NameCommit commit = project_form::commitName(m_model, m_project.id, m_name->text());
    if (commit.restoresStoredName)
        m_name->setText(m_project.name);
}

// Inspector

ClientsInspector::ClientsInspector(ClientsModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    // Pages in order: placeholder, client form, project form.
    m_pages = new QStackedLayout(this);
    m_empty = new EmptyState(QStringLiteral("sidebar.trailing"), clients_texts::kNothingSelected,
                             clients_texts::kNothingSelectedMessage, this);
    m_clientForm = new ClientInspectorForm(model, this);
    m_projectForm = new ProjectInspectorForm(model, this);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_clientForm);
    m_pages->addWidget(m_projectForm);
    // Each of these changes reloads the shown form, so it reflects the stored values after every
    // commit.
    for (auto signal : {&ClientsModel::selectionChanged, &ClientsModel::clientsChanged,
                        &ClientsModel::projectsChanged, &ClientsModel::clientBillingChanged,
                        &ClientsModel::projectBillingChanged})
        connect(&m_model, signal, this, &ClientsInspector::refresh);
    connect(&m_model, &ClientsModel::nameFocusRequestChanged, this, &ClientsInspector::focusName);
    // Shows the page for the model's selection at construction.
    refresh();
}

QWidget* ClientsInspector::currentPage() const {
    return m_pages->currentWidget();
}

void ClientsInspector::refresh() {
    // A selected client takes precedence over a project; with neither, the placeholder shows.
    if (const std::optional<Client> client = m_model.selectedClient()) {
        m_clientForm->showClient(*client);
        m_pages->setCurrentWidget(m_clientForm);
    } else if (const std::optional<Project> project = m_model.selectedProject()) {
        m_projectForm->showProject(*project);
        m_pages->setCurrentWidget(m_projectForm);
    } else {
        m_pages->setCurrentWidget(m_empty);
    }
}

// Answers the model's name-focus request on the visible form only; on the placeholder page nothing
// happens.
void ClientsInspector::focusName() {
    QLineEdit* field = m_pages->currentWidget() == m_clientForm    ? m_clientForm->nameField()
                       : m_pages->currentWidget() == m_projectForm ? m_projectForm->nameField()
                                                                   : nullptr;
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
        // Selecting the whole name makes typing replace it.
        field->selectAll();
    }
}

} // namespace marrowby
