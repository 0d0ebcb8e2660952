/*
 * Stores one exported line as a child row of its snapshot and reads it back. Decimals are written
 * as their plainText and parsed back with decimalFromPlainText. Instants are stored as double
 * seconds and the rounding policy as its raw text. Writing cannot fail. Reading throws
 * PersistenceError when the rounding, either duration, the rate or the amount does not parse.
 */
#include "store/ExportLineEntity.h"

#include "billing/RateText.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"
#include "store/schema/BrevantileSchemaV9.h"

namespace marrowby {

namespace {

// An absent rate or amount stays absent instead of being turned into text.
std::optional<QString> optionalDecimalText(const std::optional<Decimal>& value) {
    if (!value)
        return std::nullopt;
    return value->plainText();
}

} // namespace

const EntityDescription& ExportLineEntity::description() {
    static const EntityDescription& entity =
        *BrevantileSchemaV9::schema().entity(QStringLiteral("ExportLineEntity"));
    return entity;
}

// `position` is set by the caller, which is the only place the order of lines is kept.
ExportLineEntity::ExportLineEntity(const ExportLine& line, qint64 position)
    : position(position), dayID(line.dayID), dayStart(line.dayStart.secondsSinceReferenceDate),
      timeZoneIdentifier(line.timeZoneIdentifier), start(line.start.secondsSinceReferenceDate),
      end(line.end.secondsSinceReferenceDate), clientName(line.clientName),
      projectName(line.projectName), itemDescription(line.description),
      actualSeconds(line.actualSeconds.plainText()), billedSeconds(line.billedSeconds.plainText()),
      isBillable(line.isBillable), hourlyRate(optionalDecimalText(line.hourlyRate)),
      amount(optionalDecimalText(line.amount)), currencyCode(line.currencyCode),
      roundingRaw(rawValue(line.rounding)) {}

// Reads sixteen columns in declaration order. Bind writes the same sixteen in the same order, so a
// new field must be added at the same place in both.
ExportLineEntity ExportLineEntity::fromRow(const SQLite::Statement& statement, int firstColumn) {
    int column = firstColumn;
    ExportLineEntity row;
    row.position = statement.getColumn(column++).getInt64();
    row.dayID = textValue(statement.getColumn(column++));
    row.dayStart = statement.getColumn(column++).getDouble();
    row.timeZoneIdentifier = textValue(statement.getColumn(column++));
    row.start = statement.getColumn(column++).getDouble();
    row.end = statement.getColumn(column++).getDouble();
    row.clientName = textValue(statement.getColumn(column++));
    row.projectName = textValue(statement.getColumn(column++));
    // Description, rate, amount and currency are read with optionalTextValue, so each of them may
    // be absent.
    row.itemDescription = optionalTextValue(statement.getColumn(column++));
    row.actualSeconds = textValue(statement.getColumn(column++));
    row.billedSeconds = textValue(statement.getColumn(column++));
    row.isBillable = statement.getColumn(column++).getInt64() != 0;
    row.hourlyRate = optionalTextValue(statement.getColumn(column++));
    row.amount = optionalTextValue(statement.getColumn(column++));
    row.currencyCode = optionalTextValue(statement.getColumn(column++));
    row.roundingRaw = textValue(statement.getColumn(column++));
    return row;
}

// `firstParameter` lets a caller bind parameters of its own ahead of the line's attributes.
void ExportLineEntity::bind(SQLite::Statement& statement, int firstParameter) const {
    int parameter = firstParameter;
    bindInt64(statement, parameter++, position);
    bindText(statement, parameter++, dayID);
    statement.bind(parameter++, dayStart);
    bindText(statement, parameter++, timeZoneIdentifier);
    statement.bind(parameter++, start);
    statement.bind(parameter++, end);
    bindText(statement, parameter++, clientName);
    bindText(statement, parameter++, projectName);
    bindText(statement, parameter++, itemDescription);
    bindText(statement, parameter++, actualSeconds);
    bindText(statement, parameter++, billedSeconds);
    bindBool(statement, parameter++, isBillable);
    bindText(statement, parameter++, hourlyRate);
    bindText(statement, parameter++, amount);
    bindText(statement, parameter++, currencyCode);
    bindText(statement, parameter++, roundingRaw);
}

ExportLine ExportLineEntity::toDomain() const {
    // Creates a new random identifier on every failure, so two failures of the same row carry
    // different identifiers.
    auto unreadable = [](const char* field) {
        return PersistenceError::unreadableRecord(QUuid::createUuid(), QString::fromLatin1(field));
    };
    // An absent text gives an absent value. Text that is present but does not parse throws with
    // the given field label.
    auto optionalDecimal = [&](const std::optional<QString>& text, const char* field) {
        std::optional<Decimal> value;
        if (text) {
            value = decimalFromPlainText(*text);
            if (!value)
                throw unreadable(field);
        }
        return value;
    };

    const auto rounding = fromRawValue<RoundingPolicy>(roundingRaw);
    if (!rounding)
        throw unreadable("exportLine.rounding");
    const auto actual = decimalFromPlainText(actualSeconds);
    if (!actual)
        throw unreadable("exportLine.duration");
    // Both durations fail under the same "exportLine.duration" label, so the error does not say
    // which of the two failed.
    const auto billed = decimalFromPlainText(billedSeconds);
    if (!billed)
        throw unreadable("exportLine.duration");

    ExportLine line;
    line.dayID = dayID;
    line.dayStart = Instant(dayStart);
    line.timeZoneIdentifier = timeZoneIdentifier;
    line.start = Instant(start);
    line.end = Instant(end);
    line.clientName = clientName;
    line.projectName = projectName;
    // The stored `itemDescription` becomes the line's `description`.
    line.description = itemDescription;
    line.actualSeconds = *actual;
    line.billedSeconds = *billed;
    line.isBillable = isBillable;
    // The rate is parsed before the amount, so a row with both unreadable reports
    // "exportLine.hourlyRate".
    line.hourlyRate = optionalDecimal(hourlyRate, "exportLine.hourlyRate");
    line.amount = optionalDecimal(amount, "exportLine.amount");
    // The currency code is taken as stored, with no check.
    line.currencyCode = currencyCode;
    line.rounding = *rounding;
    return line;
}

} // namespace marrowby
