#pragma once

#include "capture/CancellationToken.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <memory>

namespace marrowby {

class AppNavigation;
class ContinuousClockSleeping;
class ReviewWorkspace;
class StoreSession;

// Keeps the review screen's day loaded while the screen is shown: applies the day other
// screens ask for, loads the selected day whenever it changes (and when the local store comes
// back), and refreshes it every 20 s (`ReviewModel::refresh`: nothing when the store was not
// written since, the day's segments alone when only capture wrote, else a full reload).
// Nothing runs while the screen is hidden; showing it again starts afresh. The screen's only
// part in changing the day is this: every control that changes the day just selects it.
class ReviewScreenTasks final : public QObject {
    Q_OBJECT
public:
    static constexpr double kRefreshInterval = 20.0;

    // Without a `sleeper` the day is not refreshed on its own.
    ReviewScreenTasks(StoreSession& store, std::shared_ptr<ContinuousClockSleeping> sleeper,
                      AppNavigation& navigation, ReviewWorkspace& workspace,
                      QObject* parent = nullptr);
    ~ReviewScreenTasks() override;

    // Showing marks the review as on screen, takes a pending day request, loads the selected
    // day and starts the refresh; hiding clears the mark and stops everything.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // Hands the store session's current stores to the model and loads the selected day.
    void loadSelectedDay();

private:
    void applyRequestedDay();
    static QCoro::Task<> refreshLoop(QPointer<ReviewScreenTasks> self,
                                     std::shared_ptr<ContinuousClockSleeping> sleeper,
                                     quint64 generation, CancellationToken stopped);

    StoreSession& m_store;
    std::shared_ptr<ContinuousClockSleeping> m_sleeper;
    AppNavigation& m_navigation;
    ReviewWorkspace& m_workspace;
    bool m_shown = false;
    // Bumped on every show and hide, so a refresh loop of an earlier showing ends.
    quint64 m_generation = 0;
    // Cancelled on every show and hide, so the running loop's 20 s wait ends at once instead of
    // outliving the showing (or the screen) it belongs to.
    CancellationToken m_refreshStopped;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace marrowby
