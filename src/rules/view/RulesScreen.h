#pragma once

#include "domain/AttributionRule.h"
#include "rules/model/RuleRowValue.h"

#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QListView;
class QMessageBox;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace marrowby {

class AppNavigation;
class EmptyState;
class LocalDataProblemView;
class ProblemLine;
class RuleListModel;
class RulesInspector;
class RulesModel;

// The rules list with its toolbar, search field, empty states and inspector, over a model the
// route view owns. Every selection change from the list or the inspector goes through
// requestSelection, which asks "Keep this rule?" before leaving an unsaved, selected draft.
class RulesScreen : public QWidget {
    Q_OBJECT
public:
    RulesScreen(RulesModel& model, AppNavigation& navigation, QWidget* parent = nullptr);

    void requestSelection(const std::optional<QUuid>& requested);
    void startNewRule();
    void duplicateSelected();
    void deleteSelected();
    void toggleInspector();
    void toggleRule(const RuleRowValue& row, bool isEnabled);
    // Moves the selected stored rule one place (Move Up, Move Down).
    void moveSelected(bool up);
    // Called with the retry of the recovery view shown for a failed first load.
    std::function<void()> onRetry;
    void setApplicationChooser(std::function<std::optional<QString>()> chooser);

    QListView* list() const { return m_list; }
    RuleListModel* listModel() const { return m_listModel; }
    RulesInspector* inspector() const { return m_inspector; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* newRuleButton() const { return m_newRule; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* deleteButton() const { return m_delete; }
    QToolButton* inspectorButton() const { return m_inspectorButton; }
    QAction* moveUpAction() const { return m_moveUp; }
    QAction* moveDownAction() const { return m_moveDown; }
    EmptyState* emptyState() const { return m_empty; }
    QPushButton* emptyStateButton() const { return m_emptyButton; }
    ProblemLine* problemLine() const { return m_problem; }
    LocalDataProblemView* recoveryView() const { return m_recovery; }
    bool isInspectorPresented() const;
    // The confirmation on screen, if any.
    QMessageBox* pendingDialog() const { return m_dialog; }

private:
    void refresh();
    void syncSelection();
    void refreshMoveCommands();
    void resolveDraftExit(bool keep, std::optional<QUuid> destination);

    RulesModel& m_model;
    AppNavigation& m_navigation;
    RuleListModel* m_listModel;
    QListView* m_list;
    RulesInspector* m_inspector;
    QSplitter* m_splitter;
    QStackedWidget* m_content;
    EmptyState* m_empty;
    QPushButton* m_emptyButton;
    LocalDataProblemView* m_recovery;
    ProblemLine* m_problem;
    QLineEdit* m_search;
    QPushButton* m_newRule;
    QPushButton* m_duplicate;
    QPushButton* m_delete;
    QToolButton* m_inspectorButton;
    QAction* m_moveUp;
    QAction* m_moveDown;
    QMessageBox* m_dialog = nullptr;
    bool m_syncing = false;
};

} // namespace marrowby
