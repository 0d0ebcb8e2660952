#pragma once

#include "billing/ExportFormat.h"
#include "domain/DayRevision.h"
#include "domain/Decimal.h"
#include "domain/LocalDay.h"
#include "review/engine/ReviewedWorkTotals.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace marrowby {

// Where a listed day stands between review and export.
enum class RecordsDayState { needsReview, readyToBill, exported, changedSinceExport };

QString recordsDayStateLabel(RecordsDayState state);
// Sorting by status puts a stale export before an unchanged one.
int recordsDayStateSortRank(RecordsDayState state);

inline size_t qHash(RecordsDayState state, size_t seed = 0) {
    return qHash(int(state), seed);
}

// The billed time (and money) of one account within a day: a client and project as named by
// reviewed work, or all of the day's unreviewed work.
struct RecordsAccountTotal {
    struct Account {
        bool isReviewed = true; // false: the day's unreviewed work
        std::optional<QString> clientName;
        std::optional<QString> projectName;

        static Account reviewed(std::optional<QString> client, std::optional<QString> project) {
            return {true, std::move(client), std::move(project)};
        }
        static Account notReviewed() { return {false, std::nullopt, std::nullopt}; }

        // "Not reviewed"; else the trimmed, non-empty names joined with " / ", or "Unassigned".
        QString label() const;
        bool operator==(const Account&) const = default;
    };

    Account account;
    Decimal billedSeconds;
    std::optional<Decimal> amount; // absent when not fully known

    bool operator==(const RecordsAccountTotal&) const = default;
};

size_t qHash(const RecordsAccountTotal& total, size_t seed = 0);

// One export in a day's history.
struct RecordsExportEntry {
    QUuid snapshotID;
    Instant exportedAt;
    ExportFormat format = ExportFormat::detailedCSV;

    bool operator==(const RecordsExportEntry&) const = default;
};

inline size_t qHash(const RecordsExportEntry& entry, size_t seed = 0) {
    return qHashMulti(seed, entry.snapshotID, entry.exportedAt, entry.format);
}

// One day of the records list, built from the day's reading under the current filters.
struct RecordsDay {
    LocalDay day;
    RecordsDayState state = RecordsDayState::needsReview;
    ReviewedWorkTotals totals; // of the lines that pass the client and project filter
    std::optional<QString> currencyCode;
    bool isReady = false;
    ReviewedDayRevision revision;
    std::optional<Instant> lastExportedAt;
    QStringList clientNames;
    QList<RecordsAccountTotal> accountTotals;
    QList<RecordsExportEntry> exportHistory; // newest first

    // The day key text; the list's selection holds it.
    QString id() const { return day.id(); }
    QString clientList() const { return clientNames.join(QStringLiteral(", ")); }
    const Decimal& billedSeconds() const { return totals.billedSeconds; }
    Decimal amountSortValue() const { return totals.amount.value_or(Decimal()); }
    Instant lastExportSortDate() const { return lastExportedAt.value_or(Instant::distantPast()); }
    // "—" when never exported, else the day and short month of the last export ("3 Feb"), in
    // the system's time zone.
    QString lastExportText() const;
    // The full date, the state's label and the client names, lower-cased: what search matches.
    QString searchText() const;

    bool operator==(const RecordsDay&) const = default;
};

size_t qHash(const RecordsDay& day, size_t seed = 0);

} // namespace marrowby
