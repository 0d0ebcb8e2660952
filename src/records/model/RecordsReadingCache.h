#pragma once

#include "domain/DateInterval.h"
#include "review/engine/MultiDayReadings.h"
#include "review/engine/ReviewedDayReading.h"
#include "store/StoreWriteCounts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace marrowby {

// A loaded day as the screen keeps it for its filters: the reading without its items and
// lines, and its lines merged (a year holds thousands of them).
struct RecordsReading {
    ReviewedDayReading reading;
    QList<MergedDayLine> lines;
};

// The day readings earlier loads of the records screen worked out, so that a load reads and
// works out again only the days that may have changed since: a year of busy days costs
// seconds of work, and the screen is made anew and loads whenever it is shown. One cache serves
// the process's records screens one after the other (a model keeps one of its own otherwise).
//
// What a day reads as depends on the segments overlapping it, the reviewed work of the day and
// of the time its segments cover, the reviews of its segments, its approval, and on the rules,
// clients, projects, billing and calendar. So a kept day is forgotten when
// - the stores read are other ones, or the calendar is in another zone;
// - any write counted since may have changed what every day reads (StoreWriteCounts::anyDay:
//   rules, clients, projects, billing, deleted history, a review of a segment not stored);
// - a write of segments or of some days' reviewed layer counted since reported a span that
//   reaches the day or the time its segments cover (spannedWritesSince).
// Export records never change a reading; the screen reads them afresh at every load.
class RecordsReadingCache {
public:
    struct Day {
        // The day's start and end and the time its segments cover: what a write must reach to
        // change the reading.
        DateInterval reach;
        // None when the day has neither recorded activity nor reviewed work.
        std::optional<RecordsReading> reading;
    };

    // Forgets what the writes counted up to `now` may have changed since the last update and
    // returns the counts a load starting now keeps its days under. `stores` are the store objects
    // the load reads (compared by identity: the very objects, alive); `zoneID` is its calendar's
    // zone.
    StoreWriteCounts update(const std::vector<std::shared_ptr<const void>>& stores,
                            const QString& zoneID, StoreWriteCounts now);
    // A kept day, by its key text; nothing when it is not kept.
    const Day* find(const QString& dayKey) const;
    // Keeps the days a load read after noting `readAfter` (the counts update returned to it); a
    // load that another update has since overtaken keeps nothing. Beyond `kKeptDays` days, only
    // `period`'s are kept.
    void keep(QHash<QString, Day> days, const StoreWriteCounts& readAfter,
              const QList<QString>& period);
    void clear();

    qsizetype size() const { return m_days.size(); }

    // A year's days and more: a year and the months around it stay kept.
    static constexpr qsizetype kKeptDays = 800;

private:
    // Weak, so a store that is gone is never taken for another one made in its place.
    std::vector<std::weak_ptr<const void>> m_stores;
    QString m_zoneID;
    std::optional<StoreWriteCounts> m_through;
    QHash<QString, Day> m_days;
};

} // namespace marrowby
