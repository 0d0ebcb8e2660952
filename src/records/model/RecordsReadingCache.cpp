#include "records/model/RecordsReadingCache.h"

#include <QSet>
#include <algorithm>

namespace marrowby {

namespace {

bool sameObjects(const std::vector<std::weak_ptr<const void>>& kept,
                 const std::vector<std::shared_ptr<const void>>& stores) {
    return kept.size() == stores.size() &&
           std::equal(kept.cbegin(), kept.cend(), stores.cbegin(),
                      [](const std::weak_ptr<const void>& a, const std::shared_ptr<const void>& b) {
                          return !a.expired() && !a.owner_before(b) && !b.owner_before(a);
                      });
}

} // namespace

StoreWriteCounts RecordsReadingCache::update(const std::vector<std::shared_ptr<const void>>& stores,
                                             const QString& zoneID, StoreWriteCounts now) {
    if (!sameObjects(m_stores, stores) || zoneID != m_zoneID || !m_through ||
        m_through->anyDay != now.anyDay) {
        m_days.clear();
    } else if (m_through->all != now.all) {
        const QList<DateInterval> spans = spannedWritesSince(m_through->all);
        // A span touching a day's reach only at its edge may still change it: a segment that
        // ends where a day begins takes part in the reviewed coverage of the next.
        m_days.removeIf([&spans](const QHash<QString, Day>::iterator& day) {
            const DateInterval& reach = day.value().reach;
            return std::any_of(spans.cbegin(), spans.cend(), [&reach](const DateInterval& span) {
                return span.start <= reach.end && span.end >= reach.start;
            });
        });
    }
    m_stores.assign(stores.cbegin(), stores.cend());
    m_zoneID = zoneID;
    m_through = now;
    return now;
}

const RecordsReadingCache::Day* RecordsReadingCache::find(const QString& dayKey) const {
    const auto found = m_days.constFind(dayKey);
    return found == m_days.cend() ? nullptr : &found.value();
}

void RecordsReadingCache::keep(QHash<QString, Day> days, const StoreWriteCounts& readAfter,
                               const QList<QString>& period) {
    // Another load has updated the cache since this one began: what this one read may be older
    // than what that update let stay.
    if (!m_through || *m_through != readAfter)
        return;
    m_days.insert(std::move(days));
    if (m_days.size() > kKeptDays) {
        const QSet<QString> kept(period.cbegin(), period.cend());
        m_days.removeIf([&kept](const QHash<QString, Day>::iterator& day) {
            return !kept.contains(day.key());
        });
    }
}

void RecordsReadingCache::clear() {
    m_days.clear();
    m_through.reset();
}

} // namespace marrowby
