/*
 * Builds the export sheet model and holds its observed state. Each setter goes through
 * assignIfChanged, which stores and signals only on a real change. The format, fields and filter
 * setters then rebuild the preview from the inputs, clients, projects and billing already in
 * memory, and a mode change swaps in that mode's field defaults. The period pickers turn calendar
 * dates into LocalDays and pass them to setPeriod, which orders them and reloads. request() folds
 * the options into the ExportRequest that both the preview and the export are built from.
 */
#include "export/model/ExportModel.h"

#include "app/AssignIfChanged.h"
#include "app/FreedMemory.h"
#include "export/document/ExportDocumentBuilder.h"

namespace marrowby {

const QString ExportModel::kStaleNotice =
    QStringLiteral("The reviewed work changed while this preview was open. The preview has been "
                   "rebuilt \u2014 check it and export again.");

// The Passkey is private, so only members can reach the public constructor. Every model is
// therefore owned by a shared_ptr, which shared_from_this in the coroutines needs.
std::shared_ptr<ExportModel> ExportModel::create(LocalDay rangeStart, LocalDay rangeEnd,
                                                 CalendarContext calendarContext,
                                                 std::shared_ptr<ExportDeliverer> deliverer,
                                                 std::shared_ptr<const TimeSource> clock) {
    return std::make_shared<ExportModel>(Passkey{}, std::move(rangeStart), std::move(rangeEnd),
                                         std::move(calendarContext), std::move(deliverer),
                                         std::move(clock));
}

// A null clock falls back to the system time source, as the default argument of create does.
ExportModel::ExportModel(Passkey, LocalDay rangeStart, LocalDay rangeEnd,
                         CalendarContext calendarContext,
                         std::shared_ptr<ExportDeliverer> deliverer,
                         std::shared_ptr<const TimeSource> clock)
    : m_calendarContext(std::move(calendarContext)), m_deliverer(std::move(deliverer)),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemTimeSource>()),
      m_rangeStart(std::move(rangeStart)), m_rangeEnd(std::move(rangeEnd)) {
    // Seen only before the first completed load, which takes the mode's defaults.
    m_fields.includesDate = true;
    m_fields.includesClient = true;
    m_fields.includesProject = true;
    m_fields.includesDuration = true;
    m_fields.includesDescription = true;
}

ExportModel::~ExportModel() {
    // The period's items, document and preview go with the sheet.
    m_inputs.clear();
    m_document.reset();
    releaseFreedMemory();
}

void ExportModel::setStep(ExportStep step) {
    assignIfChanged(this, m_step, std::move(step), &ExportModel::stepChanged);
}

void ExportModel::setDocument(ExportDocumentModel document) {
    // Wrapped in an optional so that, once the first rebuild has run, the document is never none
    // again.
    assignIfChanged(this, m_document, std::optional<ExportDocumentModel>(std::move(document)),
                    &ExportModel::documentChanged);
}

void ExportModel::setProblemMessage(std::optional<QString> message) {
    assignIfChanged(this, m_problemMessage, std::move(message),
                    &ExportModel::problemMessageChanged);
}

void ExportModel::setStaleNotice(std::optional<QString> notice) {
    assignIfChanged(this, m_staleNotice, std::move(notice), &ExportModel::staleNoticeChanged);
}

void ExportModel::setIsDelivering(bool delivering) {
    assignIfChanged(this, m_isDelivering, delivering, &ExportModel::isDeliveringChanged);
}

void ExportModel::setFormatKind(ExportFormatKind kind) {
    assignIfChanged(this, m_formatKind, kind, &ExportModel::formatKindChanged);
    rebuildPreview();
}

void ExportModel::setMode(ExportMode mode) {
    const ExportMode oldMode = m_mode;
    // The old mode is captured first because assignIfChanged overwrites m_mode. Its result tells
    // whether the new mode's defaults must be applied.
    if (assignIfChanged(this, m_mode, mode, &ExportModel::modeChanged))
        applyModeDefaults(oldMode);
}

void ExportModel::setFields(ExportFieldSet fields) {
    assignIfChanged(this, m_fields, fields, &ExportModel::fieldsChanged);
    rebuildPreview();
}

void ExportModel::setCoversMultipleClients(bool covers) {
    assignIfChanged(this, m_coversMultipleClients, covers,
                    &ExportModel::coversMultipleClientsChanged);
}

void ExportModel::setHasRates(bool hasRates) {
    assignIfChanged(this, m_hasRates, hasRates, &ExportModel::hasRatesChanged);
}

void ExportModel::setClientFilterID(std::optional<QUuid> id) {
    // Leaves the project filter alone even when it belongs to another client; selectClient is the
    // path that clears it.
    assignIfChanged(this, m_clientFilterID, id, &ExportModel::clientFilterIDChanged);
    rebuildPreview();
}

void ExportModel::setProjectFilterID(std::optional<QUuid> id) {
    assignIfChanged(this, m_projectFilterID, id, &ExportModel::projectFilterIDChanged);
    rebuildPreview();
}

void ExportModel::setRangeStart(LocalDay day) {
    assignIfChanged(this, m_rangeStart, std::move(day), &ExportModel::rangeStartChanged);
}

void ExportModel::setRangeEnd(LocalDay day) {
    assignIfChanged(this, m_rangeEnd, std::move(day), &ExportModel::rangeEndChanged);
}

void ExportModel::setClients(QList<Client> clients) {
    assignIfChanged(this, m_clients, std::move(clients), &ExportModel::clientsChanged);
}

void ExportModel::setProjects(QList<Project> projects) {
    assignIfChanged(this, m_projects, std::move(projects), &ExportModel::projectsChanged);
}

void ExportModel::setBillingSettings(BillingSettings settings) {
    assignIfChanged(this, m_billingSettings, settings, &ExportModel::billingSettingsChanged);
}

ExportRequest ExportModel::request() const {
    ExportRequest request;
    request.rangeStart = m_rangeStart;
    request.rangeEnd = m_rangeEnd;
    request.clientFilterID = m_clientFilterID;
    request.projectFilterID = m_projectFilterID;
    request.mode = m_mode;
    switch (m_formatKind) {
    case ExportFormatKind::csv:
        // CSV splits on mode: detailed gives detailedCSV and any other mode gives summarizedCSV.
        // PDF and copy summary keep one format for every mode, while the mode still travels in
        // request.mode.
        request.format = m_mode == ExportMode::detailed ? ExportFormat::detailedCSV
                                                        : ExportFormat::summarizedCSV;
        break;
    case ExportFormatKind::pdf:
        request.format = ExportFormat::timesheetPDF;
        break;
    case ExportFormatKind::copySummary:
        request.format = ExportFormat::copySummary;
        break;
    }
    request.fields = m_fields;
    return request;
}

void ExportModel::rebuildPreview() {
    // Built only from the cached inputs and billing of the last applied load, with no store
    // access, so option changes take effect at once.
    setDocument(buildExportDocument(request(), m_inputs, m_clients, m_projects, m_clientBilling,
                                    m_projectBilling, m_billingSettings));
    // The new document matches the current inputs, so any earlier stale warning no longer applies.
    setStaleNotice(std::nullopt);
}

// Example: detailed over one client turns on date, description, duration and rate-and-amount, with
// client and project off. Summary turns on client, project, duration and rate-and-amount, with
// date and description off. Time of day and billable state are off in both modes.
ExportFieldSet ExportModel::modeDefaults(ExportMode mode) const {
    const bool detailed = mode == ExportMode::detailed;
    ExportFieldSet fields;
    fields.includesDate = detailed;
    fields.includesClient = detailed ? m_coversMultipleClients : true;
    fields.includesProject = detailed ? m_coversMultipleClients : true;
    fields.includesDuration = true;
    fields.includesTimeOfDay = false;
    fields.includesDescription = detailed;
    fields.includesBillableState = false;
    fields.includesRateAndAmount = true;
    return fields;
}

void ExportModel::applyModeDefaults(ExportMode oldMode) {
    if (m_mode == oldMode)
        return;
    // Replaces any fields the user had chosen; setFields also rebuilds the preview.
    setFields(modeDefaults(m_mode));
    rebuildPreview();
}

QCoro::Task<void> ExportModel::setPeriod(LocalDay first, LocalDay second) {
    // Held so the model outlives the sheet until the reload has finished.
    const std::shared_ptr<ExportModel> self = shared_from_this();
    const bool swapped = second.start < first.start;
    setRangeStart(swapped ? second : first);
    setRangeEnd(swapped ? first : second);
    co_await load();
}

QCoro::Task<void> ExportModel::selectMonth(int offset) {
    // Today is read in the model's calendar from the injected clock.
    const QDate today = m_calendarContext.date(m_clock->now());
    // QDate::addMonths clamps to the month's last day: from 31 March, an offset of -1 gives the
    // last day of February, and only its year and month are kept.
    const QDate shifted = today.addMonths(offset);
    if (!shifted.isValid())
        co_return;
    const QDate first(shifted.year(), shifted.month(), 1);
    if (!first.isValid())
        co_return;
    // Example: first is 1 February; one month later is 1 March, and a day before that is the last
    // of February. If that step leaves the valid date range, the period shrinks to the first day
    // alone.
    QDate last = first.addMonths(1).addDays(-1);
    if (!last.isValid())
        last = first;
    co_await selectDates(first, last);
}

QCoro::Task<void> ExportModel::selectThisYear() {
    const int year = m_calendarContext.date(m_clock->now()).year();
    const QDate first(year, 1, 1);
    const QDate last(year, 12, 31);
    if (!first.isValid() || !last.isValid())
        co_return;
    co_await selectDates(first, last);
}

QCoro::Task<void> ExportModel::selectDates(QDate first, QDate second) {
    const LocalDay firstDay = m_calendarContext.dayOfDate(first);
    const LocalDay secondDay = m_calendarContext.dayOfDate(second);
    // A date without a first moment in the zone gives the epoch; such a period is not applied.
    if (!first.startOfDay(m_calendarContext.timeZone()).isValid() ||
        !second.startOfDay(m_calendarContext.timeZone()).isValid())
        co_return;
    co_await setPeriod(firstDay, secondDay);
}

void ExportModel::selectClient(std::optional<QUuid> clientID) {
    setClientFilterID(clientID);
    // With the client filter cleared, or with no project filter set, nothing needs checking and
    // the project filter stays.
    if (!clientID || !m_projectFilterID)
        return;
    const auto project = m_projectsByID.constFind(*m_projectFilterID);
    // The project is kept only when it is known from the last load and belongs to the chosen
    // client; an unknown project ID is cleared too.
    if (project != m_projectsByID.constEnd() && project->clientID == *clientID)
        return;
    setProjectFilterID(std::nullopt);
}

QString ExportModel::clientFilterLabel() const {
    if (m_clientFilterID) {
        // An ID that is not among the loaded clients falls back to the "All clients" label, the
        // same as having no filter.
        const auto client = m_clientsByID.constFind(*m_clientFilterID);
        if (client != m_clientsByID.constEnd())
            return client->name;
    }
    return QStringLiteral("All clients");
}

QString ExportModel::projectFilterLabel() const {
    if (m_projectFilterID) {
        const auto project = m_projectsByID.constFind(*m_projectFilterID);
        if (project != m_projectsByID.constEnd())
            return project->name;
    }
    return QStringLiteral("All projects");
}

} // namespace marrowby
