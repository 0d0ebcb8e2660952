#include "store/RepeatedTexts.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace marrowby;

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

struct Column {
    const char* name;
    QStringList texts;
    // Whether lookups still run after the last row.
    bool keepsTexts;
};

QStringList numbered(const QString& prefix, int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(prefix + QString::number(i));
    return texts;
}

// Every row reads its own text, whatever the column's repeats; a column of few values keeps
// looking them up, one of ever new values stops after its trial and still reads right, also
// when an early value comes back.
TEST(RepeatedTexts, EveryRowReadsItsOwnTextWhetherTheColumnRepeatsOrNot) {
    QStringList alternating;
    for (int i = 0; i < 300; ++i)
        alternating.append(i % 3 ? QStringLiteral("Inbox — Mail") : QStringLiteral("Ärger.txt"));
    QStringList distinctThenBack = numbered(QStringLiteral("Window title number "), 200);
    distinctThenBack << QStringLiteral("Window title number 3") << QString()
                     << QStringLiteral("Window title number 3")
                     << QStringLiteral("Window title number 199");
    // Half the rows repeat the previous one: still worth keeping.
    QStringList pairs;
    for (const auto& text : numbered(QStringLiteral("Draft "), 100))
        pairs << text << text;
    // Texts alike in length and in their first and last bytes, taking turns.
    QStringList alikeButTheMiddle;
    for (int i = 0; i < 120; ++i)
        alikeButTheMiddle.append(
            QStringLiteral("Document (%1) of the day").arg(QChar(u'a' + i % 7)));
    const Column columns[] = {
        {"alike but in the middle", alikeButTheMiddle, true},
        {"alternating", alternating, true},
        {"distinct, then an early text again", distinctThenBack, false},
        {"each text twice in a row", pairs, true},
        {"a few texts only", numbered(QStringLiteral("t"), 10), true},
    };
    for (const auto& column : columns) {
        SCOPED_TRACE(column.name);
        RepeatedTexts reader;
        for (const auto& text : column.texts) {
            const std::string bytes = utf8(text);
            EXPECT_EQ(reader.text(bytes), QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        }
        EXPECT_EQ(reader.keepsTexts(), column.keepsTexts);
    }
}

// Repeats share one decoded text, the previous row's as well as one seen rows earlier.
TEST(RepeatedTexts, RepeatsShareTheFirstDecodedText) {
    RepeatedTexts reader;
    const QString first = reader.text("Quarterly report.ods");
    const QString other = reader.text("Inbox");
    EXPECT_TRUE(reader.text("Inbox").isSharedWith(other));
    EXPECT_TRUE(reader.text("Quarterly report.ods").isSharedWith(first));
}

} // namespace

// Texts of every length up to past the word-sized comparisons, equal and differing in each
// single byte (also only in a byte that two overlapping words both cover), agree with comparing
// them as strings.
TEST(RepeatedTexts, SameBytesAgreesWithStringComparisonAtEveryLengthAndPlace) {
    const std::string source = "Europe/Berlin applicationAndWindow";
    for (std::size_t size = 0; size <= 20; ++size) {
        const std::string a = source.substr(0, size);
        EXPECT_TRUE(sameBytes(a, std::string(a))) << size;
        for (std::size_t place = 0; place < size; ++place) {
            std::string b = a;
            b[place] = char(b[place] ^ 0x01);
            EXPECT_FALSE(sameBytes(a, b)) << size << " " << place;
            b[place] = char(0x80);
            EXPECT_EQ(sameBytes(a, b), a == b) << size << " " << place;
        }
        if (size > 0) {
            EXPECT_FALSE(sameBytes(a, a.substr(0, size - 1))) << size;
        }
    }
}
