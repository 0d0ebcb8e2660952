#pragma once

#include "domain/Instant.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <memory>

class QIODevice;
class QSaveFile;

namespace marrowby {

namespace ActivityDataExport {

// The name the save dialog proposes: the application's display name, " data ", the date of
// `now` in `zone` as yyyy-MM-dd (Western digits, Gregorian calendar, whatever the locale), and
// ".json".
QString proposedFileName(Instant now, const QTimeZone& zone);

// Writes `data` to `path` atomically: the bytes go to a temporary file that then replaces the
// target, so the target never holds a partial document and a failed write leaves an existing
// file as it was. A new file is readable by its owner only (it holds window titles); an
// existing one keeps its permissions. Throws ActivityDataExportProblem::write with the
// system's description of the failure.
void writeFile(const QByteArray& data, const QString& path);

// The file a streamed export writes into, by the same rules: the bytes go to a temporary file
// in the target's folder (readable by its owner only when the target is new), which replaces
// the target on commit. Dropped without a commit (a failure, a cancel), it removes the
// temporary file and leaves the target as it was. Opening and committing throw
// ActivityDataExportProblem::write.
class ExportFile {
public:
    explicit ExportFile(const QString& path);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    QIODevice& device();
    void commit();

private:
    std::unique_ptr<QSaveFile> m_file;
};

} // namespace ActivityDataExport

} // namespace marrowby
