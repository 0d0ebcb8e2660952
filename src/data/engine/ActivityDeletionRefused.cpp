/*
 * Builds the refusal sentence from the count of unsaved intervals, cached as UTF-8 for what().
 */
#include "data/engine/ActivityDeletionRefused.h"

namespace marrowby {

ActivityDeletionRefused::ActivityDeletionRefused(long unsavedSegmentCount)
    : m_count(unsavedSegmentCount), m_utf8(message().toUtf8()) {}

QString ActivityDeletionRefused::message() const {
    // Any count but 1 takes the plural, e.g. 3 gives "3 recently recorded intervals".
    return QStringLiteral("The local store would not accept %1 recently recorded interval%2, so "
                          "nothing was deleted. Try again once the store is answering.")
        .arg(m_count)
        .arg(m_count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace marrowby
