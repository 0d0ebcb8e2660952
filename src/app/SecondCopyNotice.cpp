/*
 * Builds the notice the running copy shows when a second launch for a different store folder
 * handed over to it. Folders are compared by their cleaned text first, then by their resolved
 * canonical paths.
 */
#include "app/SecondCopyNotice.h"

#include <QDir>
#include <QFileInfo>

namespace marrowby {

namespace {

// The same folder also when named through a link or with a trailing slash.
bool sameFolder(const QString& one, const QString& other) {
    if (QDir::cleanPath(one) == QDir::cleanPath(other))
        return true;
    const QString canonical = QFileInfo(one).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so two missing folders never
    // match through this test.
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

} // namespace

std::optional<QString> secondCopyNotice(const QString& ownDirectory,
                                        const QString& requestedDirectory) {
    if (ownDirectory.isEmpty() || requestedDirectory.isEmpty() ||
        sameFolder(ownDirectory, requestedDirectory))
        return std::nullopt;
    return QStringLiteral("Marrowby is already recording into “%1”, so the copy launched for "
                          "“%2” was not started. One copy runs per session.")
        .arg(QDir::toNativeSeparators(ownDirectory), QDir::toNativeSeparators(requestedDirectory));
}

} // namespace marrowby
