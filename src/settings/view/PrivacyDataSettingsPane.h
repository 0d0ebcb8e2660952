#pragma once

#include "settings/view/ExportProgressDialog.h"
#include "settings/view/RetentionConfirmationDialog.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace marrowby {

class AppPreferences;
class PrivacyDataSettingsModel;
class StoreSession;

// The "Privacy & Data" tab: what is recorded, how long observed activity is kept (confirmed
// first when a shorter window removes recorded days), the full data export and the two history
// deletion sheets.
class PrivacyDataSettingsPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 523;

    PrivacyDataSettingsPane(StoreSession& store, AppPreferences& preferences,
                            PrivacyDataSettingsModel& model, QWidget* parent = nullptr);

    QComboBox* retentionPicker() const { return m_retention; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* deleteHistoryButton() const { return m_deleteHistory; }
    QPushButton* deleteAllButton() const { return m_deleteAll; }
    QLabel* exportProblemLine() const { return m_exportProblem; }
    QLabel* retentionProblemLine() const { return m_retentionProblem; }
    RetentionConfirmationDialog* confirmation() const { return m_confirmation; }
    ExportProgressDialog* exportProgress() const { return m_exportProgress; }

private:
    void refresh();
    void presentConfirmation();
    void presentDeletion();
    void presentExportProgress();

    StoreSession& m_store;
    AppPreferences& m_preferences;
    PrivacyDataSettingsModel& m_model;
    QComboBox* m_retention;
    QPushButton* m_export;
    QPushButton* m_deleteHistory;
    QPushButton* m_deleteAll;
    QLabel* m_exportProblem;
    QLabel* m_retentionProblem;
    QPointer<RetentionConfirmationDialog> m_confirmation;
    QPointer<ExportProgressDialog> m_exportProgress;
};

} // namespace marrowby
