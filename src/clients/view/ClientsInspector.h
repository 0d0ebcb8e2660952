#pragma once

#include "billing/RoundingPolicy.h"
#include "clients/model/ClientsModel.h"

#include <QLineEdit>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QStackedLayout;
class QToolButton;

namespace marrowby {

class EmptyState;

// The rate field: the plain number while it is edited, the rate as a currency amount while it
// is not (an empty or unacceptable text stays as typed). Return and leaving the field commit.
class RateField : public QLineEdit {
    Q_OBJECT
public:
    explicit RateField(const QString& title, QWidget* parent = nullptr);
    // The text being edited (never the formatted amount).
    QString rateText() const { return m_text; }
    void setRateText(const QString& text);
    void setCurrencyCode(const std::optional<QString>& code);
    bool showsFormattedAmount() const { return m_showsFormatted; }

signals:
    void committed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshDisplay();

    QString m_text;
    std::optional<QString> m_currencyCode;
    bool m_showsFormatted = false;
};

// A rounding picker: the absence option, then the five policies. Only a user's own pick is
// reported (QComboBox::activated), so showing a client or project never stores anything.
class RoundingPicker : public QWidget {
    Q_OBJECT
public:
    RoundingPicker(const QString& absenceLabel, QWidget* parent = nullptr);
    void setRounding(std::optional<RoundingPolicy> rounding);
    std::optional<RoundingPolicy> rounding() const;
    QComboBox* comboBox() const { return m_combo; }

signals:
    void picked(std::optional<RoundingPolicy> rounding);

private:
    QComboBox* m_combo;
};

// The client form of the inspector. Each edit commits on its own through the model.
class ClientInspectorForm : public QWidget {
    Q_OBJECT
public:
    ClientInspectorForm(ClientsModel& model, QWidget* parent = nullptr);
    void showClient(const Client& client);
    QUuid clientID() const { return m_client.id; }
    QLineEdit* nameField() const { return m_name; }
    RateField* rateField() const { return m_rate; }
    RoundingPicker* roundingPicker() const { return m_rounding; }
    QCheckBox* archivedToggle() const { return m_archived; }
    QToolButton* colorButton() const { return m_color; }
    QLabel* summary() const { return m_summary; }
    QLabel* archivedNote() const { return m_archivedNote; }

private:
    void commitName();
    void pickColor();
    void showColor(const QColor& color);
    void refreshFooter();

    ClientsModel& m_model;
    Client m_client;
    QLabel* m_header;
    QLineEdit* m_name;
    QToolButton* m_color;
    RateField* m_rate;
    RoundingPicker* m_rounding;
    QCheckBox* m_archived;
    QLabel* m_summary;
    QLabel* m_archivedNote;
};

// The project form of the inspector.
class ProjectInspectorForm : public QWidget {
    Q_OBJECT
public:
    ProjectInspectorForm(ClientsModel& model, QWidget* parent = nullptr);
    void showProject(const Project& project);
    QUuid projectID() const { return m_project.id; }
    QLabel* clientName() const { return m_clientName; }
    QLineEdit* nameField() const { return m_name; }
    RateField* rateField() const { return m_rate; }
    QCheckBox* billableToggle() const { return m_billable; }
    RoundingPicker* roundingPicker() const { return m_rounding; }
    QCheckBox* archivedToggle() const { return m_archived; }

private:
    void commitName();

    ClientsModel& m_model;
    Project m_project;
    QLabel* m_header;
    QLabel* m_clientName;
    QLineEdit* m_name;
    RateField* m_rate;
    QCheckBox* m_billable;
    RoundingPicker* m_rounding;
    QCheckBox* m_archived;
};

// The trailing inspector: the client form, the project form, or "Nothing selected".
class ClientsInspector : public QWidget {
    Q_OBJECT
public:
    explicit ClientsInspector(ClientsModel& model, QWidget* parent = nullptr);
    ClientInspectorForm* clientForm() const { return m_clientForm; }
    ProjectInspectorForm* projectForm() const { return m_projectForm; }
    QWidget* currentPage() const;

private:
    void refresh();
    void focusName();

    ClientsModel& m_model;
    QStackedLayout* m_pages;
    EmptyState* m_empty;
    ClientInspectorForm* m_clientForm;
    ProjectInspectorForm* m_projectForm;
};

} // namespace marrowby
