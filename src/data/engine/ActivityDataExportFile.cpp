#include "data/engine/ActivityDataExportFile.h"

#include "data/engine/ActivityDataExportProblem.h"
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

ExportFile::ExportFile(const QString& path) : m_file(std::make_unique<QSaveFile>(path)) {
    const bool isNew = !QFileInfo::exists(path);
    if (!m_file->open(QIODevice::WriteOnly))
        throw ActivityDataExportProblem::write(m_file->errorString());
    // The temporary file becomes the target: set its mode before anything is written to it.
    if (isNew && !m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString error = m_file->errorString();
        m_file->cancelWriting();
        throw ActivityDataExportProblem::write(error);
    }
}

ExportFile::~ExportFile() {
    // Uncommitted: QSaveFile removes its temporary file when it goes.
    if (m_file->isOpen())
        m_file->cancelWriting();
}

QIODevice& ExportFile::device() {
    return *m_file;
}

void ExportFile::commit() {
    if (!m_file->commit())
        throw ActivityDataExportProblem::write(m_file->errorString());
}

void writeFile(const QByteArray& data, const QString& path) {
    ExportFile file(path);
    if (file.device().write(data) != data.size())
        throw ActivityDataExportProblem::write(file.device().errorString());
    file.commit();
}

} // namespace marrowby::ActivityDataExport
