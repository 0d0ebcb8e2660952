/*
 * Renders, names, delivers and records the previewed export. exportPreviewed copies the preview
 * and its inputs, reloads through loadPeriod, and goes on only if the reload reproduces both. The
 * payload from m_renderer then goes to the deliverer under suggestedFileName, and recordDelivery
 * stores a snapshot in the billing store. Once a reload matches, the step ends as failed for a
 * cancel, for a render or delivery error, or for a recording error, and as complete with a receipt
 * otherwise.
 */
#include "export/model/ExportModel.h"

#include "domain/CaptureText.h"
#include "domain/FailureText.h"
#include "export/document/CopiedSummary.h"
#include "export/document/CsvWriter.h"
#include "export/document/ExportDocumentFormatter.h"
#include "export/document/TimesheetLayoutBuilder.h"
#include "export/document/TimesheetPaper.h"
#include "export/document/TimesheetPdf.h"
#include "export/model/ExportDeliveryProblem.h"
#include "store/StoreError.h"

#include <QLocale>

namespace marrowby {

namespace {

// Clears a flag when the scope ends, on every path out of a coroutine.
struct FlagReset {
    bool& flag;
    // Runs both on co_return and when an exception unwinds the coroutine frame.
    ~FlagReset() { flag = false; }
};

} // namespace

QString ExportModel::failureMessage(const std::exception_ptr& error) {
    return failureText(error, QStringLiteral("The export could not be completed."));
}

ExportPayload ExportModel::renderPayload(const ExportDocumentModel& document, Instant now) {
    // The locale is read at each call, so a change between two exports is honoured.
    const ExportDocumentFormatter formatter{QLocale()};
    switch (document.request.format) {
    case ExportFormat::detailedCSV:
    case ExportFormat::summarizedCSV:
        // Both CSV formats go through one writer; the document's request carries which of the two
        // it is.
        return ExportPayload::csvText(csvDocumentText(document));
    case ExportFormat::timesheetPDF:
        return ExportPayload::pdfData(renderTimesheetPDF(layoutTimesheet(
            document, formatter, now, timesheetPaperLocaleDefault(), TimesheetMetrics{})));
    case ExportFormat::copySummary:
        break;
    }
    // The copy summary is the only format that reaches this line, as does any value outside the
    // enumerators.
    return ExportPayload::summaryText(copySummaryText(document, formatter));
}

QString ExportModel::suggestedFileName(const ExportDocumentModel& document) {
    const ExportRequest& request = document.request;
    // The range may be stored end first, so the name orders it the same way loadPeriod does.
    const bool endFirst = request.rangeEnd.start < request.rangeStart.start;
    const LocalDay& earlier = endFirst ? request.rangeEnd : request.rangeStart;
    const LocalDay& later = endFirst ? request.rangeStart : request.rangeEnd;
    QString name = appDisplayName() + u' ' + exportPeriodText(earlier, later);
    switch (request.format) {
    case ExportFormat::detailedCSV:
        return name + QStringLiteral(" detailed.csv");
    case ExportFormat::summarizedCSV:
        return name + QStringLiteral(" summary.csv");
    case ExportFormat::timesheetPDF:
        return name + QStringLiteral(" timesheet.pdf");
    case ExportFormat::copySummary:
        break;
    }
    // The copy summary's name gets no suffix.
    return name;
}

QCoro::Task<void> ExportModel::exportPreviewed() {
    // A preview with any block is not exportable.
    if (!m_deliverer || !m_document || !m_document->blocks().isEmpty() || m_isExporting)
        co_return;
    // Keeps the model alive across the awaits below if the sheet closes.
    const std::shared_ptr<ExportModel> self = shared_from_this();
    m_isExporting = true;
    const FlagReset exporting{m_isExporting};
    // The copies are taken before the reload, because the reload replaces m_document and m_inputs.
    const ExportDocumentModel previewed = *m_document;
    const QList<ExportDayInput> previewedInputs = m_inputs;

    // Deliver only what the user saw: the store must still give the same inputs and document.
    const LoadOutcome reload = co_await loadPeriod();
    // Stale also covers a reload that was overtaken or one that set a problem, since neither can
    // show that the preview still matches the store.
    const bool stale = reload == LoadOutcome::overtaken || m_problemMessage ||
                       m_inputs != previewedInputs || !m_document || *m_document != previewed;
    if (stale) {
        setStaleNotice(kStaleNotice);
        setStep(ExportStep::preview());
        co_return;
    }

    setIsDelivering(true);
    std::optional<ExportFailure> failure;
    try {
        // The render time comes from the injected clock; a renderer that throws lands in the
        // catch-all below.
        const ExportPayload payload = m_renderer(previewed, m_clock->now());
        co_await m_deliverer->deliver(payload, suggestedFileName(previewed));
    } catch (const ExportDeliveryCancelled&) {
        failure = ExportFailure::cancelled();
    } catch (...) {
        // A timesheet that could not be drawn counts as not delivered: nothing was written.
        failure = ExportFailure::deliveryNotProduced(failureMessage(std::current_exception()));
    }
    if (failure) {
        setStep(ExportStep::failed(*failure));
        // Only the failure path clears the delivering flag here; on success, recordDelivery clears
        // it after recording.
        setIsDelivering(false);
        co_return;
    }
    co_await recordDelivery(previewed);
}

QCoro::Task<void> ExportModel::recordDelivery(ExportDocumentModel document) {
    ExportSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.createdAt = m_clock->now();
    snapshot.format = document.request.format;
    snapshot.mode = document.request.mode;
    snapshot.fields = document.request.fields;
    snapshot.rangeStart = document.request.rangeStart;
    snapshot.rangeEnd = document.request.rangeEnd;
    snapshot.clientFilterID = document.request.clientFilterID;
    snapshot.clientFilterName = document.clientFilterName;
    snapshot.projectFilterID = document.request.projectFilterID;
    snapshot.projectFilterName = document.projectFilterName;
    snapshot.lines = document.lines;
    snapshot.days = document.days;
    snapshot.totals = document.totals;

    const ExportReceipt receipt{snapshot.id, snapshot.createdAt, document.request.format,
                                document.days.size(), document.lines.size()};
    std::optional<QString> recordingError;
    // Without a billing store nothing is recorded, and the step still ends as complete.
    if (m_stores.billing) {
        try {
            co_await m_stores.billing->recordExportSnapshot(snapshot);
        } catch (...) {
            recordingError = failureMessage(std::current_exception());
        }
    }
    setStep(recordingError
                ? ExportStep::failed(ExportFailure::deliveredButNotRecorded(*recordingError))
                : ExportStep::complete(receipt));
    setIsDelivering(false);
}

} // namespace marrowby
