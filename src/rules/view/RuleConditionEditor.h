#pragma once

#include "app/ApplicationChoice.h"
#include "rules/model/RuleConditionRow.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace marrowby {

// One condition row: its dimension, its comparison, its value and a remove button. Typed text
// is kept here and reported only when committed (Return or leaving the field) and changed.
class RuleConditionField : public QWidget {
    Q_OBJECT
public:
    RuleConditionField(const RuleConditionRow& row, const QList<ApplicationChoice>& applications,
                       QWidget* parent = nullptr);

    const RuleConditionRow& row() const { return m_row; }
    // A new row from the host; typed text is left alone while the field has focus.
    void setRow(const RuleConditionRow& row, const QList<ApplicationChoice>& applications);
    // Reports the typed text when it differs from the row's value.
    void commitValue();
    QLineEdit* lineEdit() const { return m_edit; }
    QComboBox* applicationPicker() const { return m_applications; }
    QComboBox* dimensionPicker() const { return m_dimension; }

    std::function<std::optional<QString>()> chooseApplication;

signals:
    void dimensionChosen(marrowby::RuleConditionRow::Dimension dimension);
    void valueCommitted(const QString& value);
    void removeRequested();

private:
    void fillApplications(const QList<ApplicationChoice>& applications);

    RuleConditionRow m_row;
    QComboBox* m_dimension = nullptr;
    QComboBox* m_applications = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_invalid = nullptr;
    bool m_filling = false;
};

// The rows of a rule's conditions with the add button and the caption. It holds no list of its
// own: every change reports the complete new list, and the host hands the list back.
class RuleConditionEditor : public QWidget {
    Q_OBJECT
public:
    explicit RuleConditionEditor(QWidget* parent = nullptr);

    void setConditions(const QList<RuleConditionRow>& rows,
                       const QList<ApplicationChoice>& applications);
    const QList<RuleConditionRow>& conditions() const { return m_rows; }
    QList<RuleConditionField*> fields() const { return m_fields; }
    QToolButton* addButton() const { return m_add; }
    // Commits what the focused field holds, before an action that reads the conditions.
    void commitEditing();
    // Runs the application chooser for "Choose Application…"; without one the entry is hidden.
    void setApplicationChooser(std::function<std::optional<QString>()> chooser);

signals:
    void changed(const QList<marrowby::RuleConditionRow>& rows);

private:
    void rebuild(const QList<ApplicationChoice>& applications);
    // Puts rebuilt rows back into the Tab order where they are drawn.
    void keepTabOrderAsDrawn();
    void report(const std::optional<QList<RuleConditionRow>>& rows);

    QList<RuleConditionRow> m_rows;
    QList<RuleConditionField*> m_fields;
    QVBoxLayout* m_fieldsLayout;
    QToolButton* m_add;
    std::function<std::optional<QString>()> m_chooser;
};

} // namespace marrowby
