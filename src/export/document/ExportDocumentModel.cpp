/*
 * Derives three things from the fields of a built document: what blocks the export, whether the
 * lines name one client, and the caption for the filters. It also hashes every field, so equal
 * documents hash alike.
 */
#include "export/document/ExportDocumentModel.h"

#include <QSet>

namespace marrowby {

QList<ExportBlock> ExportDocumentModel::blocks() const {
    QList<ExportBlock> found;
    // Both blocks can hold at once, and callers see them in the order they are appended here.
    if (!blockedDays.isEmpty())
        found.append(ExportBlock::daysNotReady);
    if (lines.isEmpty())
        found.append(ExportBlock::noIncludedWork);
    return found;
}

bool ExportDocumentModel::coversSingleClient() const {
    QSet<QString> names;
    for (const ExportLine& line : lines) {
        names.insert(line.clientName);
        // The loop stops at the second distinct name, and an empty client name counts as a name
        // like any other.
        if (names.size() > 1)
            return false;
    }
    return true;
}

std::optional<QString> ExportDocumentModel::filterText() const {
    if (clientFilterName && projectFilterName)
        return *clientFilterName + QStringLiteral(" / ") + *projectFilterName;
    if (clientFilterName)
        return clientFilterName;
    return projectFilterName;
}

size_t qHash(const ExportDocumentModel& d, size_t seed) {
    seed = qHash(d.request, seed);
    seed = qHashOptional(d.currency, seed);
    seed = qHashMulti(seed, d.lines, d.days, d.totals, d.blockedDays);
    seed = qHashOptional(d.clientFilterName, seed);
    return qHashOptional(d.projectFilterName, seed);
}

} // namespace marrowby
