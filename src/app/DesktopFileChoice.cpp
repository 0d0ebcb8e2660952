/*
 * Finds the id of the application a chosen desktop file describes. The path must be a regular
 * .desktop file no larger than 1 MiB. The id comes from the canonical path below the last
 * "/applications/" folder, or else from the file name, and DesktopEntryResolver must accept the
 * contents under that id.
 */
#include "app/DesktopFileChoice.h"

#include "platform/linux/system/DesktopEntryResolver.h"

#include <QFile>
#include <QFileInfo>

namespace marrowby {

namespace {
// Desktop files are small; anything larger is not one.
constexpr qint64 kLargestDesktopFile = 1 << 20;
} // namespace

std::optional<QString> bundleIdentifierOfDesktopFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.suffix() != QStringLiteral("desktop") ||
        info.size() > kLargestDesktopFile)
        return std::nullopt;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most the limit, even if the file grew after the size check.
    const QByteArray contents = file.read(kLargestDesktopFile);
    const QString canonical = info.canonicalFilePath();
    const QString folder = QStringLiteral("/applications/");
    // The last match picks the deepest applications folder; e.g.
    // /usr/share/applications/kde/foo.desktop yields kde/foo.desktop.
    const qsizetype below = canonical.lastIndexOf(folder);
    const QString id = DesktopEntryResolver::desktopFileId(
        below >= 0 ? canonical.mid(below + folder.size()) : info.fileName());
    if (id.isEmpty() || !DesktopEntryResolver::parse(contents, id, QLocale()))
        return std::nullopt;
    return id;
}

} // namespace marrowby
