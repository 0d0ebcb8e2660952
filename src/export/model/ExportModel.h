#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ExportDayInput.h"
#include "billing/ExportFieldSet.h"
#include "billing/ExportFormatKind.h"
#include "billing/ExportMode.h"
#include "billing/ExportRequest.h"
#include "billing/ProjectBillingOverrides.h"
#include "domain/Client.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "export/document/ExportDocumentModel.h"
#include "export/document/TimesheetRowData.h"
#include "export/model/ExportDeliverer.h"
#include "export/model/ExportPayload.h"
#include "export/model/ExportPreviewColumnSet.h"
#include "export/model/ExportStep.h"
#include "review/engine/StoredDayReading.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

// The model behind the export sheet: the period, the filters, the format, mode and fields, the
// reviewed work of the period and the preview document built from them. Every option change
// rebuilds the preview at once from memory; a change of period reloads. Exporting reloads
// first and delivers only a preview that is still what the store holds.
//
// Main thread only. Made through `create` and shared: a running load or export keeps the model
// alive, so closing the sheet never cuts an export short between delivery and recording.
class ExportModel final : public QObject, public std::enable_shared_from_this<ExportModel> {
    Q_OBJECT
    struct Passkey {};

public:
    static std::shared_ptr<ExportModel>
    create(LocalDay rangeStart, LocalDay rangeEnd, CalendarContext calendarContext,
           std::shared_ptr<ExportDeliverer> deliverer,
           std::shared_ptr<const TimeSource> clock = std::make_shared<SystemTimeSource>());
    ExportModel(Passkey, LocalDay rangeStart, LocalDay rangeEnd, CalendarContext calendarContext,
                std::shared_ptr<ExportDeliverer> deliverer,
                std::shared_ptr<const TimeSource> clock);
    ~ExportModel() override;

    const CalendarContext& calendarContext() const { return m_calendarContext; }

    // Observed state; each setter notifies only when the value changes.
    const ExportStep& step() const { return m_step; }
    void setStep(ExportStep step);
    // None until the first rebuild, never none afterwards.
    const std::optional<ExportDocumentModel>& document() const { return m_document; }
    // Why loading the period failed; none after a completed load.
    const std::optional<QString>& problemMessage() const { return m_problemMessage; }
    // Set when an export found the preview stale; cleared by every rebuild.
    const std::optional<QString>& staleNotice() const { return m_staleNotice; }
    bool isDelivering() const { return m_isDelivering; }
    ExportFormatKind formatKind() const { return m_formatKind; }
    void setFormatKind(ExportFormatKind kind); // rebuilds, also when unchanged
    ExportMode mode() const { return m_mode; }
    void setMode(ExportMode mode); // a change takes the new mode's field defaults
    const ExportFieldSet& fields() const { return m_fields; }
    void setFields(ExportFieldSet fields); // rebuilds, also when unchanged
    bool coversMultipleClients() const { return m_coversMultipleClients; }
    bool hasRates() const { return m_hasRates; }
    const std::optional<QUuid>& clientFilterID() const { return m_clientFilterID; }
    void setClientFilterID(std::optional<QUuid> id); // rebuilds; keeps the project filter
    const std::optional<QUuid>& projectFilterID() const { return m_projectFilterID; }
    void setProjectFilterID(std::optional<QUuid> id); // rebuilds
    const LocalDay& rangeStart() const { return m_rangeStart; }
    void setRangeStart(LocalDay day); // stores only: a period change goes through setPeriod
    const LocalDay& rangeEnd() const { return m_rangeEnd; }
    void setRangeEnd(LocalDay day);
    const QList<Client>& clients() const { return m_clients; }
    const QList<Project>& projects() const { return m_projects; }
    const BillingSettings& billingSettings() const { return m_billingSettings; }

    // The day inputs the current document was built from, in day order.
    const QList<ExportDayInput>& inputs() const { return m_inputs; }

    // The stores the period is read from and the export recorded in. Loading needs the review
    // roles and billing; the segment store is optional.
    void attachStores(DayReadingRepositories stores) { m_stores = stores; }

    // Stores the earlier day (by start) first, then reloads; equal starts keep the order given.
    QCoro::Task<void> setPeriod(LocalDay first, LocalDay second);
    // Reads the period again and rebuilds the preview; a failure sets `problemMessage`. A load
    // overtaken by a newer one leaves the model to the newer one.
    QCoro::Task<void> load();
    // The whole calendar month `offset` months from today's (0 this month, -1 the last).
    QCoro::Task<void> selectMonth(int offset);
    // 1 January to 31 December of the current year.
    QCoro::Task<void> selectThisYear();
    // The days of the two dates in the model's calendar, as the custom period.
    QCoro::Task<void> selectDates(QDate first, QDate second);
    // Sets the client filter and clears a project filter of another client.
    void selectClient(std::optional<QUuid> clientID);

    // Reloads, and delivers and records the previewed document only when the reload gives the
    // same document; otherwise sets the stale notice and goes back to `preview`. Does nothing
    // without a deliverer, without an exportable preview, or while an export runs already.
    QCoro::Task<void> exportPreviewed();

    ExportRequest request() const;
    void rebuildPreview();

    // The chosen client's or project's name; "All clients" / "All projects" without one.
    QString clientFilterLabel() const;
    QString projectFilterLabel() const;

    // Presentation of the sheet.
    bool canExport() const;
    QString primaryActionHelp() const;
    QString primaryActionTitle() const; // "Copy" or "Export…"
    int primaryActionWidth() const;     // points
    // "2 days need review: Mon 2 Mar, Tue 3 Mar"; empty when no day blocks.
    QString blockedSummary() const;
    QString blockedNoticeAccessibleText() const;
    std::optional<LocalDay> firstBlockedDay() const;
    // Projects for the Project menu: by name, restricted to the client filter's client.
    QList<Project> projectOptions() const;
    QList<TimesheetRowData> previewRowData() const;
    std::optional<ExportPreviewColumnSet> previewColumnSet() const;
    QList<ExportPreviewColumn> previewColumns() const;

    // Rendering and naming of a document.
    static ExportPayload renderPayload(const ExportDocumentModel& document, Instant now);
    static QString suggestedFileName(const ExportDocumentModel& document);
    // The error's own text when it has one, else "The export could not be completed."
    static QString failureMessage(const std::exception_ptr& error);

    static const QString kStaleNotice;

    // Tests stand in a renderer that fails the way a timesheet that cannot be drawn does.
    using PayloadRenderer = std::function<ExportPayload(const ExportDocumentModel&, Instant)>;
    void setPayloadRenderer(PayloadRenderer renderer) { m_renderer = std::move(renderer); }

signals:
    void stepChanged();
    void documentChanged();
    void problemMessageChanged();
    void staleNoticeChanged();
    void isDeliveringChanged();
    void formatKindChanged();
    void modeChanged();
    void fieldsChanged();
    void coversMultipleClientsChanged();
    void hasRatesChanged();
    void clientFilterIDChanged();
    void projectFilterIDChanged();
    void rangeStartChanged();
    void rangeEndChanged();
    void clientsChanged();
    void projectsChanged();
    void billingSettingsChanged();

private:
    enum class LoadOutcome { applied, endedEarly, failed, overtaken };

    QCoro::Task<LoadOutcome> loadPeriod();
    void applyModeDefaults(ExportMode oldMode);
    ExportFieldSet modeDefaults(ExportMode mode) const;
    QCoro::Task<void> recordDelivery(ExportDocumentModel document);
    void setDocument(ExportDocumentModel document);
    void setProblemMessage(std::optional<QString> message);
    void setStaleNotice(std::optional<QString> notice);
    void setIsDelivering(bool delivering);
    void setCoversMultipleClients(bool covers);
    void setHasRates(bool hasRates);
    void setClients(QList<Client> clients);
    void setProjects(QList<Project> projects);
    void setBillingSettings(BillingSettings settings);
    bool hasReviewStore() const;

    CalendarContext m_calendarContext;
    std::shared_ptr<ExportDeliverer> m_deliverer;
    std::shared_ptr<const TimeSource> m_clock;
    PayloadRenderer m_renderer = &ExportModel::renderPayload;
    ExportStep m_step = ExportStep::configure();
    std::optional<ExportDocumentModel> m_document;
    std::optional<QString> m_problemMessage;
    std::optional<QString> m_staleNotice;
    bool m_isDelivering = false;
    ExportFormatKind m_formatKind = ExportFormatKind::csv;
    ExportMode m_mode = ExportMode::detailed;
    ExportFieldSet m_fields;
    bool m_coversMultipleClients = false;
    bool m_hasRates = false;
    std::optional<QUuid> m_clientFilterID;
    std::optional<QUuid> m_projectFilterID;
    LocalDay m_rangeStart;
    LocalDay m_rangeEnd;
    QList<Client> m_clients;
    QList<Project> m_projects;
    BillingSettings m_billingSettings;
    DayReadingRepositories m_stores;
    QList<ExportDayInput> m_inputs;
    QHash<QUuid, Client> m_clientsByID;
    QHash<QUuid, Project> m_projectsByID;
    bool m_hasAppliedFieldDefaults = false;
    QHash<QUuid, ClientBillingDefaults> m_clientBilling;
    QHash<QUuid, ProjectBillingOverrides> m_projectBilling;
    // Loads are numbered; only the newest may change the model.
    quint64 m_loadGeneration = 0;
    // An export runs from its reload to its recording; a second one meanwhile does nothing.
    bool m_isExporting = false;
};

} // namespace marrowby
