#include "data/ActivityDataExportFile.h"

#include "data/ActivityDataExportProblem.h"
#include "domain/CaptureText.h"

#include <QFileInfo>
#include <QSaveFile>

namespace marrowby::ActivityDataExport {

QString proposedFileName(Instant now, const QTimeZone& zone) {
    // QDate's own formatting is locale-independent: Gregorian, ASCII digits.
    const QDate date = now.toDateTime().toTimeZone(zone).date();
    return appDisplayName() + QStringLiteral(" data ") +
           date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json");
}

void writeFile(const QByteArray& data, const QString& path) {
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ActivityDataExportProblem::write(file.errorString());
    // The temporary file becomes the target: set its mode before anything is written to it.
    if (isNew && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        throw ActivityDataExportProblem::write(file.errorString());
    }
    if (file.write(data) != data.size() || !file.commit())
        throw ActivityDataExportProblem::write(file.errorString());
}

} // namespace marrowby::ActivityDataExport
