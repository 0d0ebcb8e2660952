/*
 * Checks the design system's building blocks: light and dark colours and their contrast,
 * appearance detection, tinting, text styles, the symbol catalogue and its recoloured icons, and
 * the shared widgets. It also compares the shaped-text cache with plain drawText and the
 * application's proxy style with the desktop style. DarkAppearance swaps the application palette
 * for one scope and restores it, which lets tests see widgets and icons follow the appearance. The
 * helpers opaqueColors and inkOf compare drawings by their set of opaque colours or by their ink
 * rectangle, where exact pixels would differ at blended edges.
 */
#include "design/DynamicColor.h"
#include "design/ElidedText.h"
#include "design/EmptyState.h"
#include "design/FocusRingStyle.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/ProblemLine.h"
#include "design/RefusalNotice.h"
#include "design/Row.h"
#include "design/RowLabel.h"
#include "design/SettingsRow.h"
#include "design/ShapedTextCache.h"
#include "design/SymbolCatalog.h"
#include "design/TextStyle.h"
#include "design/Tint.h"
#include "design/ToolbarButton.h"
#include "design/WorkspaceHeading.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// The window is darker than the text, which is what isDarkAppearance treats as dark.
QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1C, 0x1E, 0x21));
    palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF2, 0xF5));
    palette.setColor(QPalette::Base, QColor(0x28, 0x2B, 0x30));
    palette.setColor(QPalette::Text, QColor(0xF0, 0xF2, 0xF5));
    return palette;
}

// Switches the application to a dark palette for one test.
struct DarkAppearance {
    // The current palette is saved in the initialiser before the switch. The destructor restores
    // it when the scope ends, even after a failed assertion returns early.
    DarkAppearance() : saved(QApplication::palette()) { QApplication::setPalette(darkPalette()); }
    ~DarkAppearance() { QApplication::setPalette(saved); }
    QPalette saved;
};

} // namespace

TEST(DynamicColorTests, PacksLightLowAndDarkHighAndResolvesToOpaqueSrgb) {
    constexpr DynamicColor color(0x505862, 0xACB4BF);
    // The light value sits in the low 32 bits and the dark value in the high 32.
    EXPECT_EQ(color.packed(), 0x00ACB4BF00505862ull);
    // The light value resolves as sRGB with an alpha of exactly 1.
    EXPECT_EQ(color.resolved(false), QColor::fromRgbF(0x50 / 255.0, 0x58 / 255.0, 0x62 / 255.0, 1));
    EXPECT_EQ(color.resolved(false).alphaF(), 1.0);
    EXPECT_EQ(color.resolved(true), QColor(0xAC, 0xB4, 0xBF));
    EXPECT_EQ(Palette::secondaryText, color);
}

TEST(DynamicColorTests, EveryTextReadsOnEveryBackgroundInBothAppearancesAndWhenSelected) {
    // Reference points: black on white gives 21:1, and #777777 on white gives 4.48:1, just under
    // the 4.5:1 threshold the loops below require.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    const struct {
        const char* name;
        DynamicColor color;
    } texts[] = {{"primary", Palette::primaryText},
                 {"secondary", Palette::secondaryText},
                 {"tertiary", Palette::tertiaryText},
                 {"accent", Palette::accent},
                 {"danger", Palette::danger}},
      backgrounds[] = {{"surface", Palette::surface},
                       {"window", Palette::windowBackground},
                       {"toolbar", Palette::toolbarBackground},
                       {"selection fill", Palette::selectionFill},
                       {"notice", Palette::noticeBackground}};
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    light.setColor(QPalette::Text, Qt::black);
    // Each of 5 text colours on each of 5 backgrounds, in both appearances: 50 pairs held to
    // 4.5:1.
    for (const bool dark : {false, true}) {
        const char* appearance = dark ? "dark" : "light";
        for (const auto& text : texts) {
            for (const auto& background : backgrounds)
                EXPECT_GE(contrastRatio(text.color.resolved(dark), background.color.resolved(dark)),
                          4.5)
                    << appearance << " " << text.name << " on " << background.name;
            // Selected rows: the selection's own text on the selection, whatever the role.
            const QPalette selection = withSelectionColors(dark ? darkPalette() : light);
            EXPECT_GE(contrastRatio(rowTextColor(text.color, selection, true),
                                    selection.color(QPalette::Highlight)),
                      4.5)
                << appearance << " selected " << text.name;
            // Unselected rows use the text's own colour for the appearance.
            EXPECT_EQ(rowTextColor(text.color, selection, false), text.color.resolved(dark));
        }
        // onAccent text must read at 4.5:1 on both filled button colours.
        for (const DynamicColor fill : {Palette::accent, Palette::danger})
            EXPECT_GE(contrastRatio(Palette::onAccent.resolved(dark), fill.resolved(dark)), 4.5)
                << appearance << " text on a filled button";
        // The warning symbol is not text: 3:1.
        for (const auto& background : backgrounds)
            EXPECT_GE(
                contrastRatio(Palette::warning.resolved(dark), background.color.resolved(dark)),
                3.0)
                << appearance << " warning on " << background.name;
    }
}

TEST(DynamicColorTests, AppearanceIsDarkOnlyWhenTheWindowIsDarkerThanTheText) {
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    EXPECT_FALSE(isDarkAppearance(light));
    EXPECT_TRUE(isDarkAppearance(darkPalette()));
    // High contrast dark: still dark.
    QPalette contrast;
    contrast.setColor(QPalette::Window, Qt::black);
    // A black window with white text counts as dark, even with high contrast.
    contrast.setColor(QPalette::Text, Qt::white);
    EXPECT_TRUE(isDarkAppearance(contrast));
    // Neither: an equal window and text colour counts as light.
    QPalette flat;
    flat.setColor(QPalette::Window, Qt::gray);
    flat.setColor(QPalette::Text, Qt::gray);
    EXPECT_FALSE(isDarkAppearance(flat));
    // Resolving against a palette takes the dark value when that palette is dark.
    EXPECT_EQ(Palette::primaryText.resolved(contrast), QColor(0xF0, 0xF2, 0xF5));
}

TEST(DynamicColorTests, TintedWidgetsFollowTheAppearanceWithoutRebuilding) {
    QLabel label;
    tint(&label, QPalette::WindowText, Palette::primaryText);
    // 0x20252C is primaryText's light value.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x20, 0x25, 0x2C));
    {
        DarkAppearance dark;
        // The application palette change alone makes the label show the dark value; tint is not
        // called again. Leaving the scope brings the light value back.
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xF0, 0xF2, 0xF5));
    }
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x20, 0x25, 0x2C));
}

TEST(DynamicColorTests, StyledLabelsKeepTheirColourInsideButtons) {
    QPushButton button;
    QLabel* label =
        styledLabel(QStringLiteral("Retry"), TextStyle::caption, Palette::secondaryText, &button);
    // 0x505862 is secondaryText's light value, kept by the label instead of the button's text
    // colour.
    EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(0x50, 0x58, 0x62));
}

TEST(TextStyleTests, SixStylesWithTheirSizesWeightsAndPadding) {
    struct Case {
        TextStyle style;
        qreal size;
        QFont::Weight weight;
        qreal padding;
    };
    const Case cases[] = {
        {TextStyle::title, 22, QFont::DemiBold, 1}, {TextStyle::section, 15, QFont::DemiBold, 0.5},
        {TextStyle::body, 13, QFont::Normal, 1},    {TextStyle::control, 13, QFont::Medium, 1},
        {TextStyle::caption, 11, QFont::Normal, 1}, {TextStyle::micro, 10, QFont::Medium, 0.5},
    };
    for (const Case& c : cases) {
        const QFont font = textStyleFont(c.style);
        // Sizes are given in pixels and the font holds three quarters of that in points; for
        // example, title 22 becomes 16.5.
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.size * 0.75);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_DOUBLE_EQ(textStyleMetrics(c.style).verticalPadding(), c.padding);
    }
}

TEST(SymbolCatalogTests, EverySymbolHasADrawingOfOurOwnAndDrawsInTheTextColour) {
    const QStringList names = SymbolCatalog::symbolNames();
    // Each of these symbols must be in the catalogue.
    for (const char* name :
         {"list.bullet.rectangle", "archivebox", "person.2", "arrow.triangle.branch",
          "pause.circle", "record.circle", "circle.lefthalf.filled", "stop.circle",
          "exclamationmark.triangle", "calendar.day.timeline.left", "checkmark.circle.fill"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    // Each symbol has a bundled file that loads as a non-null 16×16 pixmap.
    for (const QString& name : names) {
        EXPECT_TRUE(QFile::exists(SymbolCatalog::fallbackPath(name))) << name.toStdString();
        const QIcon bundled(SymbolCatalog::fallbackPath(name));
        EXPECT_FALSE(bundled.pixmap(16, 16).isNull()) << name.toStdString();
        EXPECT_FALSE(SymbolCatalog::icon(name).isNull()) << name.toStdString();
    }
    // An unknown name gives a null icon; a name climbing out of the folder gives an empty path.
    EXPECT_TRUE(SymbolCatalog::icon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(SymbolCatalog::fallbackPath(QStringLiteral("../../etc/passwd")).isEmpty());
    EXPECT_TRUE(QFile::exists(SymbolCatalog::appIconPath()));

    // Every drawn pixel takes the requested colour, whatever colour the source was drawn in.
    const QImage image = SymbolCatalog::icon(QStringLiteral("record.circle"), Palette::accent)
                             .pixmap(32, 32)
                             .toImage();
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                ++opaque;
                // 0x0067D5 is the accent's light value; every fully opaque pixel must have exactly
                // that colour.
                EXPECT_EQ(pixel.rgb(), QColor(0x00, 0x67, 0xD5).rgb());
            }
        }
    // More than 20 opaque pixels are required, so the colour check cannot pass on an almost empty
    // image.
    EXPECT_GT(opaque, 20);
}

namespace {

// The colours of a symbol's drawn pixels (fully opaque ones only: the edges are blended).
QSet<QRgb> opaqueColors(const QImage& image) {
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255)
                colors.insert(pixel.rgb());
        }
    return colors;
}

} // namespace

TEST(SymbolCatalogTests, KeptDrawingsFollowTheColourTheSizeAndTheAppearance) {
    const QString symbol = QStringLiteral("dollarsign.circle");
    // One icon per symbol and colour, shared by every caller.
    EXPECT_EQ(SymbolCatalog::icon(symbol, Palette::accent).cacheKey(),
              SymbolCatalog::icon(symbol, Palette::accent).cacheKey());
    EXPECT_NE(SymbolCatalog::icon(symbol, Palette::accent).cacheKey(),
              SymbolCatalog::icon(symbol, Palette::warning).cacheKey());
    EXPECT_NE(SymbolCatalog::icon(symbol).cacheKey(),
              SymbolCatalog::icon(symbol, Palette::accent).cacheKey());

    // Asked in turn and again, each drawing keeps its own colour and size; a dark appearance
    // draws the dark colours (and the text colour of the dark palette) from then on.
    struct Case {
        const char* name;
        std::optional<DynamicColor> color;
        int size;
        qreal ratio;
        bool dark;
        QColor expected;
    };
    const Case cases[] = {
        {"accent", Palette::accent, 16, 1.0, false, QColor(0x0067D5)},
        {"warning", Palette::warning, 16, 1.0, false, QColor(0xC46A00)},
        {"accent, larger", Palette::accent, 32, 1.0, false, QColor(0x0067D5)},
        {"accent, twice the pixels", Palette::accent, 16, 2.0, false, QColor(0x0067D5)},
        {"text colour", std::nullopt, 16, 1.0, false,
         QApplication::palette().color(QPalette::Active, QPalette::WindowText)},
        {"accent, dark", Palette::accent, 16, 1.0, true, QColor(0x65ACFF)},
        {"warning, dark", Palette::warning, 16, 1.0, true, QColor(0xFFA94D)},
        {"text colour, dark", std::nullopt, 16, 1.0, true, QColor(0xF0, 0xF2, 0xF5)},
    };
    // The second round gets icons kept from the first, after the appearance has switched back and
    // forth. A kept drawing must not carry a stale colour or size into it.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            std::optional<DarkAppearance> dark;
            if (c.dark)
                dark.emplace();
            const QIcon icon =
                c.color ? SymbolCatalog::icon(symbol, *c.color) : SymbolCatalog::icon(symbol);
            // As a list row paints it: into a device of the given pixel ratio.
            QImage device(QSize(c.size, c.size) * c.ratio, QImage::Format_ARGB32_Premultiplied);
            device.setDevicePixelRatio(c.ratio);
            device.fill(Qt::transparent);
            QPainter painter(&device);
            icon.paint(&painter, QRect(0, 0, c.size, c.size));
            painter.end();
            const QSet<QRgb> colors = opaqueColors(device);
            EXPECT_EQ(colors, QSet<QRgb>{c.expected.rgb()}) << c.name << ", round " << round;
            const QPixmap pixmap = icon.pixmap(QSize(c.size, c.size));
            // The pixmap keeps the requested logical size at any pixel ratio.
            EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(c.size, c.size)) << c.name;
            EXPECT_EQ(opaqueColors(pixmap.toImage()), QSet<QRgb>{c.expected.rgb()}) << c.name;
        }
    }
}

TEST(SharedViewTests, EmptyStateAndProblemLineShowTheirTexts) {
    EmptyState empty(QStringLiteral("person.2"), QStringLiteral("No Clients"),
                     QStringLiteral("Add a client to start."));
    EXPECT_EQ(empty.title(), QStringLiteral("No Clients"));
    EXPECT_EQ(empty.message(), QStringLiteral("Add a client to start."));
    // After the message is cleared, each visible label must still have text or an image.
    empty.setMessage(QString());
    empty.show();
    // No empty line is left where the explanation was.
    for (QLabel* label : empty.findChildren<QLabel*>())
        EXPECT_TRUE(!label->isVisible() || !label->text().isEmpty() || !label->pixmap().isNull());

    ProblemLine problem;
    EXPECT_TRUE(problem.isHidden());
    problem.setMessage(QStringLiteral("The day could not be loaded."));
    EXPECT_FALSE(problem.isHidden());
    EXPECT_EQ(problem.message(), QStringLiteral("The day could not be loaded."));
    const QList<QLabel*> labels = problem.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("The day could not be loaded.");
    }));
    // Outside text is never read as markup.
    problem.setMessage(QStringLiteral("<b>title</b>"));
    // After a markup string, each label is plain text or an image, so "<b>title</b>" shows as
    // written.
    EXPECT_TRUE(std::all_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->textFormat() == Qt::PlainText || !label->pixmap().isNull();
    }));
    // An empty message hides the problem line again.
    problem.setMessage(QString());
    EXPECT_TRUE(problem.isHidden());
}

TEST(SharedViewTests, RefusalNoticeShowsItsSentenceAndOkDismisses) {
    RefusalNotice notice;
    EXPECT_TRUE(notice.isHidden());
    notice.setMessage(QStringLiteral("A client with this name already exists."));
    EXPECT_FALSE(notice.isHidden());
    EXPECT_EQ(notice.accessibleName(), QStringLiteral("A client with this name already exists."));
    QSignalSpy dismissed(&notice, &RefusalNotice::dismissed);
    notice.show();
    QTest::mouseClick(notice.okButton(), Qt::LeftButton);
    // One click on OK emits dismissed exactly once.
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(notice.okButton()->text(), QStringLiteral("OK"));
}

TEST(SharedViewTests, RowsDrawTheirEmphasis) {
    // Plain emphasis fills with the notice background and has no border. Selected emphasis uses
    // the selection fill with a 1 px border, and focused emphasis the same fill with a 2 px accent
    // border.
    Row row(Palette::noticeBackground, RowEmphasis::plain, 12);
    EXPECT_EQ(row.resolvedFill(), QColor(0xFF, 0xF5, 0xDF));
    EXPECT_EQ(row.borderWidth(), 0);
    row.setEmphasis(RowEmphasis::selected);
    EXPECT_EQ(row.resolvedFill(), QColor(0xE4, 0xF0, 0xFF));
    EXPECT_EQ(row.borderWidth(), 1);
    row.setEmphasis(RowEmphasis::focused);
    EXPECT_EQ(row.resolvedFill(), QColor(0xE4, 0xF0, 0xFF));
    EXPECT_EQ(row.borderWidth(), 2);
    EXPECT_EQ(row.resolvedBorder(), QColor(0x00, 0x67, 0xD5));

    SettingsRow settings(QStringLiteral("Existing data"), std::nullopt,
                         rowTrailing(QStringLiteral("Unverified")));
    settings.show();
    // The settings row is at least 62 px tall.
    EXPECT_GE(settings.height(), 62);
    // A row built without a detail shows none, and an empty detail counts as none.
    EXPECT_FALSE(settings.label()->showsDetail());
    settings.label()->setDetail(QString());
    EXPECT_FALSE(settings.label()->showsDetail());
    settings.label()->setDetail(QStringLiteral("Affected records are currently unavailable."));
    EXPECT_TRUE(settings.label()->showsDetail());
}

TEST(SharedViewTests, LongDetailIsCutInTheMiddleOfItsLastLine) {
    // Shows at most 2 lines.
    ElidedText text(2);
    text.setFont(textStyleFont(TextStyle::caption));
    text.resize(200, 100);
    const QString start = QStringLiteral("Start");
    const QString end = QStringLiteral("Finish");
    text.setText(start + QStringLiteral(" of a very long detail").repeated(20) +
                 QStringLiteral(" ") + end);
    const QStringList lines = text.visibleLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(start));
    EXPECT_TRUE(lines.last().endsWith(end));
    // The last line holds the ellipsis yet still ends with "Finish", so the cut falls in the
    // middle of that line.
    EXPECT_TRUE(lines.last().contains(QChar(0x2026)));
    text.setText(QStringLiteral("Short"));
    EXPECT_EQ(text.visibleLines(), QStringList{QStringLiteral("Short")});

    // Given room for one line only, that line shows both ends of the text.
    text.setText(start + QStringLiteral(" of a very long detail").repeated(3) +
                 QStringLiteral(" ") + end);
    // A height of exactly one line spacing leaves room for a single line.
    text.resize(200, text.fontMetrics().lineSpacing());
    const QStringList squeezed = text.visibleLines();
    ASSERT_EQ(squeezed.size(), 1);
    EXPECT_TRUE(squeezed.first().startsWith(start));
    EXPECT_TRUE(squeezed.first().endsWith(end));
}

TEST(SharedViewTests, WorkspaceHeadingHidesAnEmptySubtitle) {
    WorkspaceHeading heading(QStringLiteral("Clients"), QString());
    EXPECT_FALSE(heading.showsSubtitle());
    heading.setSubtitle(QStringLiteral("Who you work for"));
    EXPECT_TRUE(heading.showsSubtitle());
}

TEST(SharedViewTests, ToolbarButtonSizesAndOpacity) {
    ToolbarButton shortLabel(QStringLiteral("OK"), ToolbarButton::Prominence::primary, 120);
    // The given width of 120 sets the size; without one, the button is 88×30.
    EXPECT_EQ(shortLabel.sizeHint(), QSize(120, 30));
    ToolbarButton plain(QStringLiteral("OK"));
    EXPECT_EQ(plain.sizeHint(), QSize(88, 30));
    plain.show();
    EXPECT_EQ(plain.drawnOpacity(), 1.0);
    plain.setDown(true);
    // A pressed button draws at 0.75, and a disabled one at 0.55 even while pressed.
    EXPECT_EQ(plain.drawnOpacity(), 0.75);
    plain.setDown(false);
    plain.setEnabled(false);
    QTest::mousePress(&plain, Qt::LeftButton);
    EXPECT_EQ(plain.drawnOpacity(), 0.55);
    QTest::mouseRelease(&plain, Qt::LeftButton);
    ToolbarButton wide(QStringLiteral("Export"), ToolbarButton::Prominence::danger, std::nullopt,
                       true);
    // The last constructor argument set to true makes the button expand horizontally.
    EXPECT_EQ(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

namespace {

// The smallest rectangle holding every pixel that is not the background.
QRect inkOf(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(ShapedTextCacheTests, DrawsWhatTheTextDrawingItReplacesDrawsWhereItDoes) {
    const QString longTitle =
        QStringLiteral("Quarterly report draft for the board, second revision");
    struct Case {
        const char* name;
        QString text;
        Qt::Alignment alignment;
        Qt::TextElideMode elide;
    };
    const Case cases[] = {
        {"left", QStringLiteral("Quarterly report"), Qt::AlignLeft, Qt::ElideRight},
        {"right", QStringLiteral("1h 05m"), Qt::AlignRight, Qt::ElideRight},
        {"centred, not elided", QStringLiteral("12 PM"), Qt::AlignHCenter, Qt::ElideNone},
        {"elided at the end", longTitle, Qt::AlignLeft, Qt::ElideRight},
        {"elided in the middle", longTitle, Qt::AlignRight, Qt::ElideMiddle},
        {"markup stays text", QStringLiteral("<b>Build</b> log &amp;"), Qt::AlignLeft,
         Qt::ElideRight},
    };
    // One cache for every font and size, as a view keeps one for all its rows.
    ShapedTextCache texts;
    for (const TextStyle style : {TextStyle::body, TextStyle::caption, TextStyle::micro}) {
        const QFont font = textStyleFont(style);
        // The three rectangles differ by a pixel in position, width or height, so vertical
        // centring and rounding are tested at odd and even sizes.
        for (const QRect rect :
             {QRect(10, 6, 180, 28), QRect(10, 3, 181, 37), QRect(9, 2, 180, 38)}) {
            for (const Case& c : cases) {
                const auto paint = [&](auto&& draw) {
                    QImage image(220, 46, QImage::Format_RGB32);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    painter.setFont(font);
                    painter.setPen(Qt::black);
                    draw(painter);
                    painter.end();
                    return image;
                };
                const QImage expected = paint([&](QPainter& painter) {
                    // The reference draws the text elided to the rectangle's width with
                    // QFontMetrics, unless ElideNone, and then centres it vertically with
                    // drawText.
                    const QString shown =
                        c.elide == Qt::ElideNone
                            ? c.text
                            : painter.fontMetrics().elidedText(c.text, c.elide, rect.width());
                    painter.drawText(rect, int(c.alignment | Qt::AlignVCenter), shown);
                });
                const auto draw = [&](QPainter& painter) {
                    texts.draw(painter, rect, c.text, c.alignment, c.elide);
                };
                const QImage drawn = paint(draw);
                // Guards against comparing two blank images.
                ASSERT_FALSE(inkOf(expected).isEmpty()) << c.name;
                // Only the ink rectangles are compared, so blending at glyph edges may differ but
                // placement and extent must match.
                EXPECT_EQ(inkOf(drawn), inkOf(expected))
                    << c.name << ", style " << int(style) << ", height " << rect.height();
                // Drawn again from what was kept: the same pixels.
                EXPECT_EQ(paint(draw), drawn) << c.name;
            }
        }
        // The advance equals QFontMetrics' both when measured and when read back from the cache.
        EXPECT_EQ(texts.advance(font, longTitle), QFontMetrics(font).horizontalAdvance(longTitle));
        EXPECT_EQ(texts.advance(font, longTitle), QFontMetrics(font).horizontalAdvance(longTitle))
            << "kept";
    }
}

// A tall scroll bar is drawn in bands, each filled on the painting thread: what it draws is
// what the desktop's style draws, and drawing it needs nothing from Qt's thread pool (taken
// up here by a task that holds the pool's only thread until painting is over, or until it
// gives up waiting).
TEST(ApplicationStyleTests, TallScrollBarsDrawAsTheDesktopStyleWithoutTheThreadPool) {
    // Installs the proxy application style; its base style is the desktop style used as the
    // reference.
    installFocusRingStyle();
    const auto* application = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(application, nullptr);
    QStyle* desktop = application->baseStyle();
    struct Case {
        const char* name;
        QSize size;
        int value;
    };
    const Case cases[] = {
        {"tall, at the top", QSize(14, 563), 0},
        {"tall, half way down", QSize(14, 563), 50},
        {"one band and a row", QSize(14, 96), 100},
        {"short", QSize(14, 40), 30},
    };
    for (const Case& c : cases) {
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 100);
        bar.setPageStep(25);
        bar.setValue(c.value);
        bar.resize(c.size);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.value();
        option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        option.subControls = QStyle::SC_All;
        const auto draw = [&](const QStyle& style) {
            // On an opaque background, as in a window.
            QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0xF6, 0xF5, 0xF4));
            QPainter painter(&image);
            style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
            painter.end();
            return image;
        };
        // The reference is drawn with the desktop style before the pool is restricted.
        const QImage expected = draw(*desktop);

        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // With one thread, held by the task below, any drawing that needs the pool would wait
        // until the task gives up after 10000 ms.
        pool->setMaxThreadCount(1);
        QSemaphore holding, released;
        std::atomic<bool> gaveUp = false;
        pool->start([&] {
            holding.release();
            // gaveUp is true only when the release did not come within 10 s, which means painting
            // waited that long.
            gaveUp = !released.tryAcquire(1, 10000);
        });
        // Drawing starts only once the task is holding the pool's only thread.
        holding.acquire();
        const QImage drawn = draw(*application);
        // Releases the task, waits for it to end and restores the thread count for later cases and
        // tests.
        released.release();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);

        EXPECT_FALSE(gaveUp) << c.name << ": the drawing waited for the thread pool";
        // The proxy style's drawing must match the desktop style's pixel for pixel.
        EXPECT_EQ(drawn, expected) << c.name;
    }
}
