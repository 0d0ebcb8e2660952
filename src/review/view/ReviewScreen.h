#pragma once

#include "domain/LocalDay.h"

#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;

namespace marrowby {

class AppEnvironment;
class AppNavigation;
class EmptyState;
class LocalDataProblemView;
class ReviewBannersView;
class ReviewScreenTasks;
class ReviewTimelineView;
class ReviewWorkspace;

// The Review destination: the selected day's title and summary, the search field, the content
// (the timeline, an empty or completion state, or the recovery view) and the inspector column.
// Everything shown is read from the process-wide workspace and its model; the screen keeps the
// day loaded while it is shown.
//
// The review toolbar (with the day's action among its controls), the day strip above the
// timeline's rows and the rows' context menus are built in; `setInspector` fills the inspector
// column.
class ReviewScreen : public QWidget {
    Q_OBJECT
public:
    // `openSettings` opens the settings window; it may be empty while there is none.
    ReviewScreen(AppEnvironment& environment, AppNavigation& navigation, ReviewWorkspace& workspace,
                 std::function<void()> openSettings = {}, QWidget* parent = nullptr);
    ~ReviewScreen() override;

    ReviewWorkspace& workspace() const { return m_workspace; }
    AppNavigation& navigation() const { return m_navigation; }
    AppEnvironment& environment() const { return m_environment; }

    // Insertion points; the screen takes ownership and replaces what was there.
    // The toolbar is a full-width row above the day's heading.
    void setToolbar(QWidget* toolbar);
    // A notice is a full-width bar at the very top of the screen, above the toolbar.
    void setNotice(QWidget* notice);
    QWidget* notice() const { return m_notice; }
    // The day action sits among the review toolbar's actions (in the heading row, before the
    // search field, when another toolbar is set).
    void setDayAction(QWidget* action);
    QWidget* toolbar() const { return m_toolbar; }
    QWidget* dayStrip() const { return m_dayStrip; }
    // The day strip sits above the timeline's rows and shows only with the timeline.
    void setDayStrip(QWidget* strip);
    // The inspector fills the trailing column.
    void setInspector(QWidget* inspector);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLineEdit* searchField() const { return m_search; }
    ReviewTimelineView* timeline() const { return m_timeline; }
    ReviewBannersView* banners() const { return m_banners; }
    QSplitter* splitter() const { return m_splitter; }
    QWidget* inspectorColumn() const { return m_inspectorColumn; }
    QWidget* inspector() const { return m_inspector; }
    // The content page shown now: the problem view, one of the two empty states or the
    // timeline page.
    QWidget* currentContent() const;
    LocalDataProblemView* problemView() const { return m_problem; }
    EmptyState* noWorkState() const { return m_noWork; }
    QWidget* openSettingsButton() const { return m_openSettings; }
    EmptyState* completionState() const { return m_completion; }
    QWidget* timelinePage() const { return m_timelinePage; }
    ReviewScreenTasks& tasks() const { return *m_tasks; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildHeading();
    QWidget* buildContent();
    void refreshHeading();
    void refreshContent();
    void refreshInspectorColumn();
    void focusTimelineIfFree();
    void replaceSlot(QWidget*& slot, QWidget* widget, QHBoxLayout* row, int position);

    AppEnvironment& m_environment;
    AppNavigation& m_navigation;
    ReviewWorkspace& m_workspace;
    std::function<void()> m_openSettingsAction;
    ReviewScreenTasks* m_tasks;
    QLabel* m_title = nullptr;
    std::optional<LocalDay> m_titledDay;
    QLabel* m_subtitle = nullptr;
    QHBoxLayout* m_headingRow = nullptr;
    QWidget* m_notice = nullptr;
    QWidget* m_toolbar = nullptr;
    QWidget* m_dayAction = nullptr;
    QLineEdit* m_search = nullptr;
    QSplitter* m_splitter = nullptr;
    QStackedWidget* m_content = nullptr;
    LocalDataProblemView* m_problem = nullptr;
    EmptyState* m_noWork = nullptr;
    QWidget* m_noWorkPage = nullptr;
    QWidget* m_openSettings = nullptr;
    EmptyState* m_completion = nullptr;
    QWidget* m_timelinePage = nullptr;
    QVBoxLayout* m_dayStripSlot = nullptr;
    QWidget* m_dayStrip = nullptr;
    ReviewBannersView* m_banners = nullptr;
    ReviewTimelineView* m_timeline = nullptr;
    QWidget* m_inspectorColumn = nullptr;
    QWidget* m_inspector = nullptr;
    // Set when the screen appears: the timeline takes the focus once it is shown.
    bool m_timelineWantsFocus = false;
};

} // namespace marrowby
