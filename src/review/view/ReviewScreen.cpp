/*
 * Assembles the Review screen: a heading with title, subtitle and search, a stacked content area,
 * and a splitter holding the content and the inspector column. The workspace's model drives it: a
 * set of model signals re-run the heading and content refreshes, and the content refresh picks one
 * of four pages through review_day::content. The search text and the inspector's visibility are
 * kept in step with the workspace in both directions. Replaceable slots (toolbar, notice, day
 * action, day strip, inspector) hand their old widget to deleteLater. Showing and hiding the
 * screen switch the tasks object's shown state, and showing also hands focus to the timeline.
 */
#include "review/view/ReviewScreen.h"

#include "app/AppEnvironment.h"
#include "app/DetachedTask.h"
#include "design/EmptyState.h"
#include "design/Labels.h"
#include "design/LocalDataProblemView.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/Tint.h"
#include "design/ToolbarButton.h"
#include "review/model/ReviewDayPresentation.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewScreenTasks.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/DayActionButton.h"
#include "review/view/DayStripView.h"
#include "review/view/ReviewBannersView.h"
#include "review/view/ReviewInspectorView.h"
#include "review/view/ReviewRowMenu.h"
#include "review/view/ReviewSheetPresenter.h"
#include "review/view/ReviewTimelineView.h"
#include "review/view/ReviewToolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace marrowby {

namespace {
// Width bounds of the inspector column; the ideal width is used at start and whenever the column
// reopens after being dragged shut.
constexpr int kInspectorMinimumWidth = 260;
constexpr int kInspectorIdealWidth = 300;
constexpr int kInspectorMaximumWidth = 400;
} // namespace

ReviewScreen::ReviewScreen(AppEnvironment& environment, AppNavigation& navigation,
                           ReviewWorkspace& workspace, std::function<void()> openSettings,
                           QWidget* parent)
    : QWidget(parent), m_environment(environment), m_navigation(navigation), m_workspace(workspace),
      m_openSettingsAction(std::move(openSettings)),
      m_tasks(new ReviewScreenTasks(environment.store(), environment.sleeper(), navigation,
                                    workspace, this)) {
    setObjectName(QStringLiteral("reviewScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Tab follows the order in which controls join the window: the toolbar with the day's
    // action, then the heading's search, the day strip, the timeline and the inspector.
    setToolbar(new ReviewToolbar(m_workspace, this));
    // Must follow setToolbar: setDayAction reads m_toolbar, and the heading row it would otherwise
    // use does not exist yet.
    setDayAction(new DayActionButton(m_workspace));
    column->addWidget(buildHeading());

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setHandleWidth(1);
    // Content is splitter index 0 and the inspector column index 1; the stretch, collapsible and
    // size calls below rely on that order.
    m_splitter->addWidget(buildContent());
    m_inspectorColumn = new QWidget(m_splitter);
    m_inspectorColumn->setObjectName(QStringLiteral("inspectorColumn"));
    m_inspectorColumn->setMinimumWidth(kInspectorMinimumWidth);
    m_inspectorColumn->setMaximumWidth(kInspectorMaximumWidth);
    auto* inspectorLayout = new QVBoxLayout(m_inspectorColumn);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    // This placeholder is replaced, and deleted, by the real inspector at the end of the
    // constructor.
    setInspector(new QWidget); // an empty column until the inspector is plugged in
    m_splitter->addWidget(m_inspectorColumn);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Only the content side refuses to collapse; the inspector can be dragged to zero width, which
    // the splitterMoved handler turns into hiding it.
    m_splitter->setCollapsible(0, false);
    // 700 is a starting share; the splitter scales these sizes to its actual width.
    m_splitter->setSizes({700, kInspectorIdealWidth});
    m_splitter->setAccessibleName(QStringLiteral("Timeline and inspector"));
    m_splitter->handle(1)->setAccessibleName(QStringLiteral("Inspector width"));
    column->addWidget(m_splitter, 1);

    // Dragging the column shut is the column's own close control.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (m_splitter->sizes().value(1) == 0)
            m_workspace.setInspectorPresented(false);
    });
    connect(&m_workspace, &ReviewWorkspace::isInspectorPresentedChanged, this,
            &ReviewScreen::refreshInspectorColumn);

    ReviewModel* model = m_workspace.model();
    // Each listed signal runs both refreshes, the heading first.
    for (auto changed : {&ReviewModel::selectedDayChanged, &ReviewModel::itemsChanged,
                         &ReviewModel::subjectsChanged, &ReviewModel::summaryChanged,
                         &ReviewModel::dayStatusChanged, &ReviewModel::approvalChanged,
                         &ReviewModel::problemMessageChanged}) {
        connect(model, changed, this, &ReviewScreen::refreshHeading);
        connect(model, changed, this, &ReviewScreen::refreshContent);
    }
    // Initial fill, since the signals only report later changes.
    refreshHeading();
    refreshContent();
    refreshInspectorColumn();

    // Needs m_dayStripSlot and m_search, which buildContent and buildHeading created above.
    setDayStrip(new DayStripView(m_workspace));
    // m_timeline exists only after buildContent, so this connection must come after it.
    connect(m_timeline, &ReviewTimelineView::contextMenuRequested, this, [this](QPoint globalPos) {
        // A request with no item under it opens no menu.
        if (const std::optional<ReviewTimelineItem>& row = m_timeline->contextMenuItem())
            ReviewRowMenu::popUpForRow(m_workspace, m_navigation, *row, globalPos, this);
    });
    setInspector(new ReviewInspectorView(m_workspace, m_navigation));
    // The presenter is parented to the screen, which owns it; no pointer to it is kept.
    new ReviewSheetPresenter(m_workspace, this, &m_environment.store(),
                             &m_environment.preferences(), &m_navigation, this);
}

ReviewScreen::~ReviewScreen() {
    // Tells the tasks the screen is gone even when no hide event came first.
    m_tasks->setShown(false);
}

QWidget* ReviewScreen::buildHeading() {
    auto* heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("reviewHeading"));
    heading->setAutoFillBackground(true);
    tint(heading, QPalette::Window, Palette::toolbarBackground);
    m_headingRow = new QHBoxLayout(heading);
    m_headingRow->setContentsMargins(16, 8, 12, 8);
    m_headingRow->setSpacing(8);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = styledLabel(QString(), TextStyle::section, Palette::primaryText, heading);
    m_subtitle = styledLabel(QString(), TextStyle::caption, Palette::secondaryText, heading);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    m_headingRow->addLayout(titles);
    m_headingRow->addStretch(1);

    m_search = new QLineEdit(heading);
    m_search->setPlaceholderText(QStringLiteral("Search blocks"));
    m_search->setAccessibleName(QStringLiteral("Search blocks"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(200);
    m_search
        ->addAction(SymbolCatalog::icon(QStringLiteral("magnifyingglass")),
                    QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Search")); // names the icon for screen readers
    // Set before the textChanged connection below, so the initial text is not sent back to the
    // workspace.
    m_search->setText(m_workspace.searchText());
    m_headingRow->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, &m_workspace, &ReviewWorkspace::setSearchText);
    connect(&m_workspace, &ReviewWorkspace::searchTextChanged, this, [this] {
        // The comparison breaks the loop: an edit in the field updates the workspace, whose signal
        // would otherwise set the same text again.
        if (m_search->text() != m_workspace.searchText())
            m_search->setText(m_workspace.searchText());
    });
    // Each emission focuses the field and selects its text, so typing replaces the previous query.
    connect(&m_workspace, &ReviewWorkspace::searchFocusRequestChanged, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    return heading;
}

QWidget* ReviewScreen::buildContent() {
    m_content = new QStackedWidget(this);

    m_problem = new LocalDataProblemView(QString(), m_content);
    // Retry reopens the store when it is closed and reads the day again either way.
    connect(m_problem, &LocalDataProblemView::retryRequested, this, [this] {
        // The reopen is started detached and not awaited, so the day is read again right away in
        // both cases.
        startDetached(m_environment.store().retryStore(), "Opening the store again");
        m_tasks->loadSelectedDay();
    });
    m_content->addWidget(m_problem);

    m_noWorkPage = new QWidget(m_content);
    auto* noWorkColumn = new QVBoxLayout(m_noWorkPage);
    noWorkColumn->addStretch(1);
    m_noWork = new EmptyState(QStringLiteral("calendar.badge.exclamationmark"),
                              review_day::kNoWorkTitle, QString(), m_noWorkPage);
    noWorkColumn->addWidget(m_noWork);
    auto* openSettings = new ToolbarButton(review_day::kOpenSettings);
    m_openSettings = openSettings;
    connect(openSettings, &QPushButton::clicked, this, [this] {
        // The callback may be empty; the click then does nothing.
        if (m_openSettingsAction)
            m_openSettingsAction();
    });
    noWorkColumn->addWidget(openSettings, 0, Qt::AlignHCenter);
    noWorkColumn->addStretch(1);
    m_content->addWidget(m_noWorkPage);

    m_completion = new EmptyState(QStringLiteral("checkmark.circle"),
                                  review_day::kNothingNeedsReviewTitle, QString(), m_content);
    m_content->addWidget(m_completion);

    m_timelinePage = new QWidget(m_content);
    auto* timelineColumn = new QVBoxLayout(m_timelinePage);
    timelineColumn->setContentsMargins(0, 0, 0, 0);
    timelineColumn->setSpacing(0);
    m_dayStripSlot = new QVBoxLayout;
    m_dayStripSlot->setContentsMargins(0, 0, 0, 0);
    timelineColumn->addLayout(m_dayStripSlot);
    m_banners = new ReviewBannersView(m_environment.capture(), m_workspace, m_timelinePage);
    timelineColumn->addWidget(m_banners);
    m_timeline = new ReviewTimelineView(m_workspace, m_timelinePage);
    timelineColumn->addWidget(m_timeline, 1);
    m_content->addWidget(m_timelinePage);
    return m_content;
}

QWidget* ReviewScreen::currentContent() const {
    const QWidget* page = m_content->currentWidget();
    // For the no-work page this returns the EmptyState inside it, not the wrapper that also holds
    // the settings button.
    return page == m_noWorkPage ? m_noWork : m_content->currentWidget();
}

void ReviewScreen::refreshHeading() {
    const ReviewModel& model = *m_workspace.model();
    const QLocale locale;
    // The title names the selected day alone; the rest changes with every refresh of the day.
    if (m_titledDay != model.selectedDay()) {
        // m_titledDay starts empty, so the first refresh always sets the title.
        m_titledDay = model.selectedDay();
        m_title->setText(review_day::title(model.selectedDay(), locale));
    }
    m_subtitle->setText(review_day::subtitle(model, locale));
}

void ReviewScreen::refreshContent() {
    const ReviewModel& model = *m_workspace.model();
    // Only the empty states name the day.
    const auto dayTitle = [&model] { return review_day::title(model.selectedDay(), QLocale()); };
    switch (review_day::content(model)) {
    case ReviewContent::problem:
        // Dereferenced without a check: review_day::content must return problem only while the
        // model holds a message.
        m_problem->setMessage(*model.problemMessage());
        m_content->setCurrentWidget(m_problem);
        break;
    case ReviewContent::noWorkRecorded:
        m_noWork->setMessage(review_day::noWorkDescription(dayTitle()));
        m_content->setCurrentWidget(m_noWorkPage);
        break;
    case ReviewContent::nothingNeedsReview:
        m_completion->setMessage(review_day::nothingNeedsReviewDescription(dayTitle()));
        m_content->setCurrentWidget(m_completion);
        break;
    case ReviewContent::timeline:
        m_content->setCurrentWidget(m_timelinePage);
        // Switching to the timeline can move the focus to it, under the rules in
        // focusTimelineIfFree.
        focusTimelineIfFree();
        break;
    }
}

void ReviewScreen::refreshInspectorColumn() {
    const bool presented = m_workspace.isInspectorPresented();
    m_inspectorColumn->setVisible(presented);
    // Reopened after being dragged to zero width, the inspector gets its ideal width back: a
    // 1000-pixel splitter becomes 700 and 300, and one narrower than 300 gives the content 0.
    if (presented && m_splitter->sizes().value(1) == 0) {
        const int total = m_splitter->width();
        m_splitter->setSizes({std::max(0, total - kInspectorIdealWidth), kInspectorIdealWidth});
    }
}

void ReviewScreen::replaceSlot(QWidget*& slot, QWidget* widget, QHBoxLayout* row, int position) {
    // deleteLater, so a widget replaced from inside one of its own signal handlers is not
    // destroyed under it; a null widget just empties the slot.
    if (slot)
        slot->deleteLater();
    slot = widget;
    if (widget)
        row->insertWidget(position, widget);
}

void ReviewScreen::setToolbar(QWidget* toolbar) {
    // A full-width row above the day's heading.
    if (m_toolbar)
        m_toolbar->deleteLater();
    m_toolbar = toolbar;
    if (toolbar)
        static_cast<QVBoxLayout*>(layout())->insertWidget(m_notice ? 1 : 0, toolbar);
}

void ReviewScreen::setNotice(QWidget* notice) {
    if (m_notice)
        m_notice->deleteLater();
    m_notice = notice;
    if (notice)
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, notice);
}

void ReviewScreen::setDayAction(QWidget* action) {
    // The review toolbar keeps the day action among its own actions.
    if (auto* reviewToolbar = qobject_cast<ReviewToolbar*>(m_toolbar)) {
        reviewToolbar->setDayAction(action);
        return;
    }
    // Inserted at the search field's index, so the action sits just before the search.
    replaceSlot(m_dayAction, action, m_headingRow, m_headingRow->indexOf(m_search));
}

void ReviewScreen::setDayStrip(QWidget* strip) {
    if (m_dayStrip)
        m_dayStrip->deleteLater();
    m_dayStrip = strip;
    if (strip) {
        // The slot is a layout inside the timeline page, so the strip shows only while that page
        // does.
        m_dayStripSlot->addWidget(strip);
        // Joined after the timeline, but read before it.
        QWidget::setTabOrder(m_search, strip);
    }
}

void ReviewScreen::setInspector(QWidget* inspector) {
    if (m_inspector)
        m_inspector->deleteLater();
    m_inspector = inspector;
    if (inspector)
        m_inspectorColumn->layout()->addWidget(inspector);
}

void ReviewScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // While shown, the tasks keep the selected day loaded.
    m_tasks->setShown(true);
    // Lets the timeline take the focus once on each appearance, even from another control of the
    // screen.
    m_timelineWantsFocus = true;
    focusTimelineIfFree();
}

void ReviewScreen::focusTimelineIfFree() {
    // The timeline takes the keys (Escape, Return, Delete, arrows) when the screen appears, once
    // it shows the rows; later it takes the focus only when no visible control of the screen
    // holds it. A search being typed keeps it either way.
    if (m_content->currentWidget() != m_timelinePage)
        return;
    QWidget* focused = window()->focusWidget();
    const bool typing = focused == m_search && !m_search->text().isEmpty();
    // A focused widget outside the screen, or a hidden one, does not count as holding the focus.
    const bool taken = focused && isAncestorOf(focused) && focused->isVisible();
    if (!typing && (m_timelineWantsFocus || !taken))
        m_timeline->setFocus(Qt::OtherFocusReason);
    // Cleared even when typing kept the focus in the search field, so each appearance grants the
    // focus at most once.
    m_timelineWantsFocus = false;
}

void ReviewScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden, the tasks stop keeping the day loaded.
    m_tasks->setShown(false);
}

} // namespace marrowby
