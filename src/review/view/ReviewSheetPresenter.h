#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace marrowby {

class AppEnvironment;
class AppNavigation;
class ReviewWorkspace;

// Shows the workspace's sheet over the review window: one window-modal dialog at a time, keyed
// by the sheet's identity, so a sheet of another identity replaces the one shown and an
// absent sheet closes it. The export sheet needs the environment; without one it is not shown.
class ReviewSheetPresenter : public QObject {
    Q_OBJECT
public:
    ReviewSheetPresenter(ReviewWorkspace& workspace, QWidget* window,
                         AppEnvironment* environment = nullptr, AppNavigation* navigation = nullptr,
                         QObject* parent = nullptr);
    ~ReviewSheetPresenter() override;

    QDialog* currentSheet() const { return m_current; }
    const QString& currentIdentifier() const { return m_identifier; }

private:
    void present();
    void closeCurrent();
    void exportFinished(const QString& identifier);

    ReviewWorkspace& m_workspace;
    QPointer<QWidget> m_window;
    AppEnvironment* m_environment;
    AppNavigation* m_navigation;
    QPointer<QDialog> m_current;
    QString m_identifier;
};

} // namespace marrowby
