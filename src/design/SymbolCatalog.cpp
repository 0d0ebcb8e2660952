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

const SymbolEntry* findEntry(const QString& symbol) {
    for (const SymbolEntry& entry : kSymbols) {
        if (symbol == QLatin1StringView(entry.symbol))
            return &entry;
    }
    return nullptr;
}

// The desktop's icon theme may not be set at all (a bare X session); Adwaita then fills in.
void ensureFallbackTheme() {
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

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TintedSymbolEngine(m_source, m_color); }
    QString key() const override { return QStringLiteral("marrowby-symbol"); }
    bool isNull() override { return m_source.isNull(); }

private:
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

    QPixmap render(const QSize& size, qreal ratio, QIcon::Mode mode, QIcon::State state) const {
        const QSize device = size * ratio;
        QPixmap base = m_source.pixmap(device, QIcon::Normal, state);
        if (base.size() != device)
            base = base.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap result(device);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        const QPoint offset((device.width() - base.width()) / 2,
                            (device.height() - base.height()) / 2);
        painter.drawPixmap(offset, base);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), colorFor(mode));
        painter.end();
        result.setDevicePixelRatio(ratio);
        return result;
    }

    QIcon m_source;
    std::optional<DynamicColor> m_color;
};

} // namespace

QStringList SymbolCatalog::symbolNames() {
    QStringList names;
    for (const SymbolEntry& entry : kSymbols)
        names.append(QString::fromLatin1(entry.symbol));
    return names;
}

QString SymbolCatalog::themeName(const QString& symbol) {
    const SymbolEntry* entry = findEntry(symbol);
    return entry ? QString::fromLatin1(entry->themeName) : QString();
}

QString SymbolCatalog::fallbackPath(const QString& symbol) {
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
    const QString name = QString::fromLatin1(entry->themeName);
    QIcon source = !name.isEmpty() && QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name)
                                                                : QIcon(fallbackPath(symbol));
    return QIcon(new TintedSymbolEngine(std::move(source), color));
}

QString SymbolCatalog::appIconPath() {
    return QStringLiteral(":/marrowby/icons/dev.tamberwick.marrowby.svg");
}

QIcon SymbolCatalog::appIcon() {
    ensureFallbackTheme();
    return QIcon::fromTheme(QStringLiteral("dev.tamberwick.marrowby"), QIcon(appIconPath()));
}

} // namespace marrowby
