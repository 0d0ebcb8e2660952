#pragma once

#include "clients/model/ClientsModel.h"
#include "clients/model/ClientsPresentation.h"

#include <QSet>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedLayout;
class QStandardItemModel;
class QTreeView;

namespace marrowby {

class AppNavigation;
class ClientsInspector;
class EmptyState;
class LocalDataProblemView;
class RefusalNotice;
class StoreSession;

// The Clients screen: toolbar, search, the clients tree (or its empty, no-results or problem
// state) and the trailing inspector. Everything it shows is read from the model.
class ClientsScreen : public QWidget {
    Q_OBJECT
public:
    // `retry` is what the problem view's Retry does (the route view reloads the model).
    ClientsScreen(ClientsModel& model, std::function<void()> retry, QWidget* parent = nullptr);

    ClientsModel& model() const { return m_model; }
    QTreeView* tree() const { return m_tree; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* newClientButton() const { return m_newClient; }
    QPushButton* newProjectButton() const { return m_newProject; }
    QCheckBox* showArchivedToggle() const { return m_showArchived; }
    QPushButton* inspectorButton() const { return m_inspectorToggle; }
    ClientsInspector* inspector() const { return m_inspector; }
    RefusalNotice* refusalNotice() const { return m_notice; }
    // The content page shown now: the problem view, the empty state, the no-results view or
    // the tree.
    QWidget* currentContent() const;
    LocalDataProblemView* problemView() const { return m_problem; }
    QWidget* emptyState() const { return m_emptyPage; }
    EmptyState* noResults() const { return m_noResults; }
    bool isInspectorPresented() const;
    void setInspectorPresented(bool presented);

    // The pending deletion and its confirmation (a dialog while present).
    const std::optional<ClientsDeletion>& pendingDeletion() const { return m_pendingDeletion; }
    void requestDeletion(const ClientNode& node);
    void confirmDeletion(const ClientsDeletion& deletion);
    // The row menu with its one entry, for the row of `selection`.
    QMenu* rowMenu(const ClientsSelection& selection);

    void newClient();
    void newProject();

signals:
    // Emitted while the confirmation is shown, so tests can answer it.
    void deletionConfirmationShown(QWidget* dialog);

private:
    void rebuildTree();
    void syncSelectionFromModel();
    void refreshContent();
    void refreshToolbar();
    std::optional<ClientNode> nodeFor(const ClientsSelection& selection) const;

    ClientsModel& m_model;
    QLineEdit* m_search;
    QPushButton* m_newClient;
    QPushButton* m_newProject;
    QCheckBox* m_showArchived;
    QPushButton* m_inspectorToggle;
    RefusalNotice* m_notice;
    QSplitter* m_splitter;
    QStackedLayout* m_content;
    LocalDataProblemView* m_problem;
    QWidget* m_emptyPage;
    EmptyState* m_noResults;
    QTreeView* m_tree;
    QStandardItemModel* m_items;
    ClientsInspector* m_inspector;
    QSet<ClientsSelection> m_collapsed;
    std::optional<ClientsDeletion> m_pendingDeletion;
    bool m_rebuilding = false;
};

// The Clients destination: owns the model, hands it the store session's stores, loads it when
// shown and after every history deletion, and takes the request to show archived items.
class ClientsView : public QWidget {
    Q_OBJECT
public:
    ClientsView(StoreSession& store, AppNavigation& navigation, QWidget* parent = nullptr);
    ClientsModel& model() const { return *m_model; }
    ClientsScreen* screen() const { return m_screen; }

private:
    QCoro::Task<> load();

    StoreSession& m_store;
    AppNavigation& m_navigation;
    ClientsModel* m_model;
    ClientsScreen* m_screen;
    bool m_waitsForBilling = false;
};

} // namespace marrowby
