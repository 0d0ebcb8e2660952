/*
 * Maps symbol names to icons through a fixed table, choosing a theme icon or a bundled SVG as the
 * source and wrapping it in an engine that recolours it at paint time. tinted is the single path
 * to an icon: it looks up the entry, makes sure a fallback theme is set, drops the process-wide
 * icon cache when either theme name has changed, and returns one shared icon per symbol and
 * colour. Each engine keeps its own small cache of finished pixmaps, keyed by size, ratio, mode,
 * state and resolved colour.
 */
#include "design/SymbolCatalog.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

namespace marrowby {

namespace {

struct SymbolEntry {
    const char* symbol;
    const char* themeName; // a "-symbolic" freedesktop name, or empty
};

// Freedesktop names as the Adwaita theme ships them; an empty name means our own drawing.
constexpr SymbolEntry kSymbols[] = {
    {"list.bullet.rectangle", "view-list-symbolic"},
    {"archivebox", "package-x-generic-symbolic"},
    {"person.2", "system-users-symbolic"},
    {"arrow.triangle.branch", ""},
    {"pause.circle", "media-playback-pause-symbolic"},
    {"record.circle", "media-record-symbolic"},
    {"stop.circle", "media-playback-stop-symbolic"},
    {"circle.lefthalf.filled", ""},
    {"calendar", "x-office-calendar-symbolic"},
    {"calendar.day.timeline.left", ""},
    {"calendar.badge.exclamationmark", "appointment-missed-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"checkmark.circle", ""},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"exclamationmark.circle", "dialog-error-symbolic"},
    {"doc.text", "text-x-generic-symbolic"},
    {"square.and.arrow.up", "send-to-symbolic"},
    {"plus", "list-add-symbolic"},
    {"plus.circle", ""},
    {"minus.circle", ""},
    {"lock.shield", "security-high-symbolic"},
    {"eye.slash", "view-conceal-symbolic"},
    {"books.vertical", "accessories-dictionary-symbolic"},
    {"arrow.triangle.2.circlepath", "view-refresh-symbolic"},
    {"app.dashed", ""},
    {"pencil", "document-edit-symbolic"},
    {"pencil.circle", ""},
    {"dot.radiowaves.left.and.right", "network-wireless-symbolic"},
    {"dollarsign.circle", ""},
    {"circle.dotted.circle", ""},
    {"circle.dashed", ""},
    {"chevron.left", "go-previous-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"arrow.down.circle", ""},
    {"sidebar.trailing", "sidebar-show-right-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"magnifyingglass", "edit-find-symbolic"},
    {"accessibility", "preferences-desktop-accessibility-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"creditcard", ""},
};

// A linear scan of the table; an unknown name gives nullptr, which each lookup by symbol turns
// into an empty result.
const SymbolEntry* findEntry(const QString& symbol) {
    for (const SymbolEntry& entry : kSymbols) {
        if (symbol == QLatin1StringView(entry.symbol))
            return &entry;
    }
    return nullptr;
}

// The desktop's icon theme may not be set at all (a bare X session); Adwaita then fills in.
void ensureFallbackTheme() {
    // The initialiser runs once per process and sets a name only when none is set, so a fallback
    // theme chosen before the first icon is kept.
    static const bool done = [] {
        if (QIcon::fallbackThemeName().isEmpty())
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

// Draws a one-colour source icon in the colour of the moment: the given dynamic colour, or
// the application palette's text colour for the icon mode.
class TintedSymbolEngine : public QIconEngine {
public:
    TintedSymbolEngine(QIcon source, std::optional<DynamicColor> color)
        : m_source(std::move(source)), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Paints at the target device's pixel ratio, or 1 without a device, so high-density
        // screens get a sharp pixmap.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = render(rect.size(), ratio, mode, state);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return render(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return render(size, scale, mode, state);
    }

    // Every requested size is reported as available, since render scales the source to any size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TintedSymbolEngine(m_source, m_color); }
    QString key() const override { return QStringLiteral("marrowby-symbol"); }
    bool isNull() override { return m_source.isNull(); }

private:
    // A fixed colour wins over the mode; only Disabled still changes it, to 45 % alpha. Without
    // one, Selected takes the highlighted-text colour and every other mode the window-text colour,
    // both from the Active group.
    QColor colorFor(QIcon::Mode mode) const {
        const QPalette palette = QGuiApplication::palette();
        QColor color;
        if (m_color)
            color = m_color->resolved(palette);
        else if (mode == QIcon::Selected)
            color = palette.color(QPalette::Active, QPalette::HighlightedText);
        else
            color = palette.color(QPalette::Active, QPalette::WindowText);
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.45);
        return color;
    }

    // A symbol is painted at a handful of sizes in a handful of colours, over and over (every
    // row of a list on every repaint): each drawing is kept, by everything it depends on.
    struct Rendering {
        QSize size;
        qreal ratio;
        QIcon::Mode mode;
        QIcon::State state;
        QRgb color;
        bool operator==(const Rendering&) const = default;
        friend size_t qHash(const Rendering& key, size_t seed = 0) {
            return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, int(key.mode),
                              int(key.state), key.color);
        }
    };

    QPixmap render(const QSize& size, qreal ratio, QIcon::Mode mode, QIcon::State state) {
        const QColor color = colorFor(mode);
        // The resolved colour is part of the key, so a palette switch renders afresh instead of
        // reusing the old tint.
        const Rendering key{size, ratio, mode, state, color.rgba()};
        if (const auto kept = m_renderings.constFind(key); kept != m_renderings.cend())
            return kept.value();
        // Works in device pixels: a 16 by 16 request at ratio 2 renders 32 by 32.
        const QSize device = size * ratio;
        // The source is fetched in Normal mode; the mode shows only through the colour chosen
        // above.
        QPixmap base = m_source.pixmap(device, QIcon::Normal, state);
        // The source may come back smaller or of another shape; it is scaled to fit without
        // distortion and centred, so a 32 by 24 drawing in 32 by 32 sits 4 pixels down.
        if (base.size() != device)
            base = base.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap result(device);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        const QPoint offset((device.width() - base.width()) / 2,
                            (device.height() - base.height()) / 2);
        painter.drawPixmap(offset, base);
        // SourceIn keeps the drawing's alpha and replaces its colours with the tint, leaving
        // transparent pixels transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
        painter.end();
        // With the ratio set, the pixmap reports the logical size that was asked for.
        result.setDevicePixelRatio(ratio);
        // Bounded however many sizes and appearances come and go.
        if (m_renderings.size() >= kMaximumRenderings)
            m_renderings.clear();
        m_renderings.insert(key, result);
        return result;
    }

    static constexpr qsizetype kMaximumRenderings = 16;
    QIcon m_source;
    std::optional<DynamicColor> m_color;
    QHash<Rendering, QPixmap> m_renderings;
};

// The tinted icons handed out so far, by symbol and colour, so that every caller of a symbol
// shares one engine and its drawings (a new icon would read its SVG file again). Forgotten when
// the icon theme changes, which may change the drawing behind a symbol; released with the
// application, like Qt's own icon cache.
struct TintedIcons {
    QString themeName;
    QString fallbackThemeName;
    QHash<QString, QIcon> icons;
};

TintedIcons& tintedIcons() {
    // Allocated once and never deleted; the post routine registered here empties the hash when the
    // core application shuts down.
    static TintedIcons* icons = [] {
        auto* created = new TintedIcons;
        qAddPostRoutine([] { tintedIcons().icons.clear(); });
        return created;
    }();
    return *icons;
}

} // namespace

QStringList SymbolCatalog::symbolNames() {
    QStringList names;
    for (const SymbolEntry& entry : kSymbols)
        names.append(QString::fromLatin1(entry.symbol));
    return names;
}

QString SymbolCatalog::themeName(const QString& symbol) {
    const SymbolEntry* entry = findEntry(symbol);
    // A known symbol with an empty table name also gives an empty string, just like an unknown
    // one.
    return entry ? QString::fromLatin1(entry->themeName) : QString();
}

QString SymbolCatalog::fallbackPath(const QString& symbol) {
    // Builds the resource path from the symbol name itself, and only for symbols in the table.
    return findEntry(symbol) ? QStringLiteral(":/marrowby/symbols/%1.svg").arg(symbol) : QString();
}

QIcon SymbolCatalog::icon(const QString& symbol) {
    return tinted(symbol, std::nullopt);
}

QIcon SymbolCatalog::icon(const QString& symbol, DynamicColor color) {
    return tinted(symbol, color);
}

QIcon SymbolCatalog::tinted(const QString& symbol, std::optional<DynamicColor> color) {
    const SymbolEntry* entry = findEntry(symbol);
    if (!entry)
        return {};
    ensureFallbackTheme();
    TintedIcons& cache = tintedIcons();
    // Either name changing can change which drawing a symbol resolves to, so the whole cache is
    // dropped and the new names recorded.
    if (cache.themeName != QIcon::themeName() ||
        cache.fallbackThemeName != QIcon::fallbackThemeName()) {
        cache.icons.clear();
        cache.themeName = QIcon::themeName();
        cache.fallbackThemeName = QIcon::fallbackThemeName();
    }
    // A coloured icon is keyed by the symbol plus the colour's packed value in hex, so the plain
    // icon and each coloured variant are cached separately.
    const QString key =
        color ? symbol + QLatin1Char('#') + QString::number(color->packed(), 16) : symbol;
    if (const auto kept = cache.icons.constFind(key); kept != cache.icons.cend())
        return kept.value();
    const QString name = QString::fromLatin1(entry->themeName);
    // The theme icon is used only when the table names one and the current or fallback theme
    // provides it; otherwise the bundled SVG is loaded.
    QIcon source = !name.isEmpty() && QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name)
                                                                : QIcon(fallbackPath(symbol));
    // QIcon takes the engine; copies of this icon share it and its rendering cache.
    QIcon icon(new TintedSymbolEngine(std::move(source), color));
    cache.icons.insert(key, icon);
    return icon;
}

QString SymbolCatalog::appIconPath() {
    return QStringLiteral(":/marrowby/icons/dev.tamberwick.marrowby.svg");
}

QIcon SymbolCatalog::appIcon() {
    ensureFallbackTheme();
    // Prefers a theme icon under the application's name, then the bundled file.
    return QIcon::fromTheme(QStringLiteral("dev.tamberwick.marrowby"), QIcon(appIconPath()));
}

} // namespace marrowby
