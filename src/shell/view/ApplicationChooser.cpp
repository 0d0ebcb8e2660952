/*
 * Opens a window-modal file dialog on the first applications folder that exists, and turns the
 * chosen desktop file into an application identifier.
 */
#include "shell/view/ApplicationChooser.h"

#include "platform/linux/DesktopEntryResolver.h"
#include "shell/model/DesktopFileChoice.h"

#include <QDir>
#include <QFileDialog>

namespace marrowby {

std::optional<QString> chooseApplicationBundleIdentifier(QWidget* parent) {
    QString start = QStringLiteral("/usr/share/applications");
    // Data directories are tried in the resolver's order, and the first one with an applications
    // folder wins; if none has one, the fixed start stays.
    for (const QString& dataDirectory : DesktopEntryResolver::standardDataDirectories()) {
        const QString applications = dataDirectory + QStringLiteral("/applications");
        if (QDir(applications).exists()) {
            start = applications;
            break;
        }
    }
    QFileDialog dialog(parent, QStringLiteral("Choose an application for this condition."), start,
                       QStringLiteral("Applications (*.desktop)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    dialog.setWindowModality(Qt::WindowModal);
    // Cancelling gives nothing; otherwise the identifier of the chosen path, or its absence, is
    // returned as it is.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return bundleIdentifierOfDesktopFile(dialog.selectedFiles().first());
}

} // namespace marrowby
