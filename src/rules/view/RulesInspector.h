#pragma once

#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace marrowby {

class EmptyState;
class RuleConditionEditor;
class RulesModel;

// The rules screen's right pane: what the selected rule or draft matches ("When"), where its
// work goes ("Then"), why its target takes nothing, which rules it conflicts with, what it took
// in the last seven days, and for a draft the Cancel and Add Rule buttons. Edits of a draft stay
// in the draft; edits of a stored rule are saved at once.
class RulesInspector : public QWidget {
    Q_OBJECT
public:
    RulesInspector(RulesModel& model, QWidget* parent = nullptr);

    // The host screen decides how a selection request moves the selection.
    std::function<void(std::optional<QUuid>)> onRequestSelection;
    std::function<void()> onOpenArchivedProjects;
    void setApplicationChooser(std::function<std::optional<QString>()> chooser);

    RuleConditionEditor* conditionEditor() const { return m_conditions; }
    QComboBox* clientPicker() const { return m_client; }
    QComboBox* projectPicker() const { return m_project; }
    QCheckBox* billableToggle() const { return m_billable; }
    QPushButton* addRuleButton() const { return m_addRule; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* showMatchesButton() const { return m_showMatches; }
    bool showsSubject() const;
    // The lower sections' texts as shown, for tests and accessibility.
    QStringList sectionTexts() const;

    // Runs Add Rule as Return does: the focused condition is committed first.
    void addRule();
    void showMatches();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void refreshLowerSections();
    void setClient(int index);
    void setProject(int index);
    void setBillable(bool billable);

    RulesModel& m_model;
    QStackedWidget* m_pages;
    EmptyState* m_nothing;
    RuleConditionEditor* m_conditions;
    QComboBox* m_client;
    QComboBox* m_project;
    QCheckBox* m_billable;
    QWidget* m_lower;
    QVBoxLayout* m_lowerLayout;
    QPushButton* m_showMatches = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_addRule = nullptr;
    std::optional<QUuid> m_shownSubject;
    bool m_filling = false;
};

} // namespace marrowby
