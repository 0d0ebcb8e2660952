#include "store/ExportSnapshotEntity.h"

#include "billing/RateText.h"
#include "domain/TextFormats.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"
#include "store/schema/BrevantileSchemaV9.h"

#include <algorithm>

namespace marrowby {

namespace {

// An absent filter stays absent and is not written as text.
std::optional<QString> optionalUuidText(const std::optional<QUuid>& id) {
    if (!id)
        return std::nullopt;
    return uuidText(*id);
}

// Children in position order; rows with equal positions keep their fetched order.
template <typename Row> QList<Row> inPositionOrder(QList<Row> rows) {
    // For example, rows fetched with positions 2, 0, 1 come back ordered 0, 1, 2.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.position < b.position; });
    return rows;
}

} // namespace

const EntityDescription& ExportSnapshotEntity::description() {
    static const EntityDescription& entity =
        *BrevantileSchemaV9::schema().entity(QStringLiteral("ExportSnapshotEntity"));
    return entity;
}

ExportSnapshotEntity::ExportSnapshotEntity(const ExportSnapshot& snapshot)
    : id(uuidText(snapshot.id)), createdAt(snapshot.createdAt.secondsSinceReferenceDate),
      formatRaw(rawValue(snapshot.format)), modeRaw(rawValue(snapshot.mode)),
      includesDate(snapshot.fields.includesDate), includesClient(snapshot.fields.includesClient),
      includesProject(snapshot.fields.includesProject),
      includesDuration(snapshot.fields.includesDuration),
      includesTimeOfDay(snapshot.fields.includesTimeOfDay),
      includesDescription(snapshot.fields.includesDescription),
      includesBillableState(snapshot.fields.includesBillableState),
      includesRateAndAmount(snapshot.fields.includesRateAndAmount),
      rangeStartDayID(snapshot.rangeStart.id()),
      rangeStartDate(snapshot.rangeStart.start.secondsSinceReferenceDate),
      rangeStartTimeZoneIdentifier(snapshot.rangeStart.timeZoneIdentifier),
      rangeEndDayID(snapshot.rangeEnd.id()),
      rangeEndDate(snapshot.rangeEnd.start.secondsSinceReferenceDate),
      rangeEndTimeZoneIdentifier(snapshot.rangeEnd.timeZoneIdentifier),
      clientFilterID(optionalUuidText(snapshot.clientFilterID)),
      clientFilterName(snapshot.clientFilterName),
      projectFilterID(optionalUuidText(snapshot.projectFilterID)),
      projectFilterName(snapshot.projectFilterName),
      totalsActualSeconds(snapshot.totals.actualSeconds.plainText()),
      totalsBilledSeconds(snapshot.totals.billedSeconds.plainText()),
      totalsBillableSeconds(snapshot.totals.billableBilledSeconds.plainText()),
      totalsNonBillableSeconds(snapshot.totals.nonBillableBilledSeconds.plainText()),
      totalsUnpricedLineCount(snapshot.totals.unpricedLineCount) {
    // The totals' own currency wins. Without one, the first line's currency is used, and that may
    // itself be absent. A snapshot with no totals currency and no lines gets no currency.
    if (snapshot.totals.currencyCode)
        currencyCode = snapshot.totals.currencyCode;
    else if (!snapshot.lines.isEmpty())
        currencyCode = snapshot.lines.first().currencyCode;
    // `totalsAmount` is left absent when the totals have no amount.
    if (snapshot.totals.amount)
        totalsAmount = snapshot.totals.amount->plainText();
    // Each child's position is its index, so the order of lines and days survives storage.
    lines.reserve(snapshot.lines.size());
    for (qsizetype i = 0; i < snapshot.lines.size(); ++i)
        lines.append(ExportLineEntity(snapshot.lines[i], i));
    days.reserve(snapshot.days.size());
    for (qsizetype i = 0; i < snapshot.days.size(); ++i)
        days.append(ExportDayRevisionEntity(snapshot.days[i], i));
}

ExportSnapshotEntity ExportSnapshotEntity::fromRow(const SQLite::Statement& statement,
                                                   int firstColumn) {
    int column = firstColumn;
    // The lambda captures `column` by reference, so each call reads the next column. The eight
    // calls below read the eight include flags in order.
    auto flag = [&] { return statement.getColumn(column++).getInt64() != 0; };
    ExportSnapshotEntity row;
    // Reads twenty-nine columns in this order, with the currency just before the totals. Bind uses
    // the same twenty-nine positions, and `lines` and `days` are not touched.
    row.id = textValue(statement.getColumn(column++));
    row.createdAt = statement.getColumn(column++).getDouble();
    row.formatRaw = textValue(statement.getColumn(column++));
    row.modeRaw = textValue(statement.getColumn(column++));
    row.includesDate = flag();
    row.includesClient = flag();
    row.includesProject = flag();
    row.includesDuration = flag();
    row.includesTimeOfDay = flag();
    row.includesDescription = flag();
    row.includesBillableState = flag();
    row.includesRateAndAmount = flag();
    row.rangeStartDayID = textValue(statement.getColumn(column++));
    row.rangeStartDate = statement.getColumn(column++).getDouble();
    row.rangeStartTimeZoneIdentifier = textValue(statement.getColumn(column++));
    row.rangeEndDayID = textValue(statement.getColumn(column++));
    row.rangeEndDate = statement.getColumn(column++).getDouble();
    row.rangeEndTimeZoneIdentifier = textValue(statement.getColumn(column++));
    row.clientFilterID = optionalTextValue(statement.getColumn(column++));
    row.clientFilterName = optionalTextValue(statement.getColumn(column++));
    row.projectFilterID = optionalTextValue(statement.getColumn(column++));
    row.projectFilterName = optionalTextValue(statement.getColumn(column++));
    row.currencyCode = optionalTextValue(statement.getColumn(column++));
    row.totalsActualSeconds = textValue(statement.getColumn(column++));
    row.totalsBilledSeconds = textValue(statement.getColumn(column++));
    row.totalsBillableSeconds = textValue(statement.getColumn(column++));
    row.totalsNonBillableSeconds = textValue(statement.getColumn(column++));
    row.totalsAmount = optionalTextValue(statement.getColumn(column++));
    row.totalsUnpricedLineCount = statement.getColumn(column++).getInt64();
    return row;
}

void ExportSnapshotEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, id);
    statement.bind(parameter++, createdAt);
    bindText(statement, parameter++, formatRaw);
    bindText(statement, parameter++, modeRaw);
    // The order of this list fixes the flags at parameters 5 to 12, and it must match the order of
    // the flag() calls in fromRow.
    for (bool flag :
         {includesDate, includesClient, includesProject, includesDuration, includesTimeOfDay,
          includesDescription, includesBillableState, includesRateAndAmount})
        bindBool(statement, parameter++, flag);
    bindText(statement, parameter++, rangeStartDayID);
    statement.bind(parameter++, rangeStartDate);
    bindText(statement, parameter++, rangeStartTimeZoneIdentifier);
    bindText(statement, parameter++, rangeEndDayID);
    statement.bind(parameter++, rangeEndDate);
    bindText(statement, parameter++, rangeEndTimeZoneIdentifier);
    bindText(statement, parameter++, clientFilterID);
    bindText(statement, parameter++, clientFilterName);
    bindText(statement, parameter++, projectFilterID);
    bindText(statement, parameter++, projectFilterName);
    bindText(statement, parameter++, currencyCode);
    bindText(statement, parameter++, totalsActualSeconds);
    bindText(statement, parameter++, totalsBilledSeconds);
    bindText(statement, parameter++, totalsBillableSeconds);
    bindText(statement, parameter++, totalsNonBillableSeconds);
    bindText(statement, parameter++, totalsAmount);
    bindInt64(statement, parameter++, totalsUnpricedLineCount);
}

ExportSnapshot ExportSnapshotEntity::toDomain() const {
    // Without a readable identifier the failure could not name its row.
    const auto snapshotID = uuidFromText(id);
    if (!snapshotID)
        throw PersistenceError::unreadableRecord(QUuid(), QStringLiteral("exportSnapshot.id"));
    auto unreadable = [&](const char* field) {
        return PersistenceError::unreadableRecord(*snapshotID, QString::fromLatin1(field));
    };
    // An absent filter stays absent. A filter text that is present but is not an identifier throws
    // with the given field label.
    auto filterID = [&](const std::optional<QString>& text, const char* field) {
        std::optional<QUuid> value;
        if (text) {
            value = uuidFromText(*text);
            if (!value)
                throw unreadable(field);
        }
        return value;
    };

    ExportSnapshot snapshot;
    // The checks run in this order: format, mode, totals, lines, filter identifiers, days, total
    // amount. The first one that fails decides which error is reported.
    const auto format = fromRawValue<ExportFormat>(formatRaw);
    if (!format)
        throw unreadable("exportSnapshot.format");
    const auto mode = fromRawValue<ExportMode>(modeRaw);
    if (!mode)
        throw unreadable("exportSnapshot.mode");
    snapshot.format = *format;
    snapshot.mode = *mode;

    // Each pair links a stored text to the total it fills. Any of the four failing reports
    // "exportSnapshot.totals" without naming which one.
    for (auto [text, total] :
         {std::pair{&totalsActualSeconds, &snapshot.totals.actualSeconds},
          std::pair{&totalsBilledSeconds, &snapshot.totals.billedSeconds},
          std::pair{&totalsBillableSeconds, &snapshot.totals.billableBilledSeconds},
          std::pair{&totalsNonBillableSeconds, &snapshot.totals.nonBillableBilledSeconds}}) {
        const auto value = decimalFromPlainText(*text);
        if (!value)
            throw unreadable("exportSnapshot.totals");
        *total = *value;
    }

    // The stored day keys are not consulted: the range is rebuilt from start and zone.
    snapshot.rangeStart = LocalDay{Instant(rangeStartDate), rangeStartTimeZoneIdentifier};
    snapshot.rangeEnd = LocalDay{Instant(rangeEndDate), rangeEndTimeZoneIdentifier};

    // A line that fails to read throws its own error, which carries a new random identifier rather
    // than the snapshot's.
    for (const auto& row : inPositionOrder(lines))
        snapshot.lines.append(row.toDomain());

    // What is known of the money: the amounts of the billable lines that have one.
    std::optional<Decimal> knownAmount;
    for (const auto& line : snapshot.lines) {
        if (line.isBillable && line.amount)
            knownAmount = knownAmount.value_or(Decimal()) + *line.amount;
    }
    // knownAmount is worked out again on every read and is never stored.
    snapshot.totals.knownAmount = knownAmount;

    snapshot.id = *snapshotID;
    snapshot.createdAt = Instant(createdAt);
    // This is positional aggregate initialisation, so the order here must match the declaration
    // order of ExportFieldSet's members.
    snapshot.fields = ExportFieldSet{
        includesDate,      includesClient,      includesProject,       includesDuration,
        includesTimeOfDay, includesDescription, includesBillableState, includesRateAndAmount};
    snapshot.clientFilterID = filterID(clientFilterID, "exportSnapshot.clientFilterID");
    snapshot.clientFilterName = clientFilterName;
    snapshot.projectFilterID = filterID(projectFilterID, "exportSnapshot.projectFilterID");
    snapshot.projectFilterName = projectFilterName;

    for (const auto& row : inPositionOrder(days))
        snapshot.days.append(row.toDomain());

    if (totalsAmount) {
        // The stored total amount is kept separately from the knownAmount computed above, and the
        // two are not compared.
        snapshot.totals.amount = decimalFromPlainText(*totalsAmount);
        if (!snapshot.totals.amount)
            throw unreadable("exportSnapshot.totalsAmount");
    }
    // The currency is taken as stored. Through the constructor's fallback, it may have come from
    // the first line.
    snapshot.totals.currencyCode = currencyCode;
    // The unpriced count is taken as stored and is not recounted from the lines.
    snapshot.totals.unpricedLineCount = totalsUnpricedLineCount;
    return snapshot;
}

} // namespace marrowby
