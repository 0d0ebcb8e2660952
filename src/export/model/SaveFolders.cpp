/*
 * Chooses and remembers where the save panel starts for each kind of file. The remembered folder
 * is stored as text under keyPrefix plus the kind's suffix. startFolder uses it only while it is
 * still an absolute existing directory, then falls back to Documents, then to home. remember
 * stores the folder of an absolute saved path.
 */
#include "export/model/SaveFolders.h"

#include "domain/PreferenceStoring.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace marrowby {

namespace {

// Empty and relative paths are rejected, so a chosen folder never depends on the process's working
// directory.
bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isAbsolute() && QFileInfo(path).isDir();
}

} // namespace

SaveFolders::SaveFolders(PreferenceStoring& store, QString documentsFolder, QString homeFolder)
    : m_store(store), m_documentsFolder(std::move(documentsFolder)),
      m_homeFolder(std::move(homeFolder)) {}

SaveFolders SaveFolders::forUser(PreferenceStoring& store) {
    return SaveFolders(store, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       QDir::homePath());
}

// For example, the csv kind gives keyPrefix followed by "csv".
QString SaveFolders::key(SaveFileKind kind) {
    return keyPrefix + suffix(kind);
}

QString SaveFolders::suffix(SaveFileKind kind) {
    switch (kind) {
    case SaveFileKind::csv:
        return QStringLiteral("csv");
    case SaveFileKind::pdf:
        return QStringLiteral("pdf");
    case SaveFileKind::json:
        return QStringLiteral("json");
    }
    return {};
}

QString SaveFolders::nameFilter(SaveFileKind kind) {
    switch (kind) {
    case SaveFileKind::csv:
        return QStringLiteral("CSV files (*.csv)");
    case SaveFileKind::pdf:
        return QStringLiteral("PDF documents (*.pdf)");
    case SaveFileKind::json:
        return QStringLiteral("JSON files (*.json)");
    }
    return {};
}

QString SaveFolders::startFolder(SaveFileKind kind) const {
    // A remembered value that is not text, or no longer names a folder, is skipped but left in the
    // store.
    const QVariant remembered = m_store.object(key(kind));
    if (preference::isText(remembered) && isFolder(remembered.toString()))
        return remembered.toString();
    if (isFolder(m_documentsFolder))
        return m_documentsFolder;
    // Home is returned without any check.
    return m_homeFolder;
}

QString SaveFolders::userDefaultFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

void SaveFolders::remember(SaveFileKind kind, const QString& savedFilePath) {
    const QFileInfo file(savedFilePath);
    // Relative paths are dropped rather than resolved against the working directory.
    if (!file.isAbsolute())
        return;
    const QString folder = file.absolutePath();
    // Writes only when the folder differs, so saving into the same folder again leaves the
    // preference untouched.
    if (m_store.object(key(kind)) != QVariant(folder))
        m_store.setObject(folder, key(kind));
}

} // namespace marrowby
