/*
 * Edits a rule's conditions as a column of RuleConditionField rows above an add button and a
 * caption. Each field shows one condition: a dimension picker, a single-entry comparison picker, a
 * remove button, and either an application picker or a line edit, with domain edits adding an
 * invalid-domain note. Fields never change the rows themselves; they emit dimensionChosen,
 * valueCommitted or removeRequested. The editor then runs the matching rule_condition_editing
 * function on its copy m_rows and emits changed with the result. m_rows is replaced only by
 * setConditions, which updates fields in place when their dimensions line up and rebuilds them
 * otherwise.
 */
#include "rules/view/RuleConditionEditor.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "rules/model/RuleConditionEditing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace marrowby {

using namespace rule_condition_editing;
using Dimension = RuleConditionRow::Dimension;

namespace {

// Item data that marks the "choose application" entry; real application items store 0 there and
// keep their bundle identifier under Qt::UserRole + 1, so the two never collide.
const int kChooseEntry = -2;

} // namespace

RuleConditionField::RuleConditionField(const RuleConditionRow& row,
                                       const QList<ApplicationChoice>& applications,
                                       QWidget* parent)
    : QWidget(parent), m_row(row) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_dimension = new QComboBox(this);
    m_dimension->setAccessibleName(QStringLiteral("Dimension"));
    // setCurrentIndex and the activated handler both treat the item index as the Dimension value,
    // so this loop's order must match the enum's numbering.
    for (Dimension dimension : allCases<Dimension>())
        m_dimension->addItem(dimensionLabel(dimension), int(dimension));
    m_dimension->setCurrentIndex(int(row.dimension));
    m_dimension->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // QComboBox::activated fires only on a user choice, not on setCurrentIndex, so programmatic
    // updates emit nothing.
    connect(m_dimension, &QComboBox::activated, this,
            [this](int index) { emit dimensionChosen(Dimension(index)); });
    // Holds a single entry, the comparison word for this dimension; it is not kept in a member and
    // nothing reads it back.
    auto* comparison = new QComboBox(this);
    comparison->setAccessibleName(QStringLiteral("Comparison"));
    comparison->addItem(comparisonWord(row.dimension));
    comparison->setToolTip(comparisonHelp(row.dimension));
    comparison->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* remove = new QToolButton(this);
    remove->setIcon(SymbolCatalog::icon(QStringLiteral("minus.circle")));
    remove->setAutoRaise(true);
    remove->setToolTip(kRemoveHelp);
    remove->setAccessibleName(kRemoveHelp);
    connect(remove, &QToolButton::clicked, this, &RuleConditionField::removeRequested);
    line->addWidget(m_dimension);
    line->addWidget(comparison);
    line->addStretch(1);
    line->addWidget(remove);
    layout->addLayout(line);

    // The kind of value widget is fixed at construction, which is why a dimension change needs a
    // new field rather than setRow.
    if (row.dimension == Dimension::application) {
        m_applications = new QComboBox(this);
        m_applications->setAccessibleName(QStringLiteral("Application"));
        m_applications->setToolTip(kApplicationHelp);
        fillApplications(applications);
        // For the choose entry, the chooser runs if one is set. The refill with an empty list
        // keeps the items and reselects the row's own value, so a cancelled choice leaves the
        // picker showing the current value and emits nothing.
        connect(m_applications, &QComboBox::activated, this, [this](int index) {
            QString chosen;
            if (m_applications->itemData(index).toInt() == kChooseEntry) {
                const auto identifier = chooseApplication ? chooseApplication() : std::nullopt;
                fillApplications({}); // back to the row's own value
                if (!identifier)
                    return;
                chosen = *identifier;
            } else {
                chosen = m_applications->itemData(index, Qt::UserRole + 1).toString();
            }
            emit valueCommitted(chosen);
        });
        layout->addWidget(m_applications);
    } else {
        m_edit = new QLineEdit(row.value, this);
        m_edit->setAccessibleName(dimensionLabel(row.dimension));
        m_edit->setPlaceholderText(row.dimension == Dimension::windowTitle ? kTitlePlaceholder
                                                                           : kDomainPlaceholder);
        // editingFinished fires on Return or on losing focus, so values are committed once per
        // edit rather than per keystroke.
        connect(m_edit, &QLineEdit::editingFinished, this, &RuleConditionField::commitValue);
        layout->addWidget(m_edit);
        if (row.dimension == Dimension::domain) {
            m_invalid = styledLabel(kInvalidDomain, TextStyle::caption, Palette::danger, this);
            m_invalid->setWordWrap(true);
            // Shown from the start when the row already holds a domain that is not a host name,
            // and refreshed on each setRow.
            m_invalid->setVisible(RuleConditionRow::hasInvalidDomain({row}));
            layout->addWidget(m_invalid);
        }
    }
}

// A non-empty list replaces the items and, if a chooser is set, appends a separator and the choose
// entry. An empty list keeps the existing items unless there are none, so setRow can reselect
// without refilling.
void RuleConditionField::fillApplications(const QList<ApplicationChoice>& applications) {
    if (!m_applications)
        return;
    m_filling = true;
    if (!applications.isEmpty() || m_applications->count() == 0) {
        m_applications->clear();
        for (const ApplicationChoice& choice : applications) {
            m_applications->addItem(!choice.icon.isNull()
                                        ? choice.icon
                                        : SymbolCatalog::icon(QStringLiteral("app.dashed")),
                                    choice.name, 0);
            // addItem put 0 under Qt::UserRole, so the bundle identifier goes one role higher,
            // where the selection loop and the activated handler read it.
            m_applications->setItemData(m_applications->count() - 1, choice.bundleIdentifier,
                                        Qt::UserRole + 1);
        }
        if (chooseApplication) {
            m_applications->insertSeparator(m_applications->count());
            m_applications->addItem(kChooseApplication, kChooseEntry);
        }
    }
    int current = -1;
    // There is no break, so the last matching item wins. An empty row value or no match leaves
    // index -1 and the picker blank.
    for (int i = 0; i < m_applications->count(); ++i) {
        if (m_applications->itemData(i, Qt::UserRole + 1).toString() == m_row.value &&
            !m_row.value.isEmpty())
            current = i;
    }
    m_applications->setCurrentIndex(current);
    m_filling = false;
}

void RuleConditionField::setRow(const RuleConditionRow& row,
                                const QList<ApplicationChoice>& applications) {
    m_row = row;
    // Text is not overwritten while the edit has focus, so a refresh arriving mid-typing does not
    // replace what the user is writing.
    if (m_edit && !m_edit->hasFocus() && m_edit->text() != row.value)
        m_edit->setText(row.value);
    if (m_invalid)
        m_invalid->setVisible(RuleConditionRow::hasInvalidDomain({row}));
    fillApplications(applications);
}

void RuleConditionField::commitValue() {
    // Emits only when the text differs from the row's value, so tabbing out of an unchanged field
    // reports nothing.
    if (m_edit && m_edit->text() != m_row.value)
        emit valueCommitted(m_edit->text());
}

RuleConditionEditor::RuleConditionEditor(QWidget* parent) : QWidget(parent) {
    setToolTip(kEditorHelp);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_fieldsLayout = new QVBoxLayout;
    m_fieldsLayout->setSpacing(12);
    layout->addLayout(m_fieldsLayout);
    m_add = new QToolButton(this);
    m_add->setIcon(SymbolCatalog::icon(QStringLiteral("plus.circle")));
    m_add->setAutoRaise(true);
    m_add->setAccessibleName(QStringLiteral("Add a condition"));
    // Hands the current rows to addCondition; report emits only if it returns a new list.
    connect(m_add, &QToolButton::clicked, this, [this] { report(addCondition(m_rows)); });
    auto* addLine = new QHBoxLayout;
    addLine->addWidget(m_add);
    addLine->addStretch(1);
    layout->addLayout(addLine);
    auto* caption = styledLabel(kCaption, TextStyle::caption, Palette::secondaryText, this);
    caption->setWordWrap(true);
    layout->addWidget(caption);
}

void RuleConditionEditor::setApplicationChooser(std::function<std::optional<QString>()> chooser) {
    m_chooser = std::move(chooser);
}

void RuleConditionEditor::setConditions(const QList<RuleConditionRow>& rows,
                                        const QList<ApplicationChoice>& applications) {
    // Fields are matched by position against the sorted rows. For example, fields [domain, window
    // title] with new rows of the same dimensions are updated in place, keeping focus and typed
    // text. Any change in count or in a dimension rebuilds every field.
    const QList<RuleConditionRow> sorted = RuleConditionRow::sorted(rows);
    bool sameDimensions = sorted.size() == m_fields.size();
    for (qsizetype i = 0; sameDimensions && i < sorted.size(); ++i)
        sameDimensions = m_fields[i]->row().dimension == sorted[i].dimension;
    m_rows = sorted;
    if (sameDimensions) {
        for (qsizetype i = 0; i < sorted.size(); ++i)
            m_fields[i]->setRow(sorted[i], applications);
    } else {
        rebuild(applications);
    }
    // The add button is enabled only while nextDimension still offers a dimension not yet used.
    m_add->setEnabled(nextDimension(m_rows).has_value());
    m_add->setToolTip(addConditionHelp(m_rows));
}

void RuleConditionEditor::rebuild(const QList<ApplicationChoice>& applications) {
    for (RuleConditionField* field : std::as_const(m_fields))
        field->deleteLater();
    m_fields.clear();
    for (const RuleConditionRow& row : std::as_const(m_rows)) {
        // Built with an empty list so no items are added yet; setRow fills them after
        // chooseApplication is set, which is what lets the choose entry appear.
        auto* field = new RuleConditionField(row, {}, this);
        field->chooseApplication = m_chooser;
        field->setRow(row, applications);
        // The dimension is copied so the value and remove handlers can name this condition in
        // m_rows; the dimension-change handler instead reads field->row() when it fires.
        const Dimension dimension = row.dimension;
        connect(field, &RuleConditionField::dimensionChosen, this, [this, field](Dimension chosen) {
            report(changeDimension(m_rows, field->row(), chosen));
        });
        connect(field, &RuleConditionField::valueCommitted, this,
                [this, dimension](const QString& value) {
                    report(changeValue(m_rows, dimension, value));
                });
        connect(field, &RuleConditionField::removeRequested, this,
                [this, dimension] { report(removeCondition(m_rows, dimension)); });
        m_fieldsLayout->addWidget(field);
        m_fields.append(field);
    }
    keepTabOrderAsDrawn();
}

void RuleConditionEditor::keepTabOrderAsDrawn() {
    // New rows join the window's Tab order at its very end, after everything drawn below the
    // editor; they go back where they are drawn: after the last stop before the editor, row by
    // row, then "Add a condition". (Qt orders only widgets that take the focus themselves.)
    QWidget* before = m_add->previousInFocusChain();
    // Walks backwards past the editor, its descendants and widgets without Tab focus. If the walk
    // comes back to m_add, there is no earlier stop, and the order is left unchanged.
    while (before != m_add &&
           (before == this || isAncestorOf(before) || !(before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    if (before == m_add)
        return;
    for (RuleConditionField* field : std::as_const(m_fields)) {
        // Only a field's direct children that accept Tab focus are chained, so a disabled-for-Tab
        // widget or a separate window is skipped.
        for (QWidget* control : field->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isWindow() || !(control->focusPolicy() & Qt::TabFocus))
                continue;
            QWidget::setTabOrder(before, control);
            before = control;
        }
    }
    QWidget::setTabOrder(before, m_add);
}

// Commits only the focused line edit, whose text has not yet gone through editingFinished, so
// typed but unfinished text is reported too.
void RuleConditionEditor::commitEditing() {
    for (RuleConditionField* field : std::as_const(m_fields)) {
        if (field->lineEdit() && field->lineEdit()->hasFocus())
            field->commitValue();
    }
}

// An editing function returns none when the request changes nothing, and then no signal is
// emitted.
void RuleConditionEditor::report(const std::optional<QList<RuleConditionRow>>& rows) {
    if (rows)
        emit changed(*rows);
}

} // namespace marrowby
