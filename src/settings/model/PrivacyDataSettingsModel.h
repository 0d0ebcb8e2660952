#pragma once

#include "app/RetentionWindow.h"
#include "data/model/HistoryDeletionSheets.h"
#include "domain/LocalDay.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

class AppEnvironment;
class SaveLocationChoosing;

// The privacy and data settings: how long observed activity is kept (a shorter window is
// confirmed first when it would remove recorded days), the full data export and the two
// history deletion sheets. It stores nothing itself: the window goes through the environment,
// which also runs the cleanup that removes old activity.
class PrivacyDataSettingsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kRetentionUndetermined = QStringLiteral(
        "Keep history was not changed: the activity store could not be read, so what the change "
        "would remove is unknown. Choose again once the store is answering.");
    static inline const QString kExportFallback = QStringLiteral("The data could not be exported.");

    PrivacyDataSettingsModel(
        AppEnvironment& environment, std::shared_ptr<SaveLocationChoosing> saveLocation,
        std::function<CalendarContext()> calendar = [] { return CalendarContext::autoUpdating(); },
        QObject* parent = nullptr);
    ~PrivacyDataSettingsModel() override;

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

    // Builds the JSON document, asks where it goes and writes it; a cancelled save says nothing.
    QCoro::Task<> exportAllData();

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

private:
    void setPendingRetention(std::optional<RetentionChangeRequest> request);
    void setRetentionProblem(std::optional<QString> problem);
    void setExportProblem(std::optional<QString> problem);

    AppEnvironment& m_environment;
    std::shared_ptr<SaveLocationChoosing> m_saveLocation;
    std::function<CalendarContext()> m_calendar;
    std::optional<RetentionChangeRequest> m_pendingRetention;
    std::optional<QString> m_retentionProblem;
    std::optional<QString> m_exportProblem;
    HistoryDeletionSheets m_sheets;
};

} // namespace marrowby
