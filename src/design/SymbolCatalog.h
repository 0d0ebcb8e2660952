#pragma once

#include "design/DynamicColor.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <optional>

namespace marrowby {

// The symbols the screens name ("pause.circle", "person.2", ...) as icons. Each symbol maps to
// a freedesktop icon name, taken from the user's icon theme or else from Adwaita (set as the
// fallback theme), and to a bundled SVG of our own when neither has it. Symbols are one-colour
// drawings, so they are recoloured when painted: by default in the palette's text colour for
// the icon's mode (normal, disabled, selected), which keeps them readable in dark palettes.
class SymbolCatalog {
public:
    // Every symbol name the catalogue knows.
    static QStringList symbolNames();
    // The freedesktop icon name for a symbol; empty when the desktop has no fitting icon.
    static QString themeName(const QString& symbol);
    // The bundled drawing of a symbol (a Qt resource path); empty for an unknown symbol.
    static QString fallbackPath(const QString& symbol);

    // The symbol as an icon in the palette's text colour; a null icon for an unknown symbol.
    static QIcon icon(const QString& symbol);
    // The symbol always drawn in one dynamic colour (e.g. the warning orange).
    static QIcon icon(const QString& symbol, DynamicColor color);

    // The application's own icon.
    static QIcon appIcon();
    static QString appIconPath();

private:
    static QIcon tinted(const QString& symbol, std::optional<DynamicColor> color);
};

} // namespace marrowby
