/*
 * Declares the setup window and exposes its model, buttons and fields through accessors. The
 * page-specific accessors (messageLine through installExtensionButton) return null whenever the
 * current page does not build that widget, because rebuildPage resets them on every step change.
 */
#pragma once

#include "onboarding/model/OnboardingModel.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QTimer;
class QVBoxLayout;

namespace marrowby {

class AppEnvironment;
class AppNavigation;
class LaunchAtLogin;

// The first-run setup window ("Setup"): one page at a time above Back and the primary button.
// "Open Review" records that the setup is done, shows the review in the main window and closes.
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    // openMainWindow may be empty; finish skips it then. environment and navigation are held by
    // reference and must outlive the window.
    OnboardingWindow(AppEnvironment& environment, AppNavigation& navigation,
                     std::shared_ptr<LaunchAtLogin> launchAtLogin,
                     std::function<void()> openMainWindow, QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    // Never null: the constructor creates the model and parents it to the window.
    OnboardingModel& model() const { return *m_model; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* primaryButton() const { return m_primary; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLine() const { return m_message; }
    QLineEdit* clientField() const { return m_client; }
    QLineEdit* projectField() const { return m_project; }
    QLineEdit* rateField() const { return m_rate; }
    QCheckBox* launchAtLoginSwitch() const { return m_launch; }
    QPushButton* checkAgainButton() const { return m_checkAgain; }
    QPushButton* installExtensionButton() const { return m_installExtension; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildPage();
    void refresh();
    void primaryAction();
    void finish();
    bool accessGranted() const;

    AppEnvironment& m_environment;
    AppNavigation& m_navigation;
    std::shared_ptr<LaunchAtLogin> m_launchAtLogin;
    std::function<void()> m_openMainWindow;
    OnboardingModel* m_model;
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_detail;
    // Page-specific widget pointers; each is null unless the current step built it.
    QWidget* m_content = nullptr;
    QVBoxLayout* m_pageLayout;
    QPushButton* m_back;
    QPushButton* m_primary;
    QLabel* m_message = nullptr;
    QLineEdit* m_client = nullptr;
    QLineEdit* m_project = nullptr;
    QLineEdit* m_rate = nullptr;
    QLabel* m_rateUnit = nullptr;
    QCheckBox* m_launch = nullptr;
    QPushButton* m_checkAgain = nullptr;
    QPushButton* m_installExtension = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_captureWord = nullptr;
    // Accessibility recheck, running only on that page.
    QTimer* m_recheck;
    // One-shot flags: the currency is loaded on the first show, and centring happens only on the
    // first show.
    bool m_loadedCurrency = false;
    bool m_placed = false;
};

} // namespace marrowby
