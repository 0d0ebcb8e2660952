#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedLayout;
class QTableView;

namespace marrowby {

class AppNavigation;
class CustomPeriodPopover;
class EmptyState;
class LocalDataProblemView;
class RecordsInspector;
class RecordsModel;
class RecordsTableModel;

// The Records screen: the toolbar (Client, Project, Period, Export, Inspector, search), the
// table of listed days or its problem and empty states, the day inspector and the totals footer
// with the custom-period popover. Everything it shows is read from the model; every filter,
// search or sort change is written to the model and followed by applyFilters.
class RecordsScreen : public QWidget {
    Q_OBJECT
public:
    RecordsScreen(RecordsModel& model, AppNavigation& navigation, QWidget* parent = nullptr);
    ~RecordsScreen() override;

    RecordsModel& model() const { return m_model; }
    QTableView* table() const { return m_table; }
    RecordsTableModel* tableModel() const { return m_rows; }
    QComboBox* clientPicker() const { return m_client; }
    QComboBox* projectPicker() const { return m_project; }
    QComboBox* periodPicker() const { return m_period; }
    QAbstractButton* exportButton() const { return m_export; }
    QAbstractButton* inspectorButton() const { return m_inspectorToggle; }
    QLineEdit* searchField() const { return m_search; }
    RecordsInspector* inspector() const { return m_inspector; }
    LocalDataProblemView* problemView() const { return m_problem; }
    EmptyState* noHistoryState() const { return m_noHistory; }
    QWidget* noMatchState() const { return m_noMatch; }
    QPushButton* clearFiltersButton() const { return m_clearFilters; }
    QWidget* footer() const { return m_footer; }
    QLabel* footerText() const { return m_footerText; }
    CustomPeriodPopover* customPeriodPopover() const { return m_popover; }
    // The content page shown now: the problem view, the table or one of the empty states.
    QWidget* currentContent() const;

    bool isInspectorPresented() const;
    void setInspectorPresented(bool presented);
    bool isExporting() const { return m_isExporting; }
    // The owner opens the export sheet while exporting and clears it when the sheet closes.
    void setExporting(bool exporting);
    bool isCustomRangePresented() const;

    void openSelectedDay();
    void clearFilters();
    void requestExport();
    // The Period picker's choices, as the toolbar makes them.
    void choosePeriod(int presetIndex);
    // The row menu: "Open in Review", a divider, "Export…".
    QMenu* rowMenu();

    // What the problem view's Retry does (the route view reloads).
    std::function<void()> onRetry;

signals:
    void exportingChanged(bool exporting);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshContent();
    void refreshTable();
    void fitColumns();
    void refreshToolbar();
    void refreshFooter();
    void syncSelectionFromModel();
    void fillClientPicker();
    void fillProjectPicker();
    void refreshPeriodPicker();
    void applyCustomPeriod(QDate from, QDate to);

    RecordsModel& m_model;
    AppNavigation& m_navigation;
    QComboBox* m_client;
    QComboBox* m_project;
    QComboBox* m_period;
    QAbstractButton* m_export;
    QAbstractButton* m_inspectorToggle;
    QLineEdit* m_search;
    QSplitter* m_splitter;
    QStackedLayout* m_content;
    LocalDataProblemView* m_problem;
    EmptyState* m_noHistory;
    QWidget* m_noMatch;
    QPushButton* m_clearFilters;
    QTableView* m_table;
    RecordsTableModel* m_rows;
    RecordsInspector* m_inspector;
    QWidget* m_footer;
    QLabel* m_footerText;
    CustomPeriodPopover* m_popover;
    bool m_isExporting = false;
    bool m_syncing = false;
    // Set while the screen sizes the columns; a width the user drags stays until the columns
    // themselves change.
    bool m_fittingColumns = false;
    bool m_columnsSizedByUser = false;
};

} // namespace marrowby
