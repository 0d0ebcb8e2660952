/*
 * Lays out the rules screen: a toolbar, a problem line, and a splitter holding a stack (rule list,
 * empty state, recovery view) beside the inspector. The screen writes its state to RulesModel and
 * redraws from it: seven model signals all lead to refresh, which picks the page, sets the buttons
 * and calls syncSelection to point the list's highlight at the model's selected rule. Clicks, keys
 * and inspector requests all go to requestSelection. There they may open a window-modal question
 * about leaving a draft. While a question is open, m_dialog is set and every later selection
 * request only queues a resync. Saves, duplicates, moves and deletes run as detached tasks.
 */
#include "rules/view/RulesScreen.h"

#include "app/AppNavigation.h"
#include "app/DetachedTask.h"
#include "design/EmptyState.h"
#include "design/LocalDataProblemView.h"
#include "design/ProblemLine.h"
#include "design/SymbolCatalog.h"
#include "design/ToolbarButton.h"
#include "design/WindowToolbar.h"
#include "rules/model/RulesModel.h"
#include "rules/model/RulesPresentation.h"
#include "rules/view/RuleListModel.h"
#include "rules/view/RuleRowDelegate.h"
#include "rules/view/RulesInspector.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace marrowby {

using namespace rules_presentation;

namespace {

// The values are the stack indices, because each page is inserted at its own value, so the order
// of the pages depends on the order of these names.
enum ContentPage { listPage, emptyPage, recoveryPage };

// A list view whose clicks on empty space ask to clear the selection, and whose current row
// follows the model rather than the mouse.
class RulesListView : public QListView {
public:
    // Called with the rule the press landed on, or with nullopt for empty space, before the view
    // moves anything.
    std::function<void(std::optional<QUuid>)> onRequest;
    // Maps a row back to its rule id. It must be set before the first press, because the press
    // handler dereferences it.
    RuleListModel* rules = nullptr;
    using QListView::QListView;

protected:
    // The selection request goes out before the base handler runs. If a draft question opens, the
    // press then moves the current row and currentChanged calls requestSelection again. That call
    // sees m_dialog and queues syncSelection, which puts the highlight back on the draft.
    void mousePressEvent(QMouseEvent* event) override {
        // A press below the last row gives an invalid index, and the view's own handling is
        // skipped altogether.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid()) {
            onRequest(std::nullopt);
            return;
        }
        // Clicks on the checkbox reach the delegate without moving the selection first.
        QStyleOptionViewItem option;
        // Builds the same style option the delegate paints with, so the check rectangle computed
        // here matches the one drawn.
        initViewItemOption(&option);
        option.rect = visualRect(index);
        // Without this feature flag the style returns no indicator rectangle, so a press on the
        // checkbox would be treated as a row press.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect check =
            style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
        // Only the indicator itself counts. A press elsewhere in the row goes on to the selection
        // request below.
        if (check.contains(event->position().toPoint())) {
            QListView::mousePressEvent(event);
            return;
        }
        // The id comes from the list model's row, not the index data, so it is the same value that
        // syncSelection looks up with rowOf.
        onRequest(rules->rowAt(index.row()).id);
        // Dragging still starts from here.
        setState(NoState);
        // This skips QListView's own press handling and goes straight to the item-view base, after
        // the state was reset.
        QAbstractItemView::mousePressEvent(event);
    }
};

} // namespace

// Builds the widget tree once. The model outlives the screen, and every model signal connected
// below leads to refresh.
RulesScreen::RulesScreen(RulesModel& model, AppNavigation& navigation, QWidget* parent)
    : QWidget(parent), m_model(model), m_navigation(navigation) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The toolbar takes its items in this order: New Rule, Duplicate, Delete, the inspector toggle
    // and the search field.
    auto* toolbar = new WindowToolbar(kTitle, this);
    m_newRule = new ToolbarButton(kNewRule, ToolbarButton::Prominence::primary);
    m_duplicate = new ToolbarButton(QStringLiteral("Duplicate"));
    m_duplicate->setToolTip(kDuplicateHelp);
    m_delete = new ToolbarButton(QStringLiteral("Delete"));
    m_delete->setToolTip(kDeleteHelp);
    m_inspectorButton = new QToolButton;
    m_inspectorButton->setIcon(SymbolCatalog::icon(QStringLiteral("sidebar.trailing")));
    m_inspectorButton->setAccessibleName(QStringLiteral("Inspector"));
    m_inspectorButton->setToolTip(kInspectorHelp + QStringLiteral(" (Ctrl+Alt+I)"));
    m_inspectorButton->setAutoRaise(true);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(kSearchPrompt);
    m_search->setAccessibleName(kSearchPrompt);
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    // The loop passes widgets, not QActions, so the toolbar shows these controls themselves.
    for (QWidget* item : std::initializer_list<QWidget*>{m_newRule, m_duplicate, m_delete,
                                                         m_inspectorButton, m_search})
        toolbar->addAction(item);
    layout->addWidget(toolbar);
    m_problem = new ProblemLine(this);
    layout->addWidget(m_problem);

    // Both panes may collapse, so a dragged splitter can hide the inspector as well as the toggle
    // can.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(true);
    m_content = new QStackedWidget(m_splitter);

    // The list is built as the derived view so that its press handler can reach the list model and
    // requestSelection.
    auto* listView = new RulesListView(m_content);
    m_list = listView;
    m_listModel = new RuleListModel(m_model, this);
    listView->rules = m_listModel;
    // Presses go to requestSelection, the same entry the inspector uses, so the draft question
    // guards every path.
    listView->onRequest = [this](std::optional<QUuid> id) { requestSelection(id); };
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new RuleRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAccessibleName(kTitle);
    // Inserted at listPage so that setCurrentIndex(listPage) in refresh shows it.
    m_content->insertWidget(listPage, m_list);

    // Reordering without a mouse: the keys act while the list has the focus, and the row menu
    // shows them.
    m_moveUp = new QAction(this);
    // Both actions take their title and shortcut once, here. Whether they are enabled, and their
    // help text, are set again in refreshMoveCommands.
    m_moveDown = new QAction(this);
    // The action being set up is compared with m_moveUp to choose the direction. The slot below
    // uses the same test.
    for (QAction* move : {m_moveUp, m_moveDown}) {
        const MoveCommand command = moveCommand(m_model, move == m_moveUp);
        move->setText(command.title);
        move->setShortcut(QKeySequence(command.shortcut, QKeySequence::PortableText));
        // WidgetShortcut limits the keys to the list having focus, so they do not fire from the
        // search field or the inspector.
        move->setShortcutContext(Qt::WidgetShortcut);
        m_list->addAction(move);
        connect(move, &QAction::triggered, this, [this, move] { moveSelected(move == m_moveUp); });
    }
    // Custom menu policy: the lambda below builds the menu each time instead of showing the list's
    // actions automatically.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack and exec blocks until it closes, so nothing needs deleting.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // Enablement is recomputed first so the menu matches the current selection, even if no
        // refresh happened since.
        refreshMoveCommands();
        QMenu menu(this);
        menu.setToolTipsVisible(true);
        menu.addAction(m_moveUp);
        menu.addAction(m_moveDown);
        menu.exec(m_list->viewport()->mapToGlobal(point));
    });

    // The empty page centres the message and its single button between two equal stretches.
    auto* emptyPanel = new QWidget(m_content);
    auto* emptyLayout = new QVBoxLayout(emptyPanel);
    m_empty =
        new EmptyState(QStringLiteral("arrow.triangle.branch"), kEmptyTitle, QString(), emptyPanel);
    m_emptyButton = new QPushButton(emptyPanel);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_empty);
    emptyLayout->addWidget(m_emptyButton, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_content->insertWidget(emptyPage, emptyPanel);

    // Its message is set in refresh when nothing is loaded and the model reports a problem.
    m_recovery = new LocalDataProblemView(QString(), m_content);
    connect(m_recovery, &LocalDataProblemView::retryRequested, this, [this] {
        if (onRetry)
            onRetry();
    });
    m_content->insertWidget(recoveryPage, m_recovery);

    // The width limits keep the inspector between 260 and 460 pixels whatever the splitter is
    // dragged to.
    m_inspector = new RulesInspector(m_model, m_splitter);
    m_inspector->setMinimumWidth(260);
    m_inspector->setMaximumWidth(460);
    // Selection requests from the inspector take the same path as list presses.
    m_inspector->onRequestSelection = [this](std::optional<QUuid> id) { requestSelection(id); };
    // Archived projects are shown on the clients destination. The flag passed here is true.
    m_inspector->onOpenArchivedProjects = [this] { m_navigation.showClients(true); };
    m_splitter->addWidget(m_content);
    m_splitter->addWidget(m_inspector);
    // With stretch 1 against 0, the list takes any extra window width and the inspector keeps its
    // size.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // These are the starting widths: 700 for the list and 320 for the inspector, which is inside
    // its 260–460 range.
    m_splitter->setSizes({700, 320});
    m_splitter->setAccessibleName(QStringLiteral("Rules and inspector"));
    // Handle 0 of a QSplitter is never shown, so handle 1 is the one between list and inspector.
    m_splitter->handle(1)->setAccessibleName(QStringLiteral("Inspector width"));
    layout->addWidget(m_splitter, 1);

    connect(m_newRule, &QPushButton::clicked, this, &RulesScreen::startNewRule);
    connect(m_duplicate, &QPushButton::clicked, this, &RulesScreen::duplicateSelected);
    connect(m_delete, &QPushButton::clicked, this, &RulesScreen::deleteSelected);
    connect(m_inspectorButton, &QToolButton::clicked, this, &RulesScreen::toggleInspector);
    auto* inspectorShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), this);
    // The shortcut works while focus is anywhere inside this screen, not just on the screen widget
    // itself.
    inspectorShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(inspectorShortcut, &QShortcut::activated, this, &RulesScreen::toggleInspector);
    // With a default rule target the button starts a draft. Without one, it sends the user to
    // clients, where a target can be made.
    connect(m_emptyButton, &QPushButton::clicked, this, [this] {
        if (m_model.defaultRuleTarget())
            startNewRule();
        else
            m_navigation.navigate(SidebarDestination::clients);
    });
    // textEdited fires only on user typing. So setText in refresh does not send the model's search
    // text back to it.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.setSearchText(text); });
    // Checkbox presses from rows come back as toggle requests, handled by toggleRule.
    connect(m_listModel, &RuleListModel::toggleRequested, this, &RulesScreen::toggleRule);
    // After a reset the view has lost its current row, so the model's selection is applied again.
    connect(m_listModel, &QAbstractItemModel::modelReset, this, &RulesScreen::syncSelection);
    // However the current row moves (arrow keys, Home/End, a click, type-ahead), the model's
    // selection moves with it, so the inspector, Delete, Duplicate and Space all act on the row
    // the user sees highlighted.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Set while syncSelection moves the row, so the screen's own moves are not taken
                // as user requests.
                if (m_syncing)
                    return;
                // An invalid current index, such as after a clear, becomes a request for no
                // selection.
                const std::optional<QUuid> id =
                    current.isValid() ? std::optional<QUuid>(m_listModel->rowAt(current.row()).id)
                                      : std::nullopt;
                // If the row already shows the model's selection, nothing is requested, so no
                // draft question appears twice.
                if (id != m_model.selectedRuleID())
                    requestSelection(id);
            });

    // Each of these signals causes a full refresh. Refresh is cheap enough that it is not split by
    // cause.
    for (auto signal :
         {&RulesModel::rulesChanged, &RulesModel::draftChanged, &RulesModel::problemMessageChanged,
          &RulesModel::selectedRuleIDChanged, &RulesModel::clientsChanged,
          &RulesModel::projectsChanged, &RulesModel::searchTextChanged})
        connect(&m_model, signal, this, &RulesScreen::refresh);
    // The first refresh sets the page, buttons and highlight before any signal has fired.
    refresh();
}

// isHidden reports an explicit hide, so an inspector not yet shown only because the screen is off
// screen still counts as presented.
bool RulesScreen::isInspectorPresented() const {
    return m_inspector->isVisible() || !m_inspector->isHidden();
}

void RulesScreen::setApplicationChooser(std::function<std::optional<QString>()> chooser) {
    m_inspector->setApplicationChooser(std::move(chooser));
}

// Derives every visible state from the model, with no state of its own beyond the widgets. The
// page is chosen like this: no rules and no draft, with a problem, gives the recovery page; no
// rules and no draft, without a problem, gives the empty page; anything else gives the list.
void RulesScreen::refresh() {
    const bool hasTarget = m_model.defaultRuleTarget().has_value();
    // A draft alone is enough to show the list, because the draft appears as a row.
    const bool nothing = m_model.rules().isEmpty() && !m_model.draft();
    // A problem with nothing loaded is taken to be a failed first load, so the recovery view with
    // its retry replaces the list.
    if (nothing && m_model.problemMessage()) {
        m_recovery->setMessage(*m_model.problemMessage());
        m_content->setCurrentIndex(recoveryPage);
    } else if (nothing) {
        m_empty->setMessage(emptyStateMessage(hasTarget));
        m_emptyButton->setText(hasTarget ? kNewRule : kGoToClients);
        m_emptyButton->setToolTip(hasTarget ? newRuleHelp(true) : QString());
        m_content->setCurrentIndex(emptyPage);
    } else {
        m_content->setCurrentIndex(listPage);
    }
    // Failed writes while rules are listed: the list stays, the line says what went wrong.
    m_problem->setMessage(!nothing && m_model.problemMessage() ? *m_model.problemMessage()
                                                               : QString());
    // New Rule needs a default target to prefill the draft, and its tooltip says why when it is
    // disabled.
    m_newRule->setEnabled(hasTarget);
    m_newRule->setToolTip(newRuleHelp(hasTarget));
    // Duplicate and Delete follow whether selectedRule finds a rule for the current selection.
    const bool storedSelected = selectedRule(m_model).has_value();
    m_duplicate->setEnabled(storedSelected);
    m_delete->setEnabled(storedSelected);
    refreshMoveCommands();
    // The field is only overwritten when it differs, so the user's cursor and typing are not reset
    // on every refresh.
    if (m_search->text() != m_model.searchText())
        m_search->setText(m_model.searchText());
    // Runs last, after the list model has had the model's change, so the highlight lands on the
    // right row.
    syncSelection();
}

// Points the list's current row at the model's selected rule, or clears it. This is the only place
// that moves the highlight on the model's behalf.
void RulesScreen::syncSelection() {
    // Guards the currentChanged handler against treating these moves as user requests. It is
    // cleared again before returning.
    m_syncing = true;
    const auto& selected = m_model.selectedRuleID();
    // rowOf gives -1 for a rule not in the list, for example one the search hides, and then the
    // highlight is cleared.
    const int row = selected ? m_listModel->rowOf(*selected) : -1;
    // ClearAndSelect makes the row both current and the only selected row, so the highlight and
    // the current row agree.
    if (row >= 0)
        m_list->selectionModel()->setCurrentIndex(m_listModel->index(row),
                                                  QItemSelectionModel::ClearAndSelect);
    else
        m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    // Because setCurrentIndex signals synchronously, the guard can be cleared at once.
    m_syncing = false;
}

// The single gate for selection changes. It sets the selection directly, asks about the draft
// first, or only restores the highlight while a question is open.
void RulesScreen::requestSelection(const std::optional<QUuid>& requested) {
    // A synchronous resync would be overwritten, because the view is still moving the row in the
    // same press or key event. Queuing it runs it after the event finishes.
    if (m_dialog) {
        // A question is open: the highlight goes back to the model's selection once the list
        // has finished moving it.
        QMetaObject::invokeMethod(this, &RulesScreen::syncSelection, Qt::QueuedConnection);
        return;
    }
    // When the model needs no confirmation, the selection changes at once and the highlight
    // follows.
    if (!m_model.needsDraftExitConfirmation(requested)) {
        m_model.setSelectedRuleID(requested);
        syncSelection();
        return;
    }
    // The selection stays on the draft until the question is answered.
    syncSelection();
    // The queued resync undoes the row move that the view makes after this call returns, as
    // described for the press handler.
    QMetaObject::invokeMethod(this, &RulesScreen::syncSelection, Qt::QueuedConnection);
    // The box is owned by the screen and freed with deleteLater in the finished handler, not on
    // the stack, because open does not block.
    auto* box = new QMessageBox(QMessageBox::Question, kDraftExitTitle, kDraftExitTitle,
                                QMessageBox::NoButton, this);
    box->setInformativeText(kDraftExitMessage);
    // Window-modal: the rest of the window is blocked while the box is open. The m_dialog checks
    // also turn away requests that still arrive.
    box->setWindowModality(Qt::WindowModal);
    // The three roles give Add Rule, Discard and Cancel. Escape maps to Cancel, which leaves the
    // selection on the draft.
    QPushButton* add = box->addButton(QStringLiteral("Add Rule"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    // Return accepts, so the default action keeps the draft rather than losing it.
    box->setDefaultButton(add);
    m_dialog = box;
    // requested is captured by value, so the destination survives after this call returns.
    connect(box, &QMessageBox::finished, this, [this, box, add, discard, requested] {
        m_dialog = nullptr;
        box->deleteLater();
        // clickedButton is read after deleteLater, which only deletes once control is back in the
        // event loop. A close with Cancel or Escape matches neither branch and changes nothing.
        if (box->clickedButton() == add)
            resolveDraftExit(true, requested);
        else if (box->clickedButton() == discard)
            resolveDraftExit(false, requested);
    });
    // open returns at once. The answer arrives through finished.
    box->open();
}

// Acts on the answer to the draft question. keep commits the draft, then selects destination;
// otherwise the draft is dropped and destination selected at once.
void RulesScreen::resolveDraftExit(bool keep, std::optional<QUuid> destination) {
    // On discard both calls run in order, so the draft is gone before the selection moves away
    // from it.
    if (!keep) {
        m_model.cancelDraft();
        m_model.setSelectedRuleID(destination);
        return;
    }
    // The destination is selected once the commit has finished, whatever its outcome.
    QPointer<RulesScreen> self(this);
    // The commit runs as a task. The selection change is chained after it rather than done now, so
    // the draft stays selected while it is being saved.
    auto commit = m_model.commitDraft();
    // self turns null if the screen is destroyed during the commit, and then the continuation does
    // nothing.
    auto selecting = commit.then([self, destination] {
        if (self)
            self->m_model.setSelectedRuleID(destination);
    });
    // The chained task runs detached under this label, so nothing here waits for it.
    startDetached(std::move(selecting), "Adding a rule");
}

// The inspector is shown even if the user had hidden it, since a new draft is edited there.
void RulesScreen::startNewRule() {
    m_model.beginNewRuleDraft();
    m_inspector->show();
    m_inspectorButton->setChecked(true);
    refresh();
}

// Does nothing when selectedRule finds no rule. Otherwise the duplication runs detached.
void RulesScreen::duplicateSelected() {
    if (const auto rule = selectedRule(m_model))
        startDetached(m_model.duplicateRule(*rule), "Duplicating a rule");
}

// Asks before deleting. Only the Delete button removes the rule; Cancel, Escape and Return (the
// default) do not.
void RulesScreen::deleteSelected() {
    const auto rule = selectedRule(m_model);
    // A second question is never stacked on an open one.
    if (!rule || m_dialog)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, kDeleteTitle, kDeleteTitle,
                                QMessageBox::NoButton, this);
    box->setInformativeText(deleteMessage(m_model, *rule));
    box->setWindowModality(Qt::WindowModal);
    QPushButton* remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    // Cancel is the default, so Return alone does not delete.
    box->setDefaultButton(cancel);
    m_dialog = box;
    // The id is captured now, so the deletion removes the rule the question was about.
    const QUuid ruleID = rule->id;
    connect(box, &QMessageBox::finished, this, [this, box, remove, ruleID] {
        m_dialog = nullptr;
        box->deleteLater();
        // The deletion runs only when the destructive button was the one clicked.
        if (box->clickedButton() == remove)
            startDetached(m_model.deleteRule(ruleID), "Deleting a rule");
    });
    box->open();
}

void RulesScreen::toggleInspector() {
    // isHidden is used rather than isVisible, so toggling works even while the screen itself is
    // not on screen.
    m_inspector->setVisible(m_inspector->isHidden());
}

// Updates enablement and help for both move actions from moveCommand. It is called from refresh
// and before the row menu opens.
void RulesScreen::refreshMoveCommands() {
    for (QAction* move : {m_moveUp, m_moveDown}) {
        const MoveCommand command = moveCommand(m_model, move == m_moveUp);
        move->setEnabled(command.isEnabled);
        move->setToolTip(command.help);
        move->setStatusTip(command.help);
    }
}

// Moves the selected rule one place. Nothing happens without a selected rule or while a question
// is open.
void RulesScreen::moveSelected(bool up) {
    const auto rule = selectedRule(m_model);
    // The move is skipped while a question is open, like Delete and selection changes.
    if (!rule || m_dialog)
        return;
    startDetached(m_model.moveRule(rule->id, up ? RulesModel::MoveDirection::up
                                                : RulesModel::MoveDirection::down),
                  "Moving a rule");
}

// A toggle on a stored rule is saved. A toggle on any other row, meaning the draft, only changes
// the draft.
void RulesScreen::toggleRule(const RuleRowValue& row, bool isEnabled) {
    // A linear search of the stored rules by id decides which case applies.
    for (const AttributionRule& rule : m_model.rules()) {
        if (rule.id == row.id) {
            startDetached(m_model.setRuleEnabled(isEnabled, rule), "Turning a rule on or off");
            return;
        }
    }
    // No stored rule has this id, so the row is treated as the draft and nothing is written to the
    // store.
    m_model.setDraftEnabled(isEnabled);
}

} // namespace marrowby
