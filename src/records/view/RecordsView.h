#pragma once

#include "domain/LocalDay.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

namespace marrowby {

class AppNavigation;
class AppPreferences;
class RecordsModel;
class RecordsReadingCache;
class RecordsScreen;
class StoreSession;

// The Records destination: owns the screen's model (Gregorian calendar in the system's zone,
// the given clock), hands it the store session's stores and loads it when shown, after
// every history deletion, when the store opens and when an export sheet closes; after each load
// it takes a request to show one client's records. The view is made anew at each visit; the
// day readings its loads work out are kept in `readings`, shared by the visits, when given.
class RecordsView : public QWidget {
    Q_OBJECT
public:
    // The export sheet opens on the mode chosen in `preferences`.
    RecordsView(StoreSession& store, const AppPreferences& preferences,
                std::shared_ptr<TimeSource> clock, AppNavigation& navigation,
                std::shared_ptr<RecordsReadingCache> readings = {}, QWidget* parent = nullptr);
    ~RecordsView() override;

    RecordsModel& model() const { return *m_model; }
    RecordsScreen* screen() const { return m_screen; }
    // One run of the load task: stores, load, then a requested client.
    QCoro::Task<> load();

private:
    void openExportSheet();

    StoreSession& m_store;
    const AppPreferences& m_preferences;
    AppNavigation& m_navigation;
    RecordsModel* m_model;
    RecordsScreen* m_screen;
};

} // namespace marrowby
