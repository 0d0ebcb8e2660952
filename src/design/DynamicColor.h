#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace marrowby {

// Whether a palette is a dark appearance: its Window colour is darker than its Text colour.
// Qt has no colour-scheme hint we can rely on, so the palette itself decides.
bool isDarkAppearance(const QPalette& palette);
// The application's current appearance (QGuiApplication::palette()).
bool isDarkAppearance();

// A colour given as a light and a dark 0xRRGGBB value, resolved each time it is drawn. Held as
// one 64-bit word: the light value in the low 32 bits, the dark value in the high 32 bits.
class DynamicColor {
public:
    constexpr DynamicColor(quint32 light, quint32 dark)
        : m_packed((quint64(dark & 0xFFFFFFu) << 32) | quint64(light & 0xFFFFFFu)) {}

    constexpr quint32 light() const { return quint32(m_packed & 0xFFFFFFu); }
    constexpr quint32 dark() const { return quint32((m_packed >> 32) & 0xFFFFFFu); }
    constexpr quint64 packed() const { return m_packed; }

    QColor resolved(bool dark) const;
    QColor resolved(const QPalette& appearance) const {
        return resolved(isDarkAppearance(appearance));
    }
    // Resolved against the application's current appearance.
    QColor resolved() const { return resolved(isDarkAppearance()); }

    constexpr bool operator==(const DynamicColor&) const = default;

private:
    quint64 m_packed;
};

// How far apart two colours read, from 1 (the same) to 21 (black on white): the ratio of their
// relative luminances, each plus 0.05. Body text needs 4.5, large text and symbols 3.
double contrastRatio(const QColor& a, const QColor& b);

// The palette with the design's selection colours: the accent behind selected rows and the text
// made for it on top, in every colour group, so selected text always stays readable.
QPalette withSelectionColors(QPalette palette);

// The colour of a row's text in `role`: on a selected row every text, whatever its role, takes
// the selection's own text colour (a grey or coloured text on the selection would not read).
QColor rowTextColor(const DynamicColor& role, const QPalette& palette, bool selected);

} // namespace marrowby
