/*
 * Derives the export sheet's shown strings, button state, project choices and preview layout from
 * the model's current document, format kind and client filter. Each getter reads that state afresh
 * and keeps nothing, so callers can simply ask again after the document changes. The blocked-day
 * helpers sort the days by start before labeling them. The preview getters build the layout
 * builder's column plan for the document's request, then match it against a fixed preview layout,
 * or fall back to the plan's own columns.
 */
#include "export/model/ExportModel.h"

#include "domain/LocalizedStandardOrder.h"
#include "export/document/ExportDocumentFormatter.h"
#include "export/document/TimesheetLayoutBuilder.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace marrowby {

namespace {

// Labels of blocked days use the locale of the first use for the life of the process.
const ExportDocumentFormatter& blockedDayFormatter() {
    static const ExportDocumentFormatter formatter{QLocale()};
    return formatter;
}

// Empty when there is no document; otherwise a sorted copy, where stable_sort keeps the document's
// order among days with the same start.
QList<ExportBlockedDay> blockedDaysByStart(const std::optional<ExportDocumentModel>& document) {
    if (!document)
        return {};
    QList<ExportBlockedDay> days = document->blockedDays;
    std::stable_sort(days.begin(), days.end(),
                     [](const ExportBlockedDay& a, const ExportBlockedDay& b) {
                         return a.day.start < b.day.start;
                     });
    return days;
}

} // namespace

// False without a document, while the document still has blocks, or while a delivery is running.
bool ExportModel::canExport() const {
    return m_document && m_document->blocks().isEmpty() && !m_isDelivering;
}

// The first text appears only when a document exists and has blocks; with no document, or no
// blocks, the generic help is returned.
QString ExportModel::primaryActionHelp() const {
    if (m_document && !m_document->blocks().isEmpty())
        return QStringLiteral("There is nothing to export yet");
    return QStringLiteral("Write the previewed export");
}

QString ExportModel::primaryActionTitle() const {
    return m_formatKind == ExportFormatKind::copySummary ? QStringLiteral("Copy")
                                                         : QStringLiteral("Export\u2026");
}

// The Copy title gets the wider button, 112 against 98 for the Export title.
int ExportModel::primaryActionWidth() const {
    return m_formatKind == ExportFormatKind::copySummary ? 112 : 98;
}

// Empty with no document or no blocked days. Example: two blocked days give "2 days need review: "
// followed by both day labels, earliest start first, joined by a comma and a space.
QString ExportModel::blockedSummary() const {
    const QList<ExportBlockedDay> days = blockedDaysByStart(m_document);
    if (days.isEmpty())
        return {};
    const QString heading =
        days.size() == 1 ? QStringLiteral("1 day needs review")
                         : QString::number(days.size()) + QStringLiteral(" days need review");
    QStringList labels;
    for (const ExportBlockedDay& blocked : days)
        labels.append(blockedDayFormatter().exportDayLabel(blocked.day.start,
                                                           blocked.day.timeZoneIdentifier));
    return heading + QStringLiteral(": ") + labels.join(QStringLiteral(", "));
}

QString ExportModel::blockedNoticeAccessibleText() const {
    return QStringLiteral("Export blocked. ") + blockedSummary();
}

// None without a document; otherwise the choice among the blocked days, in stored order, is left
// to earliestLocalDay.
std::optional<LocalDay> ExportModel::firstBlockedDay() const {
    if (!m_document)
        return std::nullopt;
    QList<LocalDay> days;
    for (const ExportBlockedDay& blocked : m_document->blockedDays)
        days.append(blocked.day);
    return earliestLocalDay(days);
}

QList<Project> ExportModel::projectOptions() const {
    QList<Project> projects = m_projects;
    // Sorts the copy by name before filtering, so the filtered options keep that order; projects
    // with equal names stay in their stored order.
    std::stable_sort(projects.begin(), projects.end(), [](const Project& a, const Project& b) {
        return localizedStandardCompare(a.name, b.name) < 0;
    });
    // With no client filter, every project is offered.
    if (!m_clientFilterID)
        return projects;
    QList<Project> options;
    for (const Project& project : projects) {
        if (project.clientID == *m_clientFilterID)
            options.append(project);
    }
    return options;
}

QList<TimesheetRowData> ExportModel::previewRowData() const {
    if (!m_document)
        return {};
    // Formats with the current default locale on each call, unlike the blocked-day labels, whose
    // formatter keeps the locale of its first use.
    return timesheetRowData(*m_document, ExportDocumentFormatter{QLocale()});
}

// Without a document the cell list stays empty, which has no duration cell and so yields no column
// set.
std::optional<ExportPreviewColumnSet> ExportModel::previewColumnSet() const {
    QList<TimesheetCell> cells;
    if (m_document) {
        for (const TimesheetColumn& column :
             timesheetColumns(m_document->request, m_document->coversSingleClient()))
            cells.append(column.cell);
    }
    return exportPreviewColumnSet(cells);
}

// The plan is built again here and inside previewColumnSet from the same request and single-client
// flag, so the two agree.
QList<ExportPreviewColumn> ExportModel::previewColumns() const {
    const QList<TimesheetColumn> plan =
        m_document ? timesheetColumns(m_document->request, m_document->coversSingleClient())
                   : QList<TimesheetColumn>();
    return exportPreviewColumns(previewColumnSet(), plan);
}

} // namespace marrowby
