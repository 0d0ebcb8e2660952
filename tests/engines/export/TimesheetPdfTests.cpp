/*
 * Tests what the timesheet PDF renderer draws and how it fails. The first tests check the pure
 * helpers without files: baseline placement, font widths from PdfTextMeasurer, and word wrapping.
 * TimesheetPdfTest lays out a generated 90-line document with a fixed generation time, renders it
 * to PDF bytes, and saves them in a temporary directory. The poppler tools pdfinfo, pdftotext and
 * pdftoppm then read the file back, and each test skips when its tool is not installed. The last
 * test checks that writeTimesheetPDF reports every failed write as a TimesheetPdfError with one
 * fixed sentence.
 */
#include "export/document/TimesheetFlow.h"
#include "export/document/TimesheetFonts.h"
#include "export/document/TimesheetLayoutBuilder.h"
#include "export/document/TimesheetPdf.h"

#include "engines/export/TimesheetTestDocuments.h"

#include "support/QtPrinters.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::dec;
using test::TimesheetDocuments;

TEST(TimesheetDrawingTest, BaselineCentresTheFontInTheLineBoxButNeverAboveItsTop) {
    TimesheetText text;
    text.top = 100;
    text.lineHeight = 12.15;
    EXPECT_DOUBLE_EQ(timesheetBaseline(text, 0, 8, 2), 100 + (12.15 - 10) / 2 + 8);
    EXPECT_DOUBLE_EQ(timesheetBaseline(text, 1, 8, 2), 100 + 12.15 + (12.15 - 10) / 2 + 8);
    text.lineHeight = 9;
    // A 9-point line is shorter than the 10-point box. The offset would go negative, so the
    // baseline stays at top + 8 = 108.
    EXPECT_DOUBLE_EQ(timesheetBaseline(text, 0, 8, 2), 108);
}

TEST(TimesheetFontsTest, LiberationSansWithDigitsOfOneWidthWhenTabular) {
    EXPECT_EQ(timesheetFontFamily(), QStringLiteral("Liberation Sans"));
    const PdfTextMeasurer measurer;
    const TimesheetFontSpec tabular{TimesheetWeight::regular, true, 10};
    const TimesheetFontSpec semibold{TimesheetWeight::semibold, true, 10};
    for (const TimesheetFontSpec& font : {tabular, semibold}) {
        const double zeros = measurer.lineWidth(QStringLiteral("0000"), font);
        // "1h 11m" is six characters and is skipped by the size check; the next check compares
        // mixed strings of equal length instead.
        for (const char* digits : {"1111", "7171", "8888", "1h 11m"}) {
            if (QByteArray(digits).size() == 4) {
                EXPECT_DOUBLE_EQ(measurer.lineWidth(QString::fromLatin1(digits), font), zeros)
                    << digits;
            }
        }
        EXPECT_DOUBLE_EQ(measurer.lineWidth(QStringLiteral("11h 11m"), font),
                         measurer.lineWidth(QStringLiteral("00h 00m"), font));
    }
    // Semibold glyphs are wider, so the same text measures wider than in the regular weight.
    EXPECT_GT(measurer.lineWidth(QStringLiteral("Reviewed total"), semibold),
              measurer.lineWidth(QStringLiteral("Reviewed total"), tabular));
    EXPECT_EQ(measurer.lineWidth(QString(), tabular), 0);
    // Sizes are points on the 72 dpi PDF device: Liberation Sans' ascent is 0.905 of the size.
    EXPECT_NEAR(measurer.ascent(tabular), 9.05, 0.05);
}

TEST(TimesheetFontsTest, SuggestedBreaksFitTheWidthAndFallBetweenWords) {
    const PdfTextMeasurer measurer;
    const TimesheetFontSpec font{TimesheetWeight::regular, false, 10};
    const QString text = QStringLiteral("Homepage layout with a new grid, responsive images and a "
                                        "reworked footer for every page of the site");
    // 151.28 is the wrap width used here. Joining the lines with single spaces must rebuild the
    // input, so breaks replace spaces and drop nothing.
    const QStringList lines = wrapTimesheetText(text, font, 151.28, measurer);
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(u' '), text);
    for (const QString& line : lines)
        EXPECT_LE(measurer.lineWidth(line, font), 151.28) << line.toStdString();
    // A word wider than the column is broken inside.
    const QStringList broken = wrapTimesheetText(QString(u'W').repeated(40), font, 100, measurer);
    EXPECT_GT(broken.size(), 1);
    EXPECT_EQ(broken.join(QString()), QString(u'W').repeated(40));
}

// Runs a poppler tool; no value when it is not installed.
std::optional<QString> runTool(const QString& program, const QStringList& arguments) {
    // Only a missing executable gives no value, and the caller skips the test in that case.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    // A run that times out after 30 seconds or exits non-zero returns an empty string instead, so
    // the caller's checks fail rather than skip.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Skips the test when the optional result is empty, meaning the tool is not installed.
#define SKIP_WITHOUT(result, program)                                                              \
    if (!(result))                                                                                 \
    GTEST_SKIP() << program                                                                        \
                 << " (poppler-utils) is not installed; scripts/install-deps.sh "                  \
                    "installs it"

class TimesheetPdfTest : public ::testing::Test {
protected:
    TimesheetDocuments docs;
    ExportDocumentFormatter formatter{QLocale(QLocale::English, QLocale::UnitedStates)};
    // The temporary directory holds every saved PDF and image, and is removed when the fixture is
    // destroyed.
    QTemporaryDir directory;

    // 90 lines of three clients over three days, some with descriptions that wrap.
    ExportDocumentModel longDocument() const {
        const QString clients[] = {QStringLiteral("Acme"), QStringLiteral("Globex"),
                                   QStringLiteral("Initech")};
        const LocalDay days[] = {docs.mar4, docs.mar5, docs.mar8};
        QList<ExportLine> lines;
        for (int day = 0; day < 3; ++day) {
            // 3 days × 30 lines. Durations grow by 60 with n so the rows differ. Descriptions
            // start with a tag such as "Row0x00" that the text test searches for, and every eighth
            // line gets a longer description.
            for (int n = 0; n < 30; ++n) {
                const int c = n % 3;
                QString description =
                    QStringLiteral("Row%1x%2").arg(day).arg(n, 2, 10, QChar(u'0'));
                if (n % 8 == 0)
                    description += QStringLiteral(" with a longer explanation of the work that "
                                                  "wraps onto a second line");
                const QString time = QStringLiteral("%1:%2:00")
                                         .arg(8 + n / 6, 2, 10, QChar(u'0'))
                                         .arg((n % 6) * 10, 2, 10, QChar(u'0'));
                lines.append(docs.line(days[day], time.toLatin1().constData(), 600 + 60 * n,
                                       clients[c], QStringLiteral("Project %1").arg(c), description,
                                       c == 2 ? std::nullopt : std::optional(dec("120"))));
            }
        }
        return docs.document(lines, TimesheetDocuments::allFields());
    }

    // The fixed instant in Europe/Berlin makes the "Generated 9 March 2024" text predictable. No
    // measurer is passed, unlike the pagination tests.
    TimesheetLayout layout(const ExportDocumentModel& document, TimesheetPaper paper) const {
        return layoutTimesheet(document, formatter,
                               test::instantAt("2024-03-09T10:00:00", "Europe/Berlin"), paper,
                               TimesheetMetrics{});
    }

    // The path is returned even if opening fails; the EXPECT reports that failure without stopping
    // the test.
    QString save(const QByteArray& bytes, const QString& name) const {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(TimesheetPdfTest, EveryLayoutPageBecomesAPdfPageOfThePapersSize) {
    const struct {
        TimesheetPaper paper;
        const char* size;
    } cases[] = {{TimesheetPaper::a4, "595.28 x 841.89 pts"},
                 {TimesheetPaper::usLetter, "612 x 792 pts"}};
    for (const auto& c : cases) {
        const TimesheetLayout laidOut = layout(longDocument(), c.paper);
        ASSERT_GE(laidOut.pages.size(), 3);
        const QByteArray pdf = renderTimesheetPDF(laidOut);
        ASSERT_TRUE(pdf.startsWith("%PDF-"));
        const QSizeF size = timesheetPageSize(c.paper);
        // Each page writes its MediaBox with six decimals, so counting the exact string counts the
        // pages of that size.
        EXPECT_EQ(pdf.count(QByteArrayLiteral("/MediaBox [0 0 ") +
                            QByteArray::number(size.width(), 'f', 6) + ' ' +
                            QByteArray::number(size.height(), 'f', 6) + ']'),
                  laidOut.pages.size());
        const QString path = save(pdf, rawValue(c.paper) + QStringLiteral(".pdf"));

        // The -f and -l options make pdfinfo print a size line for each page in the range.
        const auto info = runTool(QStringLiteral("pdfinfo"),
                                  {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                   QString::number(laidOut.pages.size()), path});
        SKIP_WITHOUT(info, "pdfinfo");
        EXPECT_TRUE(info->contains(
            QRegularExpression(QStringLiteral("^Pages: +%1$").arg(laidOut.pages.size()),
                               QRegularExpression::MultilineOption)))
            << info->toStdString();
        for (qsizetype page = 1; page <= laidOut.pages.size(); ++page) {
            EXPECT_TRUE(info->contains(QRegularExpression(
                QStringLiteral("^Page +%1 size: +%2").arg(page).arg(QString::fromLatin1(c.size)),
                QRegularExpression::MultilineOption)))
                << page << info->toStdString();
        }
    }
}

TEST_F(TimesheetPdfTest, TextOfEveryRowAndFooterCanBeExtracted) {
    const ExportDocumentModel document = longDocument();
    const TimesheetLayout laidOut = layout(document, TimesheetPaper::a4);
    const QString path = save(renderTimesheetPDF(laidOut), QStringLiteral("text.pdf"));
    const auto text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    SKIP_WITHOUT(text, "pdftotext");

    // Extracted text keeps words, not our line breaks: compare word sequences.
    const QString words = text->simplified();
    // The first word of each description is its unique tag, e.g. "Row1x07", so each row's text can
    // be found in the extracted words.
    for (const ExportLine& line : document.lines) {
        const QString first = line.description->section(u' ', 0, 0);
        EXPECT_TRUE(words.contains(first)) << first.toStdString();
    }
    EXPECT_TRUE(words.contains(QStringLiteral("with a longer explanation of the work that")));
    EXPECT_TRUE(words.contains(QStringLiteral("Acme / Project 0")));
    EXPECT_TRUE(words.contains(QStringLiteral("Generated 9 March 2024")));
    EXPECT_TRUE(words.contains(QStringLiteral("Reviewed total")));
    EXPECT_TRUE(words.contains(QStringLiteral("€120.00")));
    const qsizetype count = laidOut.pages.size();
    for (qsizetype page = 1; page <= count; ++page) {
        EXPECT_TRUE(words.contains(QStringLiteral("Page %1 of %2").arg(page).arg(count)));
    }
    // The footer appears once per page. The running header appears on all pages but the first,
    // which opens with the title.
    EXPECT_EQ(words.count(QStringLiteral("Prepared with Marrowby")), count);
    EXPECT_EQ(words.count(laidOut.headerLine), count - 1);
}

TEST_F(TimesheetPdfTest, TextsAreDrawnWhereTheLayoutPutThem) {
    const TimesheetLayout laidOut = layout(longDocument(), TimesheetPaper::a4);
    const QString path = save(renderTimesheetPDF(laidOut), QStringLiteral("boxes.pdf"));
    const auto html =
        runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                 QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    SKIP_WITHOUT(html, "pdftotext");

    // The last word of the page line ends at the right margin; the footer's words lie in their
    // line box 30 points above the bottom.
    const QString pageCount = QString::number(laidOut.pages.size());
    // Matches each word element in pdftotext's -bbox output. The captures are the four coordinates
    // and the word.
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::optional<std::array<double, 4>> last;
    std::optional<std::array<double, 4>> prepared;
    for (const auto& match : word.globalMatch(*html)) {
        const std::array<double, 4> box{match.captured(1).toDouble(), match.captured(2).toDouble(),
                                        match.captured(3).toDouble(), match.captured(4).toDouble()};
        // The page count also appears elsewhere on the page. Requiring yMin > 800 picks the copy
        // in the footer's "Page 1 of N".
        if (match.captured(5) == pageCount && box[1] > 800)
            last = box;
        if (match.captured(5) == QStringLiteral("Prepared"))
            prepared = box;
    }
    ASSERT_TRUE(last && prepared) << html->left(2000).toStdString();
    // The page line is right-aligned, so its last word ends at the right margin: 595.28 - 48.
    EXPECT_NEAR((*last)[2], 595.28 - 48, 0.5);
    EXPECT_NEAR((*prepared)[0], 48, 0.5);
    for (const auto& box : {*last, *prepared}) {
        // The footer's line box starts at 841.89 - 30 and is 9 × 1.35 = 12.15 high, with half a
        // point of tolerance for glyph bounds.
        EXPECT_GE(box[1], 841.89 - 30 - 0.5);
        EXPECT_LE(box[3], 841.89 - 30 + 9 * 1.35 + 0.5);
    }
}

TEST_F(TimesheetPdfTest, SecondaryTextsAreLighterThanTheTitleAndRows) {
    const TimesheetLayout laidOut = layout(longDocument(), TimesheetPaper::a4);
    const QString path = save(renderTimesheetPDF(laidOut), QStringLiteral("inks.pdf"));
    const QString prefix = directory.filePath(QStringLiteral("inks"));
    const auto rendered =
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("144"),
                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-singlefile"), path, prefix});
    SKIP_WITHOUT(rendered, "pdftoppm");
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());

    // The darkest grey inside a block's box, at 2 pixels a point.
    const auto darkest = [&](const TimesheetBlock& block) {
        int level = 255;
        for (int y = int(block.top * 2); y < int((block.top + block.height) * 2); ++y) {
            for (int x = 0; x < page.width(); ++x)
                level = std::min(level, qGray(page.pixel(x, y)));
        }
        return level;
    };
    const auto& blocks = laidOut.pages[0].blocks;
    const int title = darkest(blocks[0]);
    const int subtitle = darkest(blocks[1]);
    const int firstRow = darkest(test::blocksOf(laidOut, TimesheetBlockKind::row)[0]);
    // 0.11 × 255 ≈ 28 for the main ink and 0.42 × 255 ≈ 107 for secondary text, with tolerances
    // for anti-aliasing.
    EXPECT_NEAR(title, 0.11 * 255, 12);
    EXPECT_NEAR(firstRow, 0.11 * 255, 12);
    EXPECT_NEAR(subtitle, 0.42 * 255, 20);
    EXPECT_NEAR(darkest(blocks.back()), 0.42 * 255, 20); // the footer
}

// A device that takes nothing.
class RefusingDevice final : public QIODevice {
protected:
    // Both overrides return -1, so any read or write on the device fails.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

TEST_F(TimesheetPdfTest, FailureToWriteIsAnErrorWithASentenceNeverAnEmptyFile) {
    // An empty document is enough: only the error path matters here.
    const TimesheetLayout laidOut =
        layout(docs.document({}, TimesheetDocuments::allFields()), TimesheetPaper::a4);
    const QString expected = QStringLiteral("The timesheet PDF could not be created.");

    // The parent folder does not exist, so the file cannot be opened for writing.
    QFile missingFolder(directory.filePath(QStringLiteral("missing/timesheet.pdf")));
    try {
        writeTimesheetPDF(laidOut, missingFolder);
        FAIL() << "a file in a missing folder was written";
    } catch (const TimesheetPdfError& error) {
        EXPECT_EQ(error.message(), expected);
        EXPECT_STREQ(error.what(), expected.toUtf8().constData());
    }

    RefusingDevice refusing;
    ASSERT_TRUE(refusing.open(QIODevice::WriteOnly));
    EXPECT_THROW(writeTimesheetPDF(laidOut, refusing), TimesheetPdfError);

    // The file exists and is opened read-only, so writing to it fails.
    QFile readOnly(save("x", QStringLiteral("read-only.pdf")));
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_THROW(writeTimesheetPDF(laidOut, readOnly), TimesheetPdfError);

    QFile written(directory.filePath(QStringLiteral("timesheet.pdf")));
    writeTimesheetPDF(laidOut, written);
    written.close();
    // A successful write gives a file of real size, more than 1000 bytes.
    EXPECT_GT(written.size(), 1000);
    EXPECT_FALSE(renderTimesheetPDF(laidOut).isEmpty());
}

} // namespace
} // namespace marrowby
