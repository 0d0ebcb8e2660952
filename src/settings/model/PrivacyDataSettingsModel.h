#pragma once

#include "app/RetentionWindow.h"
#include "capture/CancellationToken.h"
#include "data/model/HistoryDeletionSheets.h"
#include "domain/LocalDay.h"

#include <chrono>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

class AppPreferences;
class SaveLocationChoosing;
class StoreSession;

// The privacy and data settings: how long observed activity is kept (a shorter window is
// confirmed first when it would remove recorded days), the full data export and the two
// history deletion sheets. It stores nothing itself: the window goes through the store
// session, which also runs the cleanup that removes old activity.
class PrivacyDataSettingsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kRetentionUndetermined = QStringLiteral(
        "Keep history was not changed: the activity store could not be read, so what the change "
        "would remove is unknown. Choose again once the store is answering.");
    static inline const QString kExportFallback = QStringLiteral("The data could not be exported.");

    PrivacyDataSettingsModel(
        StoreSession& store, const AppPreferences& preferences, std::shared_ptr<TimeSource> clock,
        std::shared_ptr<SaveLocationChoosing> saveLocation,
        std::function<CalendarContext()> calendar = [] { return CalendarContext::autoUpdating(); },
        QObject* parent = nullptr, std::chrono::milliseconds progressDelay = kProgressDelay);
    ~PrivacyDataSettingsModel() override;

    // How long an export runs before its progress sheet shows.
    static constexpr std::chrono::milliseconds kProgressDelay{1000};

    // The four windows "Keep history" offers, in order.
    static const QList<RetentionWindow>& retentionChoices();
    // What the menu lists: the four windows, and the stored one after them when it is none of
    // them (a number of days kept from elsewhere), so the menu always shows what is stored.
    static QList<RetentionWindow> retentionMenu(const RetentionWindow& stored);
    RetentionWindow storedRetention() const;

    const std::optional<RetentionChangeRequest>& pendingRetention() const {
        return m_pendingRetention;
    }
    const std::optional<QString>& retentionProblem() const { return m_retentionProblem; }
    const std::optional<QString>& exportProblem() const { return m_exportProblem; }

    // Asks what the window would remove: nothing applies it at once, recorded days ask for
    // confirmation, an unknown answer changes nothing and says so.
    QCoro::Task<> chooseRetention(RetentionWindow window);
    // The confirmation's "Remove Activity" (stores the window) and "Cancel".
    void confirmRetention();
    void cancelRetention();
    static QString confirmationTitle(const RetentionChangeRequest& request);
    static QString confirmationSentence(const RetentionChangeRequest& request,
                                        const CalendarContext& calendar);
    QString confirmationSentence(const RetentionChangeRequest& request) const;

    // Asks where the JSON document goes, then writes it there as the stores are read; a
    // cancelled save dialog, or a cancelled export, says nothing and leaves no file behind.
    QCoro::Task<> exportAllData();
    // While an export that has run longer than the progress delay goes on: the share of it
    // written (0 to 1), which the progress sheet shows. Nothing otherwise.
    const std::optional<double>& exportProgress() const { return m_exportProgress; }
    // The progress sheet's "Cancel": the export stops after the stretch it is writing.
    void cancelExport();

    // The deletion sheet showing, if any.
    HistoryDeletionSheets& deletionSheets() { return m_sheets; }
    // The range sheet over the last seven days, today included.
    void requestSelectedHistoryDeletion();
    void requestAllActivityDeletion();

    static QString privacyDetail(const QString& appName);

signals:
    void pendingRetentionChanged();
    void retentionProblemChanged();
    void exportProblemChanged();
    void exportProgressChanged();

private:
    void setPendingRetention(std::optional<RetentionChangeRequest> request);
    void setRetentionProblem(std::optional<QString> problem);
    void setExportProblem(std::optional<QString> problem);
    void setExportProgress(std::optional<double> progress);

    StoreSession& m_store;
    const AppPreferences& m_preferences;
    std::shared_ptr<TimeSource> m_clock;
    std::shared_ptr<SaveLocationChoosing> m_saveLocation;
    std::function<CalendarContext()> m_calendar;
    std::optional<RetentionChangeRequest> m_pendingRetention;
    std::optional<QString> m_retentionProblem;
    std::optional<QString> m_exportProblem;
    std::chrono::milliseconds m_progressDelay;
    std::optional<double> m_exportProgress;
    // The latest export, which the progress sheet follows, and how to stop it.
    quint64 m_exportGeneration = 0;
    std::optional<CancellationToken> m_exportCancellation;
    HistoryDeletionSheets m_sheets;
};

} // namespace marrowby
