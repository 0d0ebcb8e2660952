#include "design/ApplicationChooser.h"

#include "app/DesktopFileChoice.h"
#include "platform/linux/system/DesktopEntryResolver.h"

#include <QDir>
#include <QFileDialog>

namespace marrowby {

namespace {

// The chosen desktop files; empty when the user cancels.
QStringList chooseDesktopFiles(QWidget* parent, const QString& message, const QString& acceptLabel,
                               QFileDialog::FileMode mode) {
    QString start = QStringLiteral("/usr/share/applications");
    for (const QString& dataDirectory : DesktopEntryResolver::standardDataDirectories()) {
        const QString applications = dataDirectory + QStringLiteral("/applications");
        if (QDir(applications).exists()) {
            start = applications;
            break;
        }
    }
    QFileDialog dialog(parent, message, start, QStringLiteral("Applications (*.desktop)"));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

std::optional<QString> chooseApplicationBundleIdentifier(QWidget* parent) {
    const QStringList files =
        chooseDesktopFiles(parent, QStringLiteral("Choose an application for this condition."),
                           QStringLiteral("Choose"), QFileDialog::ExistingFile);
    if (files.isEmpty())
        return std::nullopt;
    return bundleIdentifierOfDesktopFile(files.first());
}

QStringList chooseApplicationBundleIdentifiers(QWidget* parent, const QString& message,
                                               const QString& acceptLabel) {
    QStringList identifiers;
    for (const QString& file :
         chooseDesktopFiles(parent, message, acceptLabel, QFileDialog::ExistingFiles)) {
        if (std::optional<QString> identifier = bundleIdentifierOfDesktopFile(file))
            identifiers.append(*identifier);
    }
    return identifiers;
}

} // namespace marrowby
