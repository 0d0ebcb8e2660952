/*
 * Tests SystemExportDeliverer against a fake save panel. CSV and PDF payloads are written to the
 * file the panel answers and replace it whole. A cancelled panel throws ExportDeliveryCancelled
 * and writes nothing. Text that cannot be encoded fails before the panel appears, and a failed
 * write carries the system's message. Summaries go to the clipboard without any panel.
 */
#include "export/model/ExportDeliveryProblem.h"
#include "export/model/SystemExportDeliverer.h"
#include "support/AwaitTask.h"
#include "support/FakeSaveLocation.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

class SystemExportDelivererTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<FakeSaveLocation> panel = std::make_shared<FakeSaveLocation>();
    // The deliverer asks this panel for a save location; the panel records each offered name and
    // kind.
    SystemExportDeliverer deliverer{panel};

    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Returns the ExportDeliveryProblem an operation throws, or nullopt if it finishes; any other
    // exception reaches the test.
    template <typename Operation> std::optional<ExportDeliveryProblem> problemOf(Operation op) {
        try {
            op();
        } catch (const ExportDeliveryProblem& problem) {
            return problem;
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(SystemExportDelivererTest, WritesCsvAsUtf8WithoutBomAndReplacesAnExistingFileWhole) {
    const QString target = path("out.csv");
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // 4096 bytes, longer than the CSV, so any tail left from the old file would break the byte
    // comparison.
    existing.write(QByteArray(4096, 'x'));
    existing.close();

    panel->answer = target;
    const QString csv = QStringLiteral("Client,Amount\r\nCaf\u00e9 \u20ac,1\r\n");
    awaitTask(deliverer.deliver(ExportPayload::csvText(csv), QStringLiteral("Marrowby.csv")));
    EXPECT_EQ(panel->offeredNames, QStringList{QStringLiteral("Marrowby.csv")});
    // Byte for byte UTF-8 with no BOM prefix; the é and € check the multi-byte encoding.
    EXPECT_EQ(contents(target), csv.toUtf8());

    // The PDF bytes go to the same target and replace the CSV whole.
    awaitTask(deliverer.deliver(ExportPayload::pdfData("%PDF-1.4 bytes"), QStringLiteral("t.pdf")));
    EXPECT_EQ(contents(target), QByteArray("%PDF-1.4 bytes"));
    // Each is offered as its kind: the panel filters and remembers folders by it.
    EXPECT_EQ(panel->offeredKinds, (QList<SaveFileKind>{SaveFileKind::csv, SaveFileKind::pdf}));
}

TEST_F(SystemExportDelivererTest, ACancelledPanelWritesNothingAndIsNoProblem) {
    const QString target = path("keep.csv");
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();

    panel->answer = std::nullopt;
    // Cancellation is its own exception, separate from ExportDeliveryProblem, and leaves the
    // existing file as it was.
    EXPECT_THROW(awaitTask(deliverer.deliver(ExportPayload::csvText(QStringLiteral("new")),
                                             QStringLiteral("keep.csv"))),
                 ExportDeliveryCancelled);
    EXPECT_EQ(contents(target), QByteArray("kept"));
}

TEST_F(SystemExportDelivererTest, TextThatCannotBeEncodedIsRefusedBeforeThePanelShows) {
    panel->answer = path("broken.csv");
    // 0xD800 alone is an unpaired UTF-16 surrogate, which has no UTF-8 form.
    const QString loneSurrogate = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    const auto problem = problemOf([&] {
        awaitTask(deliverer.deliver(ExportPayload::csvText(loneSurrogate), QStringLiteral("x")));
    });
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, ExportDeliveryProblem::encoding());
    EXPECT_EQ(problem->description(), QStringLiteral("The export text could not be encoded."));
    EXPECT_TRUE(panel->offeredNames.isEmpty());
    EXPECT_FALSE(QFile::exists(path("broken.csv")));
}

TEST_F(SystemExportDelivererTest, AWriteFailureCarriesTheSystemsDescription) {
    // The missing parent folders make the write fail.
    panel->answer = path("missing/folder/out.csv");
    const auto problem = problemOf([&] {
        awaitTask(deliverer.deliver(ExportPayload::csvText(QStringLiteral("a")),
                                    QStringLiteral("out.csv")));
    });
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind(), ExportDeliveryProblem::Kind::write);
    EXPECT_FALSE(problem->detail().isEmpty());
    EXPECT_EQ(problem->description(),
              QStringLiteral("The file could not be written. ") + problem->detail());
}

TEST_F(SystemExportDelivererTest, TheSummaryGoesOnTheClipboardAsPlainTextWithoutAPanel) {
    // The suggested file name is ignored for summaries.
    awaitTask(deliverer.deliver(ExportPayload::summaryText(QStringLiteral("Timesheet\nAcme")),
                                QStringLiteral("ignored")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Timesheet\nAcme"));
    awaitTask(deliverer.deliver(ExportPayload::summaryText(QStringLiteral("Second")),
                                QStringLiteral("ignored")));
    // Each summary replaces the clipboard text instead of adding to it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Second"));
    EXPECT_TRUE(panel->offeredNames.isEmpty());
}
