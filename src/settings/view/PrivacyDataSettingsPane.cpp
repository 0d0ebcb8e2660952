/*
 * Builds the "Privacy & Data" pane and wires it to PrivacyDataSettingsModel, which does the work:
 * the pane forwards menu choices and button clicks to the model, and redraws from the model's
 * signals and from the stored preference. Retention changes and the export are model tasks started
 * detached. Their progress and outcome come back as signals that refresh the problem lines, open
 * or close the export sheet and the retention confirmation, or present a history deletion sheet.
 * Both dialogs are held by QPointer and delete themselves on close, so the pointers go null once a
 * sheet is gone.
 */
#include "settings/view/PrivacyDataSettingsPane.h"

#include "app/AppPreferences.h"
#include "app/DetachedTask.h"
#include "app/StoreSession.h"
#include "data/engine/ActivityDeletionUnavailable.h"
#include "data/view/HistoryDeletionSheet.h"
#include "design/SettingsRow.h"
#include "design/ToolbarButton.h"
#include "domain/CaptureText.h"
#include "settings/model/PrivacyDataSettingsModel.h"
#include "settings/view/RetentionConfirmationDialog.h"
#include "settings/view/SettingsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Runs a deletion through the store only if it still exists. The QPointer goes null once the
// StoreSession is destroyed, and the task then throws ActivityDeletionUnavailable instead of using
// it.
QCoro::Task<ActivityDeletionSummary> deleteThrough(QPointer<StoreSession> store,
                                                   ActivityDataScope scope) {
    if (!store)
        throw ActivityDeletionUnavailable();
    co_return co_await store->deleteActivityData(std::move(scope));
}

// Encodes a window as a menu item's data: a day count as qint64, or an invalid QVariant for
// keep-until-deleted. windowOf reverses it, so 30 days goes to QVariant(30) and back to
// ofDays(30).
QVariant windowData(const RetentionWindow& window) {
    return window.days ? QVariant(qint64(*window.days)) : QVariant();
}

RetentionWindow windowOf(const QVariant& data) {
    return data.isValid() ? RetentionWindow::ofDays(data.toLongLong())
                          : RetentionWindow::keepUntilDeleted();
}

} // namespace

PrivacyDataSettingsPane::PrivacyDataSettingsPane(StoreSession& store, AppPreferences& preferences,
                                                 PrivacyDataSettingsModel& model, QWidget* parent)
    : QWidget(parent), m_store(store), m_preferences(preferences), m_model(model) {
    auto* form = new SettingsForm(kHeight, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    form->addSection(QStringLiteral("Privacy"))
        ->addWidget(new SettingsRow(QStringLiteral("Activity stays on this computer"),
                                    PrivacyDataSettingsModel::privacyDetail(appDisplayName())));

    QVBoxLayout* data = form->addSection(QStringLiteral("History and Data"));
    m_retention = new QComboBox;
    m_retention->setAccessibleName(QStringLiteral("Keep history"));
    data->addWidget(new SettingsRow(QStringLiteral("Keep history"),
                                    QStringLiteral("Older activity is deleted automatically."),
                                    m_retention));
    m_export = new ToolbarButton(QStringLiteral("Export…"));
    data->addWidget(new SettingsRow(QStringLiteral("Export All Data"), std::nullopt, m_export));
    m_deleteHistory = new ToolbarButton(QStringLiteral("Delete…"));
    m_deleteHistory->setAccessibleName(QStringLiteral("Delete History…"));
    data->addWidget(new SettingsRow(QStringLiteral("Delete History"),
                                    QStringLiteral("Delete a date range."), m_deleteHistory));
    m_deleteAll = new ToolbarButton(QStringLiteral("Delete…"), ToolbarButton::Prominence::danger);
    m_deleteAll->setAccessibleName(QStringLiteral("Delete All Activity Data…"));
    data->addWidget(new SettingsRow(
        QStringLiteral("Delete All Activity Data"),
        QStringLiteral("Removes every recorded day. This cannot be undone."), m_deleteAll));

    m_exportProblem = form->addProblemSection();
    m_retentionProblem = form->addProblemSection();
    form->finish();

    // activated fires only on a user's choice, not on the setCurrentIndex in refresh(), so
    // rebuilding the menu does not loop back into this handler.
    connect(m_retention, &QComboBox::activated, this, [this](int index) {
        const RetentionWindow chosen = windowOf(m_retention->itemData(index));
        // The menu goes on showing what is stored until the choice has been applied.
        refresh();
        startDetached(m_model.chooseRetention(chosen), "Choosing how long history is kept");
    });
    connect(m_export, &QPushButton::clicked, this,
            [this] { startDetached(m_model.exportAllData(), "Exporting all data"); });
    connect(m_deleteHistory, &QPushButton::clicked, this,
            [this] { m_model.requestSelectedHistoryDeletion(); });
    connect(m_deleteAll, &QPushButton::clicked, this,
            [this] { m_model.requestAllActivityDeletion(); });

    connect(&m_preferences, &AppPreferences::retentionWindowChanged, this,
            &PrivacyDataSettingsPane::refresh);
    connect(&m_model, &PrivacyDataSettingsModel::exportProblemChanged, this,
            &PrivacyDataSettingsPane::refresh);
    connect(&m_model, &PrivacyDataSettingsModel::exportProgressChanged, this,
            &PrivacyDataSettingsPane::presentExportProgress);
    connect(&m_model, &PrivacyDataSettingsModel::retentionProblemChanged, this,
            &PrivacyDataSettingsPane::refresh);
    connect(&m_model, &PrivacyDataSettingsModel::pendingRetentionChanged, this,
            &PrivacyDataSettingsPane::presentConfirmation);
    connect(&m_model.deletionSheets(), &HistoryDeletionSheets::currentChanged, this,
            &PrivacyDataSettingsPane::presentDeletion);
    refresh();
}

// The menu is rebuilt from scratch each time because retentionMenu takes the stored window as
// input. findData matches the encoded value, so a stored 90 days selects the item holding
// QVariant(90).
void PrivacyDataSettingsPane::refresh() {
    const RetentionWindow stored = m_model.storedRetention();
    m_retention->clear();
    for (const RetentionWindow& window : PrivacyDataSettingsModel::retentionMenu(stored))
        m_retention->addItem(window.displayText(), windowData(window));
    m_retention->setCurrentIndex(m_retention->findData(windowData(stored)));
    showProblem(m_exportProblem, m_model.exportProblem());
    showProblem(m_retentionProblem, m_model.retentionProblem());
}

// Mirrors the model's pending request. With none, any dialog showing is closed. Otherwise a new
// dialog replaces the previous one, which is scheduled for deletion.
void PrivacyDataSettingsPane::presentConfirmation() {
    const std::optional<RetentionChangeRequest>& request = m_model.pendingRetention();
    if (!request) {
        if (m_confirmation)
            m_confirmation->close();
        return;
    }
    if (m_confirmation)
        m_confirmation->deleteLater();
    m_confirmation =
        new RetentionConfirmationDialog(PrivacyDataSettingsModel::confirmationTitle(*request),
                                        m_model.confirmationSentence(*request), this);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation->setWindowModality(Qt::WindowModal);
    QPointer<RetentionConfirmationDialog> dialog = m_confirmation;
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // Only the confirmation showing answers; one replaced meanwhile stays silent.
        if (dialog != m_confirmation)
            return;
        if (result == QDialog::Accepted)
            m_model.confirmRetention();
        else
            m_model.cancelRetention();
    });
    m_confirmation->open();
}

// An empty progress closes the sheet. A value opens it the first time and afterwards only updates
// the bar, so repeated progress signals reuse one dialog.
void PrivacyDataSettingsPane::presentExportProgress() {
    const std::optional<double>& progress = m_model.exportProgress();
    if (!progress) {
        if (m_exportProgress)
            m_exportProgress->close();
        return;
    }
    if (!m_exportProgress) {
        m_exportProgress = new ExportProgressDialog(this);
        m_exportProgress->setAttribute(Qt::WA_DeleteOnClose);
        m_exportProgress->setWindowModality(Qt::WindowModal);
        // Cancel and Escape stop the export; the model then takes the sheet away.
        connect(m_exportProgress, &QDialog::rejected, this, [this] { m_model.cancelExport(); });
        m_exportProgress->open();
    }
    m_exportProgress->setProgress(*progress);
}

// An empty current request means there is no sheet to show. The store goes in through a QPointer,
// so a deletion started from the sheet throws ActivityDeletionUnavailable if the session is gone
// by the time it runs.
void PrivacyDataSettingsPane::presentDeletion() {
    const std::optional<HistoryDeletionRequest>& request = m_model.deletionSheets().current();
    if (!request)
        return;
    QPointer<StoreSession> store(&m_store);
    presentHistoryDeletionSheet(
        this, m_model.deletionSheets(), *request,
        [store](ActivityDataScope scope) { return deleteThrough(store, std::move(scope)); });
}

} // namespace marrowby
