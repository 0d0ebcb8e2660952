#pragma once

#include "settings/model/ExcludedApplicationsModel.h"

#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;
class QTabWidget;

namespace marrowby {

class AppEnvironment;
class BillingExportSettingsModel;
class BillingExportSettingsPane;
class CaptureSettingsPane;
class GeneralSettingsPane;
class LaunchAtLogin;
class PrivacyDataSettingsModel;
class PrivacyDataSettingsPane;
class SaveLocationChoosing;

// The settings window: four tabs (General, Capture, Privacy & Data, Billing & Export). It opens
// on General, keeps every pane and its state while it stays open, and keeps one size on every
// tab, the tallest pane's; a pane taller than the screen scrolls inside a window that fits it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // What the window needs from the desktop; each has a desktop default when absent.
    struct Services {
        std::shared_ptr<LaunchAtLogin> launchAtLogin;
        std::shared_ptr<const InstalledApplicationNaming> naming;
        ExcludedApplicationsModel::Picker pickApplications;
        std::shared_ptr<SaveLocationChoosing> saveLocation;
    };

    SettingsWindow(AppEnvironment& environment, Services services, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    QTabWidget* tabs() const { return m_tabs; }
    GeneralSettingsPane* generalPane() const { return m_general; }
    CaptureSettingsPane* capturePane() const { return m_capture; }
    PrivacyDataSettingsPane* privacyPane() const { return m_privacy; }
    BillingExportSettingsPane* billingPane() const { return m_billing; }
    ExcludedApplicationsModel& exclusions() const { return *m_exclusions; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitTallestPane();

    ExcludedApplicationsModel* m_exclusions;
    BillingExportSettingsModel* m_billingModel;
    PrivacyDataSettingsModel* m_privacyModel;
    QTabWidget* m_tabs;
    QScrollArea* m_scroll;
    GeneralSettingsPane* m_general;
    CaptureSettingsPane* m_capture;
    PrivacyDataSettingsPane* m_privacy;
    BillingExportSettingsPane* m_billing;
    bool m_placed = false;
};

} // namespace marrowby
