#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace marrowby {

class AppNavigation;
class AppPreferences;
class ReviewWorkspace;
class StoreSession;

// Shows the workspace's sheet over the review window: one window-modal dialog at a time, keyed
// by the sheet's identity, so a sheet of another identity replaces the one shown and an
// absent sheet closes it. The export sheet needs the store session and the preferences (the
// mode it opens on); without them it is not shown.
class ReviewSheetPresenter : public QObject {
    Q_OBJECT
public:
    ReviewSheetPresenter(ReviewWorkspace& workspace, QWidget* window, StoreSession* store = nullptr,
                         const AppPreferences* preferences = nullptr,
                         AppNavigation* navigation = nullptr, QObject* parent = nullptr);
    ~ReviewSheetPresenter() override;

    QDialog* currentSheet() const { return m_current; }
    const QString& currentIdentifier() const { return m_identifier; }

private:
    void present();
    void closeCurrent();
    void exportFinished(const QString& identifier);

    ReviewWorkspace& m_workspace;
    QPointer<QWidget> m_window;
    StoreSession* m_store;
    const AppPreferences* m_preferences;
    AppNavigation* m_navigation;
    QPointer<QDialog> m_current;
    QString m_identifier;
};

} // namespace marrowby
