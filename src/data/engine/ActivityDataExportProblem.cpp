/*
 * Builds the sentence shown to the user when the export fails. A missing store is named by its
 * label, and a failed write carries the system's detail after a fixed lead. The constructor keeps
 * that sentence as UTF-8 so that what() can return a pointer that lives as long as the object.
 */
#include "data/engine/ActivityDataExportProblem.h"

namespace marrowby {

namespace {

QString label(ActivityDataExportProblem::Store store) {
    switch (store) {
    case ActivityDataExportProblem::Store::recordedActivity:
        return QStringLiteral("Recorded activity");
    case ActivityDataExportProblem::Store::review:
        return QStringLiteral("Your clients, rules and reviewed work");
    case ActivityDataExportProblem::Store::billing:
        return QStringLiteral("Billing settings and export history");
    }
    // Reached only for a value outside the three cases, which gives an empty label.
    return QString();
}

} // namespace

// Members are set in declaration order, so m_store and m_detail are ready before message() is
// called to fill m_utf8.
ActivityDataExportProblem::ActivityDataExportProblem(std::optional<Store> store, QString detail)
    : m_store(store), m_detail(std::move(detail)), m_utf8(message().toUtf8()) {}

QString ActivityDataExportProblem::message() const {
    if (m_store)
        return label(*m_store) + QStringLiteral(" could not be read, so nothing was exported.");
    return QStringLiteral("The file could not be written. ") + m_detail;
}

} // namespace marrowby
