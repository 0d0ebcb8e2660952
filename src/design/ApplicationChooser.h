#pragma once

#include "app/InstalledApplications.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;

namespace marrowby {

// The installed applications to choose from, each with its icon and name and its desktop file
// as a detail, sorted by name; a field above the list narrows it by name or file name, and
// Return takes the highlighted application. "Other…" picks a desktop file from elsewhere.
// Nothing is run: the applications are only named.
class ApplicationChooserDialog : public QDialog {
    Q_OBJECT
public:
    using IconLookup = std::function<QIcon(const QString& bundleIdentifier)>;
    // Asks for desktop files outside the list; the identifiers of the chosen ones.
    using Browse = std::function<QStringList(QWidget* parent)>;

    // `title` names the window in a few words; `message`, a sentence, heads the list.
    ApplicationChooserDialog(QList<InstalledApplication> applications, IconLookup icons,
                             const QString& title, const QString& message,
                             const QString& acceptLabel, bool choosesSeveral, Browse browse = {},
                             QWidget* parent = nullptr);

    // The identifiers of the chosen applications, in list order, or those picked through
    // "Other…".
    QStringList chosenIdentifiers() const;

    QLineEdit* filterField() const { return m_filter; }
    QListView* list() const { return m_list; }
    QPushButton* acceptButton() const { return m_accept; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();
    void refreshAccept();

    QLineEdit* m_filter;
    QListView* m_list;
    QStandardItemModel* m_applications;
    QSortFilterProxyModel* m_shown;
    QPushButton* m_accept;
    QStringList m_browsed;
};

// Lets the user pick an installed application for a rule condition and gives its identifier;
// nothing when the user cancels. Runs modally.
std::optional<QString> chooseApplicationBundleIdentifier(QWidget* parent = nullptr);

// The same chooser for several applications at once, with its own title, message and accept
// button: the identifiers of the chosen applications in list order; empty when the user cancels.
QStringList chooseApplicationBundleIdentifiers(QWidget* parent, const QString& title,
                                               const QString& message, const QString& acceptLabel);

} // namespace marrowby
