/*
 * Drives the export model from a loaded, approved preview through exportPreviewed, then checks
 * what reached the fake deliverer, what the store recorded as a snapshot and which step the model
 * ended on. Each test starts from ExportingTest's ready Tuesday and changes one input: the format,
 * the store underneath, the deliverer's behaviour, the payload renderer or the timing of calls.
 * Delivery and recording are checked separately because the model can deliver without recording,
 * and must record nothing when delivery fails.
 */
#include "ExportModelTestFixture.h"

#include "export/document/CopiedSummary.h"
#include "export/document/CsvWriter.h"
#include "export/document/TimesheetPdf.h"
#include "export/model/ExportDeliveryProblem.h"
#include "store/ExportStoreProblem.h"
#include "support/RawRows.h"

#include <QSignalSpy>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// One ready day of Acme work, loaded and exportable.
class ExportingTest : public ExportModelTest {
protected:
    // Covers Tuesday only. Tests either export it as loaded or change the store afterwards, so
    // that the export's own reload sees different data.
    std::shared_ptr<ExportModel> model;

    void SetUp() override {
        ExportModelTest::SetUp();
        // 90 minutes at Acme's 100 EUR an hour, so 150. The stale-preview test below expects this
        // to be the first line.
        work(tuesday, "09:00", "10:30", website, "Layout");
        work(tuesday, "11:00", "11:30", website, "Review");
        // Approved after both items, so the approved revision covers them. Any later work on
        // Tuesday breaks the match.
        markReady(tuesday);
        model = loadedModel(tuesday, tuesday);
        // With this guard, an export that fails below was caused by the test's own change and not
        // by a blocked preview.
        ASSERT_TRUE(model->canExport());
    }
};

} // namespace

TEST_F(ExportingTest, EachFormatDeliversThePreviewedDocumentAndRecordsOneSnapshot) {
    struct Case {
        ExportFormatKind kind;
        ExportMode mode;
        ExportFormat format;
        ExportPayload::Kind payload;
        QString name;
    };
    // Both CSV modes, the PDF and the copied summary. The copied summary's suggested name has no
    // extension.
    const QList<Case> cases{
        {ExportFormatKind::csv, ExportMode::detailed, ExportFormat::detailedCSV,
         ExportPayload::Kind::csvText, QStringLiteral("Marrowby 10 March 2026 detailed.csv")},
        {ExportFormatKind::csv, ExportMode::summarized, ExportFormat::summarizedCSV,
         ExportPayload::Kind::csvText, QStringLiteral("Marrowby 10 March 2026 summary.csv")},
        {ExportFormatKind::pdf, ExportMode::detailed, ExportFormat::timesheetPDF,
         ExportPayload::Kind::pdfData, QStringLiteral("Marrowby 10 March 2026 timesheet.pdf")},
        {ExportFormatKind::copySummary, ExportMode::detailed, ExportFormat::copySummary,
         ExportPayload::Kind::summaryText, QStringLiteral("Marrowby 10 March 2026")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.format).toStdString());
        model->setMode(c.mode);
        model->setFormatKind(c.kind);
        // Copied before exporting, so the delivery and the snapshot are compared with exactly what
        // the user previewed.
        const ExportDocumentModel previewed = *model->document();
        // Cleared for each case so the size check counts only this case's delivery.
        deliverer->deliveries.clear();
        awaitTask(model->exportPreviewed());

        ASSERT_EQ(deliverer->deliveries.size(), 1);
        const auto& delivery = deliverer->deliveries.first();
        EXPECT_EQ(delivery.payload.kind, c.payload);
        EXPECT_EQ(delivery.suggestedFileName, c.name);
        if (c.payload == ExportPayload::Kind::csvText) {
            EXPECT_EQ(delivery.payload.text, csvDocumentText(previewed));
        } else if (c.payload == ExportPayload::Kind::summaryText) {
            EXPECT_EQ(delivery.payload.text,
                      copySummaryText(previewed, ExportDocumentFormatter{QLocale()}));
        } else {
            // Only the PDF header is checked, because the rendered bytes have no text form to
            // compare with the preview.
            EXPECT_TRUE(delivery.payload.data.startsWith("%PDF-"));
        }

        const QList<ExportSnapshot> stored = snapshots();
        ASSERT_FALSE(stored.isEmpty());
        // Expects the newest snapshot first. The clock advance at the end of each case gives every
        // snapshot a distinct createdAt.
        const ExportSnapshot& snapshot = stored.first();
        EXPECT_EQ(snapshot.format, c.format);
        EXPECT_EQ(snapshot.mode, c.mode);
        EXPECT_EQ(snapshot.lines, previewed.lines);
        EXPECT_EQ(snapshot.days, previewed.days);
        EXPECT_EQ(snapshot.createdAt, clock->now());
        // Detailed lines are counted, also for a summary.
        EXPECT_EQ(model->step(),
                  ExportStep::complete(ExportReceipt{snapshot.id, clock->now(), c.format, 1, 2}));
        EXPECT_FALSE(model->isDelivering());
        // A minute later, so the next case's snapshot and receipt differ in time from this one.
        clock->advance(60);
    }
    // One recorded snapshot per case, four in all.
    EXPECT_EQ(snapshots().size(), cases.size());
}

TEST_F(ExportingTest, AChangeInTheStoreMakesThePreviewStaleAndTheNextAttemptDeliversIt) {
    // Another window changes Acme's rate while the preview is open.
    awaitTask(review.saveClientBilling(ClientBillingDefaults{Decimal(120), std::nullopt}, acme.id));
    QSignalSpy deliveringSpy(model.get(), &ExportModel::isDeliveringChanged);
    // The export reloads first, finds the change and stops before delivery, without ever toggling
    // isDelivering.
    awaitTask(model->exportPreviewed());

    EXPECT_TRUE(deliverer->deliveries.isEmpty());
    EXPECT_TRUE(snapshots().isEmpty());
    EXPECT_EQ(model->step(), ExportStep::preview());
    EXPECT_EQ(model->staleNotice(),
              QStringLiteral("The reviewed work changed while this preview was open. The preview "
                             "has been rebuilt \u2014 check it and export again."));
    EXPECT_EQ(deliveringSpy.count(), 0);
    EXPECT_EQ(model->document()->lines.first().amount, Decimal(180)); // rebuilt at 120 an hour

    // The second press exports the rebuilt preview, which matches the store, so it delivers,
    // records and drops the notice.
    awaitTask(model->exportPreviewed());
    EXPECT_EQ(deliverer->deliveries.size(), 1);
    EXPECT_EQ(snapshots().size(), 1);
    EXPECT_EQ(model->staleNotice(), std::nullopt);
}

TEST_F(ExportingTest, AFailedReloadIsStaleAsWellAsAProblem) {
    RawRows raw(*memory.container);
    // Writes a currency code that the reload cannot accept, so the reload before delivery fails.
    raw.execute(QStringLiteral("UPDATE \"BillingSettingsEntity\" SET \"currencyCode\" = 'E1'"));
    awaitTask(model->exportPreviewed());
    // The model cannot confirm that the preview still matches the store. It shows both a problem
    // and a stale notice and stays on the preview.
    EXPECT_TRUE(model->problemMessage().has_value());
    EXPECT_TRUE(model->staleNotice().has_value());
    EXPECT_EQ(model->step(), ExportStep::preview());
    EXPECT_TRUE(deliverer->deliveries.isEmpty());
}

TEST_F(ExportingTest, ABlockedPreviewOrNoDelivererExportsNothing) {
    // A new Tuesday item changes the day's revision, so SetUp's approval no longer matches and the
    // day blocks the export.
    work(tuesday, "14:00", "15:00", website); // the approval no longer matches
    awaitTask(model->load());
    ASSERT_FALSE(model->canExport());
    awaitTask(model->exportPreviewed());
    EXPECT_TRUE(deliverer->deliveries.isEmpty());
    // A blocked export falls back to configure and, unlike a changed store, shows no stale notice.
    EXPECT_EQ(model->step(), ExportStep::configure());
    EXPECT_EQ(model->staleNotice(), std::nullopt);

    // Re-approved so that the only obstacle left for the second model is its missing deliverer.
    markReady(tuesday);
    // Created with no deliverer. Its export must return to configure with nothing delivered or
    // recorded.
    auto withoutDeliverer = ExportModel::create(tuesday, tuesday, data.calendar(), nullptr, clock);
    withoutDeliverer->attachStores(stores());
    awaitTask(withoutDeliverer->load());
    awaitTask(withoutDeliverer->exportPreviewed());
    EXPECT_EQ(withoutDeliverer->step(), ExportStep::configure());
    EXPECT_TRUE(snapshots().isEmpty());
}

TEST_F(ExportingTest, FailedDeliveriesLeaveNoSnapshotAndCarryTheirMessage) {
    struct Case {
        std::exception_ptr error;
        ExportFailure failure;
    };
    // Cancellation has its own failure. A write problem puts its detail after a fixed sentence,
    // and encoding has its own sentence. Any other exception falls back to the generic sentence.
    const QList<Case> cases{
        {std::make_exception_ptr(ExportDeliveryCancelled()), ExportFailure::cancelled()},
        {std::make_exception_ptr(ExportDeliveryProblem::write(QStringLiteral("Disk full"))),
         ExportFailure::deliveryNotProduced(
             QStringLiteral("The file could not be written. Disk full"))},
        {std::make_exception_ptr(ExportDeliveryProblem::encoding()),
         ExportFailure::deliveryNotProduced(
             QStringLiteral("The export text could not be encoded."))},
        {std::make_exception_ptr(std::runtime_error("unexpected")),
         ExportFailure::deliveryNotProduced(QStringLiteral("The export could not be completed."))},
    };
    for (const Case& c : cases) {
        // The fake deliverer throws this for every export until it is replaced in the next case.
        deliverer->failWith = c.error;
        awaitTask(model->exportPreviewed());
        EXPECT_EQ(model->step(), ExportStep::failed(c.failure));
        EXPECT_FALSE(model->isDelivering());
        // A failed delivery leaves the preview exportable, so the user can try again at once.
        EXPECT_TRUE(model->canExport());
        // Reset by hand so each case starts from configure rather than from the previous failure.
        model->setStep(ExportStep::configure());
    }
    EXPECT_TRUE(snapshots().isEmpty());
}

TEST_F(ExportingTest, ATimesheetThatCannotBeDrawnIsNotDelivered) {
    model->setFormatKind(ExportFormatKind::pdf);
    // A renderer that always throws, so rendering fails before the deliverer is reached. Its
    // message becomes the failure text.
    model->setPayloadRenderer([](const ExportDocumentModel&, Instant) -> ExportPayload {
        throw TimesheetPdfError(QStringLiteral("The timesheet PDF could not be created."));
    });
    awaitTask(model->exportPreviewed());
    EXPECT_TRUE(deliverer->deliveries.isEmpty());
    EXPECT_TRUE(snapshots().isEmpty());
    EXPECT_EQ(model->step(), ExportStep::failed(ExportFailure::deliveryNotProduced(
                                 QStringLiteral("The timesheet PDF could not be created."))));
    EXPECT_FALSE(model->isDelivering());
}

TEST_F(ExportingTest, ARefusedSnapshotIsDeliveredButNotRecorded) {
    RawRows raw(*memory.container);
    // A SQLite trigger aborts every snapshot insert, so recording fails only after delivery has
    // already succeeded.
    raw.execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"ExportSnapshotEntity\" BEGIN "
                       "SELECT RAISE(ABORT, 'refused by test'); END"));
    bool deliveringDuringDelivery = false;
    // Read from inside the delivery, to show that isDelivering is true while the deliverer runs.
    deliverer->during = [&] { deliveringDuringDelivery = model->isDelivering(); };
    awaitTask(model->exportPreviewed());
    EXPECT_TRUE(deliveringDuringDelivery);
    EXPECT_EQ(deliverer->deliveries.size(), 1);
    ASSERT_TRUE(model->step().failure());
    EXPECT_EQ(model->step().failure()->kind, ExportFailure::Kind::deliveredButNotRecorded);
    // The store's own error text is carried into the failure message.
    EXPECT_TRUE(model->step().failure()->message.contains(QStringLiteral("refused by test")));
    EXPECT_FALSE(model->isDelivering());

    // The store's refusal of a known identifier has no sentence of its own.
    EXPECT_EQ(ExportModel::failureMessage(std::make_exception_ptr(
                  ExportStoreProblem::snapshotIdentityAlreadyExists(QUuid::createUuid()))),
              QStringLiteral("The export could not be completed."));
}

TEST_F(ExportingTest, WithoutABillingStoreTheExportCompletesUnrecorded) {
    auto unrecorded = ExportModel::create(tuesday, tuesday, data.calendar(), deliverer, clock);
    unrecorded->attachStores(stores());
    awaitTask(unrecorded->load());
    // The stores are swapped after loading. The load sees billing, but the export then finds no
    // billing store to record into.
    DayReadingRepositories noBilling = stores();
    noBilling.billing = nullptr;
    unrecorded->attachStores(noBilling);
    awaitTask(unrecorded->exportPreviewed());
    EXPECT_EQ(unrecorded->step().kind(), ExportStep::Kind::complete);
    EXPECT_EQ(deliverer->deliveries.size(), 1);
    EXPECT_TRUE(snapshots().isEmpty());
}

TEST_F(ExportingTest, ASecondExportWhileOneRunsDoesNothing) {
    // The second press comes during the first one's reload.
    QCoro::Task<void> first = model->exportPreviewed();
    // Returns without delivering, because an export is already running.
    awaitTask(model->exportPreviewed());
    awaitTask(std::move(first));
    EXPECT_EQ(deliverer->deliveries.size(), 1);
    EXPECT_EQ(snapshots().size(), 1);

    // After it ended, the next press exports again.
    awaitTask(model->exportPreviewed());
    EXPECT_EQ(deliverer->deliveries.size(), 2);
}

TEST_F(ExportingTest, TheModelOutlivesItsSheetUntilTheExportIsRecorded) {
    // The test drops its pointer to the model while the export is suspended. The snapshot still
    // appears, so the export runs to its end regardless.
    QCoro::Task<void> running = model->exportPreviewed();
    model.reset();
    awaitTask(std::move(running));
    EXPECT_EQ(snapshots().size(), 1);
}

TEST_F(ExportingTest, TheProposedNamePutsTheEarlierDayFirst) {
    ExportDocumentModel document = *model->document();
    // Start and end are reversed, yet the name still reads 10–11 March.
    document.request.rangeStart = wednesday;
    document.request.rangeEnd = tuesday;
    EXPECT_EQ(ExportModel::suggestedFileName(document),
              QStringLiteral("Marrowby 10\u201311 March 2026 detailed.csv"));
}
