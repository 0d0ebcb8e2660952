#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;

namespace marrowby {

class LaunchAtLogin;

// The "General" tab: the "Launch at login" switch with the sentence of a failed change under
// it, and, while this copy runs from a build folder, a note that a login item would start it
// from there. The desktop's state is read again every time the pane is shown.
class GeneralSettingsPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 176;

    explicit GeneralSettingsPane(std::shared_ptr<LaunchAtLogin> launchAtLogin,
                                 QWidget* parent = nullptr);

    LaunchAtLogin& launchAtLogin() const { return *m_launchAtLogin; }
    QCheckBox* launchSwitch() const { return m_switch; }
    QLabel* problemLine() const { return m_problem; }
    QLabel* buildFolderLine() const { return m_buildFolderNote; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    std::shared_ptr<LaunchAtLogin> m_launchAtLogin;
    QCheckBox* m_switch;
    QLabel* m_problem;
    QLabel* m_buildFolderNote;
};

} // namespace marrowby
