#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace marrowby {

class AppPreferences;
class BillingExportSettingsModel;

// The "Billing & Export" tab: the billing currency, the default rounding and the mode the export
// opens on, each saved as soon as it is chosen. The stored settings are read again every time
// the pane is shown.
class BillingExportSettingsPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 314;

    BillingExportSettingsPane(AppPreferences& preferences, BillingExportSettingsModel& model,
                              QWidget* parent = nullptr);

    QComboBox* currencyPicker() const { return m_currency; }
    QComboBox* roundingPicker() const { return m_rounding; }
    QComboBox* exportModePicker() const { return m_exportMode; }
    QLabel* problemLine() const { return m_problem; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppPreferences& m_preferences;
    BillingExportSettingsModel& m_model;
    QComboBox* m_currency;
    QComboBox* m_rounding;
    QComboBox* m_exportMode;
    QLabel* m_problem;
};

} // namespace marrowby
