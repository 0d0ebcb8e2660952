#pragma once

#include <QWidget>

namespace marrowby {

class AppEnvironment;
class AppNavigation;
class RulesModel;
class RulesScreen;

// The rules destination: owns the screen's model, hands it the environment's stores at every
// load pass (when shown, and again after every history deletion) and turns a rule proposal from
// the day review into a draft once the rules have loaded.
class RulesView : public QWidget {
    Q_OBJECT
public:
    RulesView(AppEnvironment& environment, AppNavigation& navigation, QWidget* parent = nullptr);
    ~RulesView() override;

    RulesModel& model() const { return *m_model; }
    RulesScreen* screen() const { return m_screen; }
    // One load pass: stores, observed applications, rules, then a pending proposal.
    void loadPass();

private:
    AppEnvironment& m_environment;
    AppNavigation& m_navigation;
    RulesModel* m_model;
    RulesScreen* m_screen;
};

} // namespace marrowby
