/*
 * Builds the Clients screen, which has a toolbar, a refusal notice and a splitter holding a
 * stacked content area (problem view, empty page, no-results view or client tree) beside the
 * ClientsInspector, and ClientsView, which owns the ClientsModel and loads it from the
 * StoreSession. The tree's QStandardItemModel is rebuilt from ClientsModel::tree whenever clients,
 * projects, the archive toggle or the search text change; each item carries its selection and mark
 * in custom roles that ClientsRowDelegate paints and selectionOf reads back. Selection flows both
 * ways: the tree's current row sets the model's selection, and model changes select the row again,
 * with m_rebuilding keeping these programmatic changes from echoing back. Creating, deleting and
 * loading run as detached coroutines that reach the model through a QPointer.
 */
#include "clients/view/ClientsScreen.h"

#include "app/AppNavigation.h"
#include "app/DetachedTask.h"
#include "app/StoreSession.h"
#include "clients/view/ClientsInspector.h"
#include "design/EmptyState.h"
#include "design/LocalDataProblemView.h"
#include "design/Palette.h"
#include "design/RefusalNotice.h"
#include "design/SymbolCatalog.h"
#include "design/ToolbarButton.h"
#include "design/WindowToolbar.h"
#include "store/PersistentReviewStore.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Custom item roles, numbered upward from Qt::UserRole + 1 so they never clash with Qt's own
// roles.
enum ItemRole {
    SelectionKindRole = Qt::UserRole + 1,
    SelectionIDRole,
    MarkKindRole,
    MarkColorRole,
    ArchivedRole,
};

// Rebuilds the selection from the kind and ID that itemFor stored on the item.
ClientsSelection selectionOf(const QModelIndex& index) {
    return {ClientsSelection::Kind(index.data(SelectionKindRole).toInt()),
            index.data(SelectionIDRole).toUuid()};
}

// One non-editable item per node; its roles carry everything the delegate and the selection
// handling need, so neither has to look the node up again.
QStandardItem* itemFor(const ClientNode& node) {
    auto* item = new QStandardItem(node.title);
    item->setEditable(false);
    item->setData(int(node.selection.kind), SelectionKindRole);
    item->setData(node.selection.id, SelectionIDRole);
    item->setData(int(node.mark.kind), MarkKindRole);
    // An empty string stands for no colour; the delegate then draws no dot.
    item->setData(node.mark.color ? node.mark.color->hex() : QString(), MarkColorRole);
    item->setData(node.isArchived, ArchivedRole);
    // The text a screen reader announces for the row.
    item->setData(clients_texts::rowAccessibleName(node), Qt::AccessibleTextRole);
    item->setToolTip(node.title);
    return item;
}

// A row: its mark in a 16-pixel column (the client's colour dot, an archive box or a
// document), 6 pixels, then the name on one line, cut in the middle, secondary when archived.
class ClientsRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Rows are at least 28 pixels high, whatever the style suggests.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 28));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The style draws only the row background and selection: text and icon are cleared here
        // and painted below.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                            option.widget);
        const bool selected = option.state & QStyle::State_Selected;
        // The mark column starts 4 pixels in, is 16 pixels wide and spans the row's full height.
        const QRect markRect(option.rect.left() + 4, option.rect.top(), 16, option.rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        switch (ClientNode::Mark::Kind(index.data(MarkKindRole).toInt())) {
        case ClientNode::Mark::Kind::client: {
            // parseHex accepts only six hexadecimal digits, so the empty string stored for a
            // colourless client gives nothing and no dot is drawn.
            const auto components = client_color::parseHex(index.data(MarkColorRole).toString());
            if (components) {
                // A 10 by 10 dot centred in the mark column.
                const QRectF dot(markRect.center().x() - 4.5, markRect.center().y() - 4.5, 10, 10);
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor(components->red, components->green, components->blue));
                painter->drawEllipse(dot);
                // On a selected row, a white ring inset by half its 1.5 pixel pen width stays
                // inside the dot's edge.
                if (selected) {
                    painter->setPen(QPen(Qt::white, 1.5));
                    painter->setBrush(Qt::NoBrush);
                    painter->drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
                }
            }
            break;
        }
        case ClientNode::Mark::Kind::archived:
            // The inset of (height − 16) / 2 at top and bottom centres a 16 pixel icon; a 28 pixel
            // row gives 6 pixels each side.
            SymbolCatalog::icon(QStringLiteral("archivebox"),
                                selected ? Palette::onAccent : Palette::secondaryText)
                .paint(painter, markRect.adjusted(0, (markRect.height() - 16) / 2, 0,
                                                  -(markRect.height() - 16) / 2));
            break;
        case ClientNode::Mark::Kind::project:
            SymbolCatalog::icon(QStringLiteral("doc.text"))
                .paint(painter, markRect.adjusted(0, (markRect.height() - 16) / 2, 0,
                                                  -(markRect.height() - 16) / 2));
            break;
        }
        const bool archived = index.data(ArchivedRole).toBool();
        // The text starts after the 4 pixel inset, the 16 pixel mark and a 6 pixel gap, 26 pixels
        // in, and ends 6 pixels before the right edge.
        const QRect textRect = option.rect.adjusted(4 + 16 + 6, 0, -6, 0);
        // Long names are shortened in the middle, keeping both ends visible.
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle,
                                                           textRect.width());
        // The colour depends on both the archived state and the selection, so text on a selected
        // row stays readable.
        painter->setPen(rowTextColor(archived ? Palette::secondaryText : Palette::primaryText,
                                     option.palette, selected));
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
        painter->restore();
    }
};

} // namespace

// retry is called when the problem view's retry is requested.
ClientsScreen::ClientsScreen(ClientsModel& model, std::function<void()> retry, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new WindowToolbar(clients_texts::kTitle, this);
    m_newClient = new ToolbarButton(clients_texts::kNewClient);
    m_newClient->setToolTip(clients_texts::kNewClientHelp);
    m_newProject = new ToolbarButton(clients_texts::kNewProject);
    m_showArchived = new QCheckBox(clients_texts::kShowArchived);
    m_showArchived->setToolTip(clients_texts::kShowArchivedHelp);
    m_inspectorToggle = new ToolbarButton(clients_texts::kInspector);
    m_inspectorToggle->setToolTip(clients_texts::kInspectorHelp);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(clients_texts::kSearchPrompt);
    m_search->setAccessibleName(clients_texts::kSearchPrompt);
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(220);
    m_search
        ->addAction(SymbolCatalog::icon(QStringLiteral("magnifyingglass")),
                    QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Search")); // names the icon for screen readers
    // All five controls go into the window toolbar in this order.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_newClient), static_cast<QWidget*>(m_newProject),
          static_cast<QWidget*>(m_showArchived), static_cast<QWidget*>(m_inspectorToggle),
          static_cast<QWidget*>(m_search)})
        toolbar->addAction(widget);
    column->addWidget(toolbar);

    m_notice = new RefusalNotice(this);
    column->addWidget(m_notice);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    auto* contentHost = new QWidget(m_splitter);
    // The stacked content pages: problem view, empty page, no-results view, tree.
    m_content = new QStackedLayout(contentHost);
    m_problem = new LocalDataProblemView(QString(), contentHost);
    connect(m_problem, &LocalDataProblemView::retryRequested, this, [retry] { retry(); });
    m_content->addWidget(m_problem);

    m_emptyPage = new QWidget(contentHost);
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch(1);
    auto* empty = new EmptyState(QStringLiteral("person.2"), clients_texts::kEmptyTitle,
                                 clients_texts::kEmptyMessage, m_emptyPage);
    emptyColumn->addWidget(empty);
    auto* emptyAction =
        new ToolbarButton(clients_texts::kNewClient, ToolbarButton::Prominence::primary);
    emptyAction->setToolTip(clients_texts::kNewClientHelp);
    emptyColumn->addWidget(emptyAction, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_content->addWidget(m_emptyPage);

    // The title is left empty here; refreshContent sets it from the search text.
    m_noResults =
        new EmptyState(QStringLiteral("magnifyingglass"), QString(),
                       QStringLiteral("Check the spelling or try a new search."), contentHost);
    m_content->addWidget(m_noResults);

    m_tree = new QTreeView(contentHost);
    // The item model is a child of the tree and goes with it.
    m_items = new QStandardItemModel(m_tree);
    m_tree->setModel(m_items);
    m_tree->setHeaderHidden(true);
    m_tree->setItemDelegate(new ClientsRowDelegate(m_tree));
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Right clicks raise customContextMenuRequested, handled below with the row menu.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setAccessibleName(clients_texts::kTitle);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_content->addWidget(m_tree);

    m_inspector = new ClientsInspector(model, m_splitter);
    // The inspector stays between 280 and 460 pixels wide; the list takes any extra width and
    // cannot be collapsed, while the inspector can.
    m_inspector->setMinimumWidth(280);
    m_inspector->setMaximumWidth(460);
    m_splitter->addWidget(contentHost);
    m_splitter->addWidget(m_inspector);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setCollapsible(0, false);
    m_splitter->setSizes({800, 320});
    m_splitter->setAccessibleName(QStringLiteral("Clients and inspector"));
    m_splitter->handle(1)->setAccessibleName(QStringLiteral("Inspector width"));
    column->addWidget(m_splitter, 1);

    connect(m_newClient, &QPushButton::clicked, this, &ClientsScreen::newClient);
    connect(emptyAction, &QPushButton::clicked, this, &ClientsScreen::newClient);
    connect(m_newProject, &QPushButton::clicked, this, &ClientsScreen::newProject);
    // The model is told of every toggle; refreshToolbar changes the box back only when it differs,
    // so the two never echo each other.
    connect(m_showArchived, &QCheckBox::toggled, &m_model, &ClientsModel::setShowsArchived);
    connect(m_inspectorToggle, &QPushButton::clicked, this,
            [this] { setInspectorPresented(!isInspectorPresented()); });
    connect(m_search, &QLineEdit::textChanged, &m_model, &ClientsModel::setSearchText);
    auto* newClientKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), this);
    connect(newClientKey, &QShortcut::activated, this, &ClientsScreen::newClient);
    auto* inspectorKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), this);
    connect(inspectorKey, &QShortcut::activated, this,
            [this] { setInspectorPresented(!isInspectorPresented()); });
    connect(m_notice, &RefusalNotice::dismissed, &m_model, &ClientsModel::dismissRefusalNotice);

    // Programmatic selection changes during a rebuild or sync are ignored, so only the user's
    // choice reaches the model.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!m_rebuilding && current.isValid())
                    m_model.setSelection(selectionOf(current));
            });
    // m_collapsed remembers rows the user collapsed, keyed by selection, so rebuildTree keeps them
    // collapsed; the rebuild's own expand calls are ignored.
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_rebuilding)
            m_collapsed.insert(selectionOf(index));
    });
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_rebuilding)
            m_collapsed.remove(selectionOf(index));
    });
    connect(m_tree, &QTreeView::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_tree->indexAt(point);
        if (!index.isValid())
            return;
        // The menu acts on the row that was clicked, so select it first.
        m_tree->setCurrentIndex(index);
        // exec blocks until the menu closes; deleteLater frees the menu after its action handler
        // has run.
        QMenu* menu = rowMenu(selectionOf(index));
        menu->exec(m_tree->viewport()->mapToGlobal(point));
        menu->deleteLater();
    });

    // After each of these changes: rebuild the tree first, then choose the content page, then
    // update the toolbar.
    for (auto signal : {&ClientsModel::clientsChanged, &ClientsModel::projectsChanged,
                        &ClientsModel::showsArchivedChanged, &ClientsModel::searchTextChanged})
        connect(&m_model, signal, this, [this] {
            rebuildTree();
            refreshContent();
            refreshToolbar();
        });
    connect(&m_model, &ClientsModel::selectionChanged, this, [this] {
        syncSelectionFromModel();
        refreshToolbar();
    });
    connect(&m_model, &ClientsModel::problemMessageChanged, this, &ClientsScreen::refreshContent);
    connect(&m_model, &ClientsModel::refusalNoticeChanged, this,
            [this] { m_notice->setMessage(m_model.refusalNotice().value_or(QString())); });

    // Seeds the controls from the model's current state; the search text also goes back to the
    // model through textChanged, with the same value.
    m_search->setText(m_model.searchText());
    m_showArchived->setChecked(m_model.showsArchived());
    m_notice->setMessage(m_model.refusalNotice().value_or(QString()));
    rebuildTree();
    refreshContent();
    refreshToolbar();
}

bool ClientsScreen::isInspectorPresented() const {
    // isHidden reflects an explicit hide, so the answer holds even while the screen itself is not
    // shown.
    return !m_inspector->isHidden();
}

void ClientsScreen::setInspectorPresented(bool presented) {
    m_inspector->setVisible(presented);
}

QWidget* ClientsScreen::currentContent() const {
    return m_content->currentWidget();
}

void ClientsScreen::refreshContent() {
    switch (clientsContent(m_model)) {
    case ClientsContent::problem:
        m_problem->setMessage(*m_model.problemMessage());
        m_content->setCurrentWidget(m_problem);
        break;
    case ClientsContent::noClients:
        m_content->setCurrentWidget(m_emptyPage);
        break;
    case ClientsContent::noResults:
        // The no-results title is built from the search text as typed.
        m_noResults->setTitle(clients_texts::noResultsTitle(m_model.searchText()));
        m_content->setCurrentWidget(m_noResults);
        break;
    case ClientsContent::list:
        m_content->setCurrentWidget(m_tree);
        break;
    }
}

void ClientsScreen::refreshToolbar() {
    // New Project is enabled only while a client, not a project, is selected.
    const bool canAddProject = m_model.selectedClientID().has_value();
    m_newProject->setEnabled(canAddProject);
    m_newProject->setToolTip(clients_texts::newProjectHelp(canAddProject));
    // Setting a control only when it differs keeps toggled and textChanged from firing back into
    // the model and leaves the search field's cursor alone.
    if (m_showArchived->isChecked() != m_model.showsArchived())
        m_showArchived->setChecked(m_model.showsArchived());
    if (m_search->text() != m_model.searchText())
        m_search->setText(m_model.searchText());
}

void ClientsScreen::rebuildTree() {
    // Clearing and expanding emit currentChanged, collapsed and expanded; m_rebuilding makes their
    // handlers ignore them while the tree is rebuilt.
    m_rebuilding = true;
    m_items->clear();
    for (const ClientNode& node : m_model.tree()) {
        QStandardItem* item = itemFor(node);
        // Two levels only: each client row with its project rows beneath it.
        for (const ClientNode& child : node.children.value_or(QList<ClientNode>{}))
            item->appendRow(itemFor(child));
        m_items->appendRow(item);
        // Every client row is expanded unless the user collapsed it, so a rebuild keeps the user's
        // collapsed rows.
        if (!m_collapsed.contains(node.selection))
            m_tree->expand(item->index());
    }
    m_rebuilding = false;
    // Clearing the items dropped the selection, so it is restored from the model.
    syncSelectionFromModel();
}

void ClientsScreen::syncSelectionFromModel() {
    m_rebuilding = true;
    QModelIndex found;
    if (const auto& selection = m_model.selection()) {
        // The search matches on the ID role alone, across both levels, and stops at the first
        // match.
        const QModelIndexList matches =
            m_items->match(m_items->index(0, 0), SelectionIDRole, selection->id, 1,
                           Qt::MatchExactly | Qt::MatchRecursive);
        if (!matches.isEmpty())
            found = matches.first();
    }
    if (found.isValid()) {
        m_tree->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
        m_tree->scrollTo(found);
    } else {
        // When the selected row is not in the tree, for example when search filters it out, the
        // tree selection is cleared while the model keeps its selection.
        m_tree->selectionModel()->clear();
    }
    m_rebuilding = false;
}

// Looks the node up in the model's current tree when the action fires, so a row removed in the
// meantime gives nothing and no deletion is requested.
std::optional<ClientNode> ClientsScreen::nodeFor(const ClientsSelection& selection) const {
    for (const ClientNode& node : m_model.tree()) {
        if (node.selection == selection)
            return node;
        for (const ClientNode& child : node.children.value_or(QList<ClientNode>{}))
            if (child.selection == selection)
                return child;
    }
    return std::nullopt;
}

QMenu* ClientsScreen::rowMenu(const ClientsSelection& selection) {
    auto* menu = new QMenu(this);
    // A single delete entry: enabled when nothing refers to the row, else disabled with text
    // naming what uses it; only an enabled entry gets a handler.
    const DeleteEntry entry = deleteEntry(m_model, selection);
    QAction* action = menu->addAction(entry.text);
    action->setEnabled(entry.isEnabled);
    if (entry.isEnabled)
        connect(action, &QAction::triggered, this, [this, selection] {
            if (auto node = nodeFor(selection))
                requestDeletion(*node);
        });
    return menu;
}

void ClientsScreen::requestDeletion(const ClientNode& node) {
    const ClientsDeletion deletion = deletionRequest(m_model, node);
    // The deletion stays pending for as long as the confirmation is shown.
    m_pendingDeletion = deletion;
    // On the heap, as this screen's child: the dialog runs an event loop of its own, in which
    // the screen may be replaced; the dialog then goes with it and nothing here is touched.
    QPointer<QMessageBox> dialog = new QMessageBox(QMessageBox::Warning, deletion.title(),
                                                   deletion.title(), QMessageBox::NoButton, this);
    dialog->setInformativeText(deletion.message());
    // Plain text, so names show literally.
    dialog->setTextFormat(Qt::PlainText);
    QPushButton* remove = dialog->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter or Escape never deletes.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    // A listener may answer the dialog by clicking a button before it runs; then exec is skipped
    // and that answer is used.
    emit deletionConfirmationShown(dialog);
    if (dialog && dialog->clickedButton() == nullptr)
        dialog->exec();
    // The dialog is gone when the screen was replaced during exec; nothing here is touched then.
    if (!dialog)
        return;
    const bool confirmed = dialog->clickedButton() == remove;
    delete dialog;
    m_pendingDeletion.reset();
    if (confirmed)
        confirmDeletion(deletion);
}

void ClientsScreen::confirmDeletion(const ClientsDeletion& deletion) {
    m_pendingDeletion.reset();
    // The coroutine outlives this call, so it takes the deletion by value and the model through a
    // QPointer, checked before deleting.
    auto run = [](QPointer<ClientsModel> model, ClientsDeletion deletion) -> QCoro::Task<> {
        if (!model)
            co_return;
        if (deletion.kind == ClientsDeletion::Kind::client)
            co_await model->deleteClient(deletion.id);
        else
            co_await model->deleteProject(deletion.id);
    };
    // Runs detached; the string labels the task.
    startDetached(run(&m_model, deletion), "Deleting a client or project");
}

void ClientsScreen::newClient() {
    // The model is checked again after createClient resumes, since it may have been destroyed
    // while the coroutine waited.
    auto run = [](QPointer<ClientsModel> model) -> QCoro::Task<> {
        if (!model)
            co_return;
        const std::optional<QUuid> created = co_await model->createClient();
        // Only a created client asks for name focus, which the inspector answers by focusing and
        // selecting the new name.
        if (model && created)
            model->requestNameFocus();
    };
    startDetached(run(&m_model), "Creating a client");
}

void ClientsScreen::newProject() {
    // The client ID is taken now, so a selection change while the project is being created does
    // not change its client.
    const std::optional<QUuid> clientID = m_model.selectedClientID();
    if (!clientID)
        return;
    auto run = [](QPointer<ClientsModel> model, QUuid clientID) -> QCoro::Task<> {
        if (!model)
            co_return;
        const std::optional<QUuid> created = co_await model->createProject(clientID);
        if (model && created)
            model->requestNameFocus();
    };
    startDetached(run(&m_model, *clientID), "Creating a project");
}

// Route view

ClientsView::ClientsView(StoreSession& store, AppNavigation& navigation, QWidget* parent)
    : QWidget(parent), m_store(store), m_navigation(navigation),
      m_model(new ClientsModel(CalendarContext::autoUpdating(), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screen = new ClientsScreen(
        *m_model, [this] { startDetached(load(), "Loading clients"); }, this);
    layout->addWidget(m_screen);
    // New activity data or a replaced review store each start a reload.
    connect(&m_store, &StoreSession::activityDataRevisionChanged, this,
            [this] { startDetached(load(), "Loading clients"); });
    connect(&m_store, &StoreSession::reviewStoreChanged, this,
            [this] { startDetached(load(), "Loading clients"); });
    // The first load starts as soon as the view is built.
    startDetached(load(), "Loading clients");
}

QCoro::Task<> ClientsView::load() {
    if (m_store.isBillingInitializing()) {
        // Rates read before the currency is seeded would show without one: load once it is.
        if (!m_waitsForBilling) {
            m_waitsForBilling = true;
            connect(
                &m_store, &StoreSession::billingInitialized, this,
                [this] {
                    m_waitsForBilling = false;
                    startDetached(load(), "Loading clients");
                },
                Qt::SingleShotConnection);
        }
        co_return;
    }
    // Guards the code after the reload, since this view may be destroyed while the coroutine is
    // suspended.
    QPointer<ClientsView> self(this);
    const std::shared_ptr<PersistentReviewStore> store = m_store.reviewStore();
    // The same review store fills all three of the model's store slots.
    m_model->setStores({store, store, store});
    co_await m_model->reload();
    // A navigation request to show archived clients applies once, after the load, and is then
    // cleared.
    if (self && m_navigation.requestedClientsArchived()) {
        m_navigation.setRequestedClientsArchived(false);
        m_model->setShowsArchived(true);
    }
}

} // namespace marrowby
