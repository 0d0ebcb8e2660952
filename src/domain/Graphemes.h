#pragma once

#include <QString>

namespace marrowby {

// User-perceived characters (grapheme clusters) in `text`.
qsizetype graphemeCount(const QString& text);

// The first `count` user-perceived characters of `text`.
QString leftGraphemes(const QString& text, qsizetype count);

} // namespace marrowby
