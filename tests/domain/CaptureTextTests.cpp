/*
 * Checks the cleaning applied to captured text. normalizedContextText handles context texts,
 * removingControlCharacters strips control characters, applicationIdentity builds an application's
 * identifier and shown name, documentTitle handles titles that may be file or web addresses, and
 * appDisplayName picks the shown application name. Most cases are tables of name, input and
 * expected output, with the name streamed into each failure so a broken row can be found. The
 * grapheme counter confirms that the length cap counts user-perceived characters, not UTF-16
 * units.
 */
#include "domain/CaptureText.h"
#include "domain/Graphemes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

struct TextCase {
    const char* name;
    std::optional<QString> input;
    std::optional<QString> expected;
};

QString repeated(const QString& piece, int count) {
    return piece.repeated(count);
}

} // namespace

TEST(NormalizedContextText, CleansTextsFromOutside) {
    const QString bell = QString(QChar(0x07));
    // Runs of white space, including line and paragraph separators and no-break spaces, collapse
    // to one space. Control, format and non-character code points and unpaired surrogates are
    // dropped, while private-use characters stay. Text left empty by this gives no value.
    const TextCase cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"empty", QString(), std::nullopt},
        {"only white space", QStringLiteral(" \t\r\n\u2028\u00A0 "), std::nullopt},
        {"only control characters", QStringLiteral("\u0007\u200B\u0000\uFEFF"), std::nullopt},
        {"white space run", QStringLiteral("Quarterly  \t\nreport"),
         QStringLiteral("Quarterly report")},
        {"ends trimmed", QStringLiteral("\n  Inbox \u3000"), QStringLiteral("Inbox")},
        {"unicode separators", QStringLiteral("a\u0085b\u2029c\u00A0d"), QStringLiteral("a b c d")},
        {"bell inside a word", QStringLiteral("re") + bell + QStringLiteral("port"),
         QStringLiteral("report")},
        {"bell between spaces", QStringLiteral("a ") + bell + QStringLiteral(" b"),
         QStringLiteral("a  b")},
        {"format characters", QStringLiteral("soft\u00ADhyphen\u200E\u200D"),
         QStringLiteral("softhyphen")},
        {"non-character and unpaired surrogate",
         QStringLiteral("x\uFFFFy") + QChar(0xD800) + QStringLiteral("z"), QStringLiteral("xyz")},
        {"control character left at an end", QStringLiteral("title ") + bell,
         QStringLiteral("title")},
        {"private use kept", QStringLiteral("\uE000 icon"), QStringLiteral("\uE000 icon")},
    };
    // The bell between spaces leaves two spaces, so the runs on either side are not merged again
    // once it is gone. A bell after the last word still leaves no trailing space.
    for (const auto& c : cases)
        EXPECT_EQ(normalizedContextText(c.input), c.expected) << c.name;
}

TEST(NormalizedContextText, CutsToFirst512UserPerceivedCharacters) {
    const QString accented = QStringLiteral("e\u0301");            // base letter and combining mark
    const QString family = QStringLiteral("\U0001F469\U0001F3FD"); // emoji with skin tone
    // Each combining pair and each emoji with its modifier counts as one character. So 600
    // accented letters are cut to 512 pairs, which is 1024 UTF-16 units, and 513 emoji to 512,
    // which is 2048 units.
    const struct {
        const char* name;
        QString input;
        QString expected;
    } cases[] = {
        {"plain letters", repeated(QStringLiteral("a"), 600), repeated(QStringLiteral("a"), 512)},
        {"exactly at the limit", repeated(QStringLiteral("b"), 512),
         repeated(QStringLiteral("b"), 512)},
        {"combining marks", repeated(accented, 600), repeated(accented, 512)},
        {"emoji", repeated(family, 513), repeated(family, 512)},
        // The cut is not trimmed again, so a space at the cut stays.
        {"space at the cut", repeated(QStringLiteral("c"), 511) + QStringLiteral(" tail"),
         repeated(QStringLiteral("c"), 511) + QStringLiteral(" ")},
    };
    for (const auto& c : cases) {
        const auto result = normalizedContextText(c.input);
        // ASSERT ends the test at the first empty result, before that result would be
        // dereferenced.
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
        EXPECT_LE(graphemeCount(*result), 512) << c.name;
    }
}

TEST(RemovingControlCharacters, KeepsEverythingElseInOrder) {
    // Unlike the normalizer, this drops tabs, newlines and direction marks but leaves runs of
    // spaces and the ends alone, and keeps an emoji outside the basic plane.
    EXPECT_EQ(removingControlCharacters(QString()), QString());
    EXPECT_EQ(removingControlCharacters(QStringLiteral("\tA\nB\u200FC\U0001F600")),
              QStringLiteral("ABC\U0001F600"));
    EXPECT_EQ(removingControlCharacters(QStringLiteral("  two  spaces ")),
              QStringLiteral("  two  spaces "));
}

TEST(ApplicationIdentity, TrimsAndBoundsTheIdentifier) {
    // The identifier is trimmed and capped at 255 characters but otherwise kept as given. The
    // display name is cleaned like context text, so its double space becomes one.
    const auto padded = applicationIdentity(QStringLiteral("  org.gnome.TextEditor\n"),
                                            QStringLiteral("Text  Editor"));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->bundleIdentifier, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(padded->displayName, QStringLiteral("Text Editor"));

    const auto longOne = applicationIdentity(QString(300, QLatin1Char('x')), QStringLiteral("X"));
    ASSERT_TRUE(longOne);
    EXPECT_EQ(longOne->bundleIdentifier, QString(255, QLatin1Char('x')));

    // Inner white space and control characters of the identifier are kept: it is a key.
    const auto inner = applicationIdentity(QStringLiteral("a  b\u0007"), std::nullopt);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->bundleIdentifier, QStringLiteral("a  b\u0007"));
}

TEST(ApplicationIdentity, NeedsAnIdentifierAndFallsBackToItForTheName) {
    // Without an identifier, or with one made only of white space, there is no identity, whatever
    // the name.
    EXPECT_FALSE(applicationIdentity(std::nullopt, QStringLiteral("Editor")));
    EXPECT_FALSE(applicationIdentity(QStringLiteral(" \t\n"), QStringLiteral("Editor")));
    EXPECT_FALSE(applicationIdentity(QString(), std::nullopt));

    // Each of these names is blank once cleaned, so the display name falls back to the trimmed
    // identifier.
    const std::optional<QString> blankNames[] = {std::nullopt, QString(), QStringLiteral("  \n"),
                                                 QStringLiteral("\u0007\u200B")};
    for (const auto& name : blankNames) {
        const auto identity = applicationIdentity(QStringLiteral(" firefox "), name);
        ASSERT_TRUE(identity);
        EXPECT_EQ(identity->displayName, QStringLiteral("firefox"));
    }
}

TEST(DocumentTitle, KeepsOnlyTheFileNameOfDocuments) {
    // A file address, with any host and any case of scheme, yields its last path segment
    // percent-decoded. An escaped slash therefore ends up inside the name, and a trailing slash
    // yields the folder's name. The decoded name is then cleaned, turning two tabs into one space
    // and dropping the bell. Other text is cleaned as a plain title, and a colon alone does not
    // make it an address.
    const TextCase cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"file URL in a folder",
         QStringLiteral("file:///home/me/Reports/Q3%20Plan%E2%80%94draft.odt"),
         QStringLiteral("Q3 Plan\u2014draft.odt")},
        {"file URL with a host", QStringLiteral("FILE://localhost/srv/notes.txt"),
         QStringLiteral("notes.txt")},
        {"escaped slash stays in the name", QStringLiteral("file:///tmp/a%2Fb.txt"),
         QStringLiteral("a/b.txt")},
        {"folder", QStringLiteral("file:///home/me/Projects/"), QStringLiteral("Projects")},
        {"escaped control characters cleaned", QStringLiteral("file:///tmp/x%09%09y%07.txt"),
         QStringLiteral("x y.txt")},
        {"file URL with a literal space", QStringLiteral("file:///home/me/My Notes.txt"),
         QStringLiteral("My Notes.txt")},
        {"plain title", QStringLiteral("  Budget\t2026 "), QStringLiteral("Budget 2026")},
        {"title with a colon", QStringLiteral("Re: weekly sync"),
         QStringLiteral("Re: weekly sync")},
        {"empty", QString(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(documentTitle(c.input), c.expected) << c.name;
}

TEST(DocumentTitle, NeverKeepsAWebAddress) {
    // Web, mail and ftp addresses give no title at all, so an address carrying a query never
    // becomes a title.
    const char* addresses[] = {
        "https://example.com/account/settings?token=abc",
        "http://intranet.local/wiki/Page",
        "HTTPS://Example.com/with a space",
        "mailto:someone@example.com",
        "ftp://files.example.com/pub/archive.zip",
    };
    for (const char* address : addresses)
        EXPECT_EQ(documentTitle(QString::fromUtf8(address)), std::nullopt) << address;
}

TEST(AppDisplayName, UsesTheDeclaredTextElseTheProductName) {
    // Only a string variant is used, even an empty one. A missing, numeric or byte-array variant
    // falls back to the product name.
    EXPECT_EQ(appDisplayName(QVariant()), QStringLiteral("Marrowby"));
    EXPECT_EQ(appDisplayName(QVariant(42)), QStringLiteral("Marrowby"));
    EXPECT_EQ(appDisplayName(QVariant(QByteArray("Bytes"))), QStringLiteral("Marrowby"));
    EXPECT_EQ(appDisplayName(QVariant(QStringLiteral("Other"))), QStringLiteral("Other"));
    EXPECT_EQ(appDisplayName(QVariant(QString())), QString());
}

TEST(AppDisplayName, ReadsTheNameTheApplicationDeclared) {
    // The application name is process-wide, so the test restores it at the end for later tests.
    const QString original = QCoreApplication::applicationName();
    // The test executable declares no name, so Qt reports its file name.
    EXPECT_EQ(appDisplayName(), QStringLiteral("Marrowby"));
    QCoreApplication::setApplicationName(QStringLiteral("Marrowby Preview"));
    EXPECT_EQ(appDisplayName(), QStringLiteral("Marrowby Preview"));
    QCoreApplication::setApplicationName(original);
}
