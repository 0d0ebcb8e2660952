/*
 * Counts and cuts text at grapheme-cluster boundaries found by QTextBoundaryFinder, so a character
 * made of several code units is never split.
 */
#include "domain/Graphemes.h"

#include <QTextBoundaryFinder>

namespace marrowby {

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftGraphemes(const QString& text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // With fewer clusters than `count` the whole text comes back; a count of zero or less
        // skips the loop and gives an empty string.
        if (next == -1)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

} // namespace marrowby
