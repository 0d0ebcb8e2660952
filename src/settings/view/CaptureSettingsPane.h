#pragma once

#include "settings/model/ExcludedApplicationsModel.h"

#include <QSet>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace marrowby {

class AppEnvironment;
class SettingsRow;

// The "Capture" tab: what is recorded (window titles and the browser domain can be switched),
// the applications kept out of the billable record, and whether window titles can be read.
// Each time it is shown it hands the excluded applications their store, loads them and checks
// access again.
class CaptureSettingsPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 683;
    // Rows the excluded list shows before it scrolls.
    static constexpr int kVisibleRows = 8;

    CaptureSettingsPane(AppEnvironment& environment, ExcludedApplicationsModel& exclusions,
                        std::shared_ptr<const InstalledApplicationNaming> naming,
                        ExcludedApplicationsModel::Picker pick, QWidget* parent = nullptr);

    const QSet<QString>& selection() const { return m_selection; }
    QCheckBox* titlesSwitch() const { return m_titles; }
    QComboBox* browserPicker() const { return m_browser; }
    QLabel* browserReason() const { return m_browserReason; }
    QListWidget* excludedList() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* checkAgainButton() const { return m_checkAgain; }
    QPushButton* installExtensionButton() const { return m_installExtension; }
    SettingsRow* accessibilityRow() const { return m_accessibility; }
    QLabel* titleSource() const { return m_titleSource; }
    QLabel* badge() const { return m_badge; }
    QLabel* problemLine() const { return m_problem; }

    // The list's delete command and a row's "Remove".
    void removeSelection();
    void removeFromRow(const QString& bundleIdentifier);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildList();
    void remove(QList<ExcludedApplication> chosen);
    void showRowMenu(const QPoint& position);

    AppEnvironment& m_environment;
    ExcludedApplicationsModel& m_exclusions;
    std::shared_ptr<const InstalledApplicationNaming> m_naming;
    ExcludedApplicationsModel::Picker m_pick;
    QSet<QString> m_selection;
    QCheckBox* m_titles;
    QComboBox* m_browser;
    QLabel* m_browserReason;
    QListWidget* m_list;
    QPushButton* m_add;
    SettingsRow* m_accessibility;
    QLabel* m_titleSource;
    QLabel* m_badge;
    QPushButton* m_checkAgain;
    QPushButton* m_installExtension;
    QLabel* m_problem;
    bool m_rebuilding = false;
};

} // namespace marrowby
