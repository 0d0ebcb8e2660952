/*
 * Drives the export sheet as a user would, through clicks, keys and its named child widgets. The
 * tests check its preview, its field and format options, saving through a save panel, cancelled
 * saves, blocked and stale states, load problems and the custom-period panel. Each test opens the
 * sheet over a model that has loaded one ready day of work. The model delivers through the desktop
 * deliverer, which asks either a fake panel or a real file dialog. Snapshots count the records
 * that a finished export leaves behind.
 */
#include "app/export/ExportModelTestFixture.h"

#include "design/LocalDataProblemView.h"
#include "export/document/CsvWriter.h"
#include "export/model/SystemExportDeliverer.h"
#include "export/view/ExportPreviewTable.h"
#include "export/view/ExportSheet.h"
#include "export/view/FileDialogSaveLocation.h"
#include "support/FakeSaveLocation.h"
#include "support/FileDialogDriving.h"
#include "support/RawRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// The sheet over a loaded model of one ready day of Acme work, delivering through the desktop
// deliverer with a fake save panel.
class ExportSheetTest : public ExportModelTest {
protected:
    // Receives the exported files and is removed with the fixture.
    QTemporaryDir folder;
    // Scripted save panel: answer is what it returns, and offeredNames holds the file names it was
    // offered.
    std::shared_ptr<FakeSaveLocation> panel = std::make_shared<FakeSaveLocation>();
    // What the deliverer asks; the fake panel unless a test puts the desktop's dialog there.
    std::shared_ptr<SaveLocationChoosing> location = panel;
    std::shared_ptr<ExportModel> model;
    // A QPointer, because closing or exporting can delete the sheet and the tests must see that as
    // null.
    QPointer<ExportSheet> sheet;
    // Days the sheet asked to open in review, in the order it asked.
    QList<LocalDay> openedDays;

    void SetUp() override {
        ExportModelTest::SetUp();
        // One ready day of work is enough to export; tests add more before calling open.
        work(tuesday, "09:00", "10:30", website, "Layout");
        markReady(tuesday);
    }

    // A sheet that is already gone leaves a null pointer here, and deleting null does nothing.
    void TearDown() override { delete sheet.data(); }

    // Builds the model with whichever location is set at this moment, so a test that swaps
    // location must do so before calling this.
    void open(const LocalDay& first, const LocalDay& last) {
        model = ExportModel::create(first, last, data.calendar(),
                                    std::make_shared<SystemExportDeliverer>(location), clock);
        // No client filter, so every client's work appears in the preview.
        model->setClientFilterID(std::nullopt);
        model->attachStores(stores());
        sheet = new ExportSheet(model, [this](const LocalDay& day) { openedDays.append(day); });
        sheet->show();
        // Waits for the first load, so the preview and notices are filled in before any assertion.
        awaitTask(model->load());
    }

    // Looks a widget up by object name and records a failure, without stopping, when it is
    // missing.
    template <typename T> T* child(const char* name) const {
        T* found = sheet->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QStringList previewTitles() const {
        QStringList titles;
        const auto* table = sheet->previewTable()->previewModel();
        for (int c = 0; c < table->columnCount(); ++c)
            titles.append(table->headerData(c, Qt::Horizontal).toString());
        return titles;
    }

    QPushButton* primary() const { return child<QPushButton>("primaryButton"); }
};

} // namespace

TEST_F(ExportSheetTest, TheSheetsOptionsChangeThePreview) {
    open(tuesday, tuesday);
    EXPECT_EQ(previewTitles(), (QStringList{QStringLiteral("Date"), QStringLiteral("Description"),
                                            QStringLiteral("Duration"), QStringLiteral("Rate"),
                                            QStringLiteral("Amount")}));
    const auto* table = sheet->previewTable()->previewModel();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->data(table->index(0, 1)).toString(), QStringLiteral("Layout"));

    // Unticking Description removes its column at once, without a new load.
    QTest::mouseClick(child<QCheckBox>("field-description"), Qt::LeftButton);
    EXPECT_FALSE(model->fields().includesDescription);
    EXPECT_EQ(previewTitles(), (QStringList{QStringLiteral("Date"), QStringLiteral("Duration"),
                                            QStringLiteral("Rate"), QStringLiteral("Amount")}));

    // Summary turns date off and client and project on: one client titles them "Project".
    QTest::mouseClick(child<QPushButton>("mode-summarized"), Qt::LeftButton);
    EXPECT_EQ(model->mode(), ExportMode::summarized);
    EXPECT_EQ(previewTitles(), (QStringList{QStringLiteral("Project"), QStringLiteral("Duration"),
                                            QStringLiteral("Rate"), QStringLiteral("Amount")}));
    EXPECT_FALSE(child<QCheckBox>("field-date")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("field-date")->isEnabled());
    EXPECT_EQ(child<QCheckBox>("field-duration")->toolTip(),
              QStringLiteral("Set by the format: every row carries its duration"));

    // Turning Rate off turns Amount off too.
    QTest::mouseClick(child<QCheckBox>("field-rate"), Qt::LeftButton);
    EXPECT_FALSE(child<QCheckBox>("field-amount")->isChecked());
    EXPECT_EQ(previewTitles(),
              (QStringList{QStringLiteral("Project"), QStringLiteral("Duration")}));

    auto* output = child<QComboBox>("outputPicker");
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so the
    // test emits it to reach the sheet's handler.
    output->setCurrentIndex(2);
    emit output->activated(2);
    EXPECT_EQ(model->formatKind(), ExportFormatKind::copySummary);
    EXPECT_EQ(primary()->text(), QStringLiteral("Copy"));
    EXPECT_EQ(primary()->width(), 112);
}

TEST_F(ExportSheetTest, ClientNamesAreNotCutWhileThePreviewHasRoom) {
    // A client name too long to fit by default, plus a second project, tests whether the column
    // widens to fit its longest cell.
    Client longName = acme;
    longName.name = QStringLiteral("Northwind Traders International");
    awaitTask(review.saveClient(longName));
    work(tuesday, "11:00", "12:00", mobile, "App");
    markReady(tuesday);
    open(tuesday, tuesday);
    ExportPreviewTable* table = sheet->previewTable();
    const auto* preview = table->previewModel();
    int names = -1;
    for (int column = 0; column < preview->columnCount(); ++column)
        if (preview->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() ==
            QStringLiteral("Client / Project"))
            names = column;
    ASSERT_GE(names, 0);
    for (int row = 0; row < preview->rowCount(); ++row) {
        const QModelIndex cell = preview->index(row, names);
        // The section must be wider than the text's pixel advance, and the tooltip repeats the
        // full text.
        EXPECT_GT(table->horizontalHeader()->sectionSize(names),
                  table->fontMetrics().horizontalAdvance(cell.data().toString()))
            << cell.data().toString().toStdString();
        EXPECT_EQ(cell.data(Qt::ToolTipRole), cell.data(Qt::DisplayRole));
    }
}

TEST_F(ExportSheetTest, ExportWritesTheFileThroughTheSavePanelAndCloses) {
    open(tuesday, tuesday);
    ASSERT_TRUE(primary()->isEnabled());
    EXPECT_EQ(primary()->text(), QStringLiteral("Export\u2026"));
    const QString target = folder.filePath(QStringLiteral("march.csv"));
    panel->answer = target;
    // Taken before exporting, because the sheet and its document may be gone afterwards.
    const QString expected = csvDocumentText(*model->document());

    // Return works as the primary button while the export is allowed.
    QTest::keyClick(sheet, Qt::Key_Return);
    // Waits up to five seconds for the sheet to either close or be deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 5000));
    // The suggested name is built from the period's day and the chosen mode.
    EXPECT_EQ(panel->offeredNames,
              QStringList{QStringLiteral("Marrowby 10 March 2026 detailed.csv")});
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.toUtf8());
    // One successful export records exactly one snapshot.
    EXPECT_EQ(snapshots().size(), 1);
}

TEST_F(ExportSheetTest, ACancelledSavePanelShowsTheAlertAndReturnsToConfigure) {
    open(tuesday, tuesday);
    // An empty answer plays the part of a save panel the user cancelled.
    panel->answer = std::nullopt;
    QTest::mouseClick(primary(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->failureAlert() != nullptr; }, 5000));
    QMessageBox* alert = sheet->failureAlert();
    EXPECT_EQ(alert->text(), QStringLiteral("Export canceled"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Nothing was written, and no record was created."));
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));

    // Dismissing the alert brings back the configure step, keeps the sheet open and writes no
    // record.
    alert->buttons().first()->click();
    EXPECT_EQ(model->step(), ExportStep::configure());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(snapshots().isEmpty());
}

TEST_F(ExportSheetTest, TheRealSaveDialogCancelsAndThenSavesFromTheSameSheet) {
    // Qt's own widget dialog is used so the driver can find it and click its buttons.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto dialogs = std::make_shared<FileDialogSaveLocation>();
    location = dialogs;
    open(tuesday, tuesday);
    // Only possible after open, since the sheet does not exist before then.
    dialogs->setParent(sheet);
    const QString expected = csvDocumentText(*model->document());

    QTest::mouseClick(primary(), Qt::LeftButton);
    QFileDialog* dialog = FileDialogDriver::openDialog();
    ASSERT_NE(dialog, nullptr) << "Export\u2026 showed no save dialog";
    ASSERT_TRUE(FileDialogDriver::cancel(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->failureAlert() != nullptr; }, 5000))
        << "the cancelled dialog never answered";
    // A second export from the same sheet must still reach the dialog after the cancel.
    sheet->failureAlert()->buttons().first()->click();
    EXPECT_EQ(model->step(), ExportStep::configure());
    ASSERT_TRUE(primary()->isEnabled());

    QTest::mouseClick(primary(), Qt::LeftButton);
    dialog = FileDialogDriver::openDialog();
    ASSERT_NE(dialog, nullptr) << "the second Export\u2026 showed no save dialog";
    const QString target = folder.filePath(QStringLiteral("second.csv"));
    ASSERT_TRUE(FileDialogDriver::save(dialog, target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 5000))
        << "the saved dialog never answered";
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.toUtf8());
    EXPECT_EQ(snapshots().size(), 1);
}

TEST_F(ExportSheetTest, BlockedDaysShowTheNoticeAndOpenTheEarliestInReview) {
    // This day's work is never marked ready, so it blocks the export.
    work(wednesday, "09:00", "10:00", website);
    open(wednesday, tuesday);
    auto* notice = child<QWidget>("blockedNotice");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(child<QLabel>("blockedSummary")->text(),
              QStringLiteral("1 day needs review: Wed 11 Mar"));
    EXPECT_FALSE(primary()->isEnabled());
    EXPECT_EQ(primary()->toolTip(), QStringLiteral("There is nothing to export yet"));

    // Return does nothing while the export is blocked.
    QTest::keyClick(sheet, Qt::Key_Return);
    // Nothing was offered to the panel, so the save never started.
    EXPECT_TRUE(panel->offeredNames.isEmpty());

    QTest::mouseClick(child<QPushButton>("openInReview"), Qt::LeftButton);
    // The sheet stays open when it hands a day to review.
    EXPECT_EQ(openedDays, QList<LocalDay>{wednesday});
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(ExportSheetTest, AStalePreviewShowsTheNoticeInTheSheet) {
    open(tuesday, tuesday);
    auto* stale = child<QLabel>("staleNotice");
    EXPECT_FALSE(stale->isVisible());
    // Changing the client's billing after the preview was built makes the export find the preview
    // out of date.
    awaitTask(review.saveClientBilling(ClientBillingDefaults{Decimal(80), std::nullopt}, acme.id));
    panel->answer = folder.filePath(QStringLiteral("never.csv"));
    QTest::mouseClick(primary(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->staleNotice().has_value(); }, 5000));
    EXPECT_TRUE(stale->isVisible());
    EXPECT_EQ(stale->text(),
              QStringLiteral("The reviewed work changed while this preview was open. The preview "
                             "has been rebuilt \u2014 check it and export again."));
    // The rebuilt preview is shown in place of saving, so the panel is never asked.
    EXPECT_TRUE(panel->offeredNames.isEmpty());
}

TEST_F(ExportSheetTest, EscapeCancelsTheSheet) {
    open(tuesday, tuesday);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}

TEST_F(ExportSheetTest, AFailedLoadShowsTheProblemInPlaceOfTheForm) {
    RawRows raw(*memory.container);
    // Writes a currency code the load cannot accept, so the model reports a problem.
    raw.execute(QStringLiteral("UPDATE \"BillingSettingsEntity\" SET \"currencyCode\" = 'E1'"));
    open(tuesday, tuesday);
    // The problem view takes the form's place, and Cancel still closes the sheet.
    EXPECT_TRUE(child<QWidget>("problemView")->isVisible());
    EXPECT_FALSE(child<QWidget>("periodMenu")->isVisible());
    EXPECT_EQ(child<LocalDataProblemView>("problemView")->message(), *model->problemMessage());
    EXPECT_FALSE(primary()->isEnabled());
    QTest::mouseClick(child<QPushButton>("cancelButton"), Qt::LeftButton);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}

TEST_F(ExportSheetTest, ACustomPeriodIsAskedForInItsOwnPanel) {
    open(tuesday, tuesday);
    // The panel is created lazily, the first time Custom is chosen.
    EXPECT_EQ(sheet->findChild<QFrame*>(QStringLiteral("customPeriodPanel")), nullptr)
        << "made only when asked for";
    QMenu* periods = child<QToolButton>("periodMenu")->menu();
    // Emitting aboutToShow lets any entries made when the menu shows appear without opening it.
    emit periods->aboutToShow();
    QAction* custom = nullptr;
    for (QAction* action : periods->actions()) {
        if (action->text() == QStringLiteral("Custom\u2026"))
            custom = action;
    }
    ASSERT_TRUE(custom);
    custom->trigger();
    auto* panel = child<QFrame>("customPeriodPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    auto* from = child<QDateEdit>("customFrom");
    auto* to = child<QDateEdit>("customTo");
    // The date fields open on the current period.
    EXPECT_EQ(from->date(), QDate(2026, 3, 10));
    EXPECT_EQ(to->date(), QDate(2026, 3, 10));
    to->setDate(QDate(2026, 3, 11));
    QTest::mouseClick(child<QPushButton>("customApply"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // The new range is applied through a reload, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rangeEnd() == wednesday; }));
    EXPECT_EQ(model->rangeStart(), tuesday);
    awaitTask(model->load()); // the period's reading has ended before the stores go

    // Asked for again, the same panel opens on the period now chosen.
    custom->trigger();
    // The same panel is reused, and it reflects the range chosen a moment ago.
    EXPECT_EQ(child<QFrame>("customPeriodPanel"), panel);
    EXPECT_EQ(to->date(), QDate(2026, 3, 11));
    // Cancel hides the panel again.
    QTest::mouseClick(child<QPushButton>("customCancel"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
}
