#pragma once

#include "domain/LocalDay.h"

#include <QWidget>
#include <memory>

namespace marrowby {

class AppNavigation;
class RulesModel;
class RulesScreen;
class StoreSession;

// The rules destination: owns the screen's model, hands it the store session's stores at every
// load pass (when shown, and again after every history deletion) and turns a rule proposal from
// the day review into a draft once the rules have loaded.
class RulesView : public QWidget {
    Q_OBJECT
public:
    RulesView(StoreSession& store, std::shared_ptr<TimeSource> clock, AppNavigation& navigation,
              QWidget* parent = nullptr);
    ~RulesView() override;

    RulesModel& model() const { return *m_model; }
    RulesScreen* screen() const { return m_screen; }
    // One load pass: stores, observed applications, rules, then a pending proposal.
    void loadPass();

private:
    StoreSession& m_store;
    AppNavigation& m_navigation;
    RulesModel* m_model;
    RulesScreen* m_screen;
};

} // namespace marrowby
