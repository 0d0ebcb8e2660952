#pragma once

#include "domain/ActivitySegment.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace marrowby {

// What the system keeps of text that comes from the outside world: window titles, document
// references, application names, and the names and descriptions the user types. Every function
// here is pure, never fails and may be called from any thread.

// Longest context text kept (titles, names, descriptions), in user-perceived characters.
inline constexpr qsizetype kContextTextLimit = 512;
// Longest application identifier kept, in user-perceived characters.
inline constexpr qsizetype kBundleIdentifierLimit = 255;

// The white-space-and-line-break set: the Unicode space, line and paragraph separators, the tab
// and the line breaks U+000A to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t codePoint);

// `text` without leading and trailing characters of the white-space-and-line-break set.
QString trimmedWhitespaceAndNewlines(const QString& text);

// `text` without control characters (general categories Cc and Cf: zero-width joiners, soft
// hyphens and direction marks included), unassigned code points, non-characters and unpaired
// surrogates. Nothing takes the place of a removed character.
QString removingControlCharacters(const QString& text);

// The system's general text cleaner: white-space runs become one space, control characters are
// removed, the ends are trimmed, and the result is cut to its first 512 user-perceived
// characters. Nothing when no text is given or nothing meaningful remains.
std::optional<QString> normalizedContextText(const std::optional<QString>& text);

// The identity of an application from its identifier (the desktop-file id or window class) and
// its display name. Nothing without an identifier that has something besides white space; the
// display name falls back to the identifier when it cleans to nothing.
std::optional<ApplicationIdentity>
applicationIdentity(const std::optional<QString>& bundleIdentifier,
                    const std::optional<QString>& displayName);

// The title to record for a document reference. A file URL gives its file name (percent escapes
// decoded); a URL of any other scheme gives nothing, because full web addresses are never
// recorded (the window title is recorded instead); any other text gives itself, cleaned.
std::optional<QString> documentTitle(const std::optional<QString>& document);

// The product name shown in menus, messages and suggested file names: the name the application
// declared for itself when it is text (unchanged, even when empty), else "Marrowby".
QString appDisplayName(const QVariant& declaredName);

// The product name for this process: the application name it declared with
// QCoreApplication::setApplicationName, else "Marrowby".
QString appDisplayName();

} // namespace marrowby
