#include "records/model/RecordsDay.h"

#include "records/model/RecordsColumns.h"

#include <QDateTime>

namespace marrowby {

QString recordsDayStateLabel(RecordsDayState state) {
    switch (state) {
    case RecordsDayState::needsReview:
        return QStringLiteral("Needs review");
    case RecordsDayState::readyToBill:
        return QStringLiteral("Ready to bill");
    case RecordsDayState::exported:
        return QStringLiteral("Exported");
    case RecordsDayState::changedSinceExport:
        return QStringLiteral("Changed since export");
    }
    return {};
}

int recordsDayStateSortRank(RecordsDayState state) {
    switch (state) {
    case RecordsDayState::needsReview:
        return 0;
    case RecordsDayState::readyToBill:
        return 1;
    case RecordsDayState::changedSinceExport:
        return 2;
    case RecordsDayState::exported:
        return 3;
    }
    return 0;
}

QString RecordsAccountTotal::Account::label() const {
    if (!isReviewed)
        return QStringLiteral("Not reviewed");
    QStringList names;
    for (const std::optional<QString>& name : {clientName, projectName}) {
        if (!name)
            continue;
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty())
            names.append(trimmed);
    }
    if (names.isEmpty())
        return QStringLiteral("Unassigned");
    return names.join(QStringLiteral(" / "));
}

size_t qHash(const RecordsAccountTotal& total, size_t seed) {
    seed = qHashMulti(seed, total.account.isReviewed, total.billedSeconds);
    seed = qHashOptional(total.account.clientName, seed);
    seed = qHashOptional(total.account.projectName, seed);
    return qHashOptional(total.amount, seed);
}

QString RecordsDay::lastExportText() const {
    if (!lastExportedAt)
        return QStringLiteral("—");
    const QDate date = lastExportedAt->toDateTime().toTimeZone(QTimeZone::systemTimeZone()).date();
    const int day = date.isValid() ? date.day() : 0;
    const int month = std::clamp(date.isValid() ? date.month() : 1, 1, 12);
    return QString::number(day) + QLatin1Char(' ') +
           QLocale().monthName(month, QLocale::ShortFormat);
}

QString RecordsDay::searchText() const {
    // The date as the Date column's tooltip writes it out.
    QStringList parts{recordsCompleteDateText(day), recordsDayStateLabel(state)};
    parts.append(clientNames);
    return parts.join(QLatin1Char(' ')).toLower();
}

size_t qHash(const RecordsDay& day, size_t seed) {
    seed = qHashMulti(seed, day.day, day.state, day.totals, day.isReady, day.revision.value);
    seed = qHashOptional(day.currencyCode, seed);
    seed = qHashOptional(day.lastExportedAt, seed);
    return qHashMulti(seed, day.clientNames, day.accountTotals, day.exportHistory);
}

} // namespace marrowby
