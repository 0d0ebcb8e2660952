/*
 * Turns an export document into CSV text. A header is chosen by mode and field flags, and each
 * line or summary row is built as cells in the same column order. Each row is padded or cut to the
 * header width, guarded against formulas, quoted and joined with commas and CR LF. Dates and
 * timestamps are assembled digit by digit from each row's own zone, so the output does not depend
 * on the locale. A zone cache lives for one document, so each identifier is resolved once.
 */
#include "export/document/CsvWriter.h"

#include "domain/TimeZoneIdentifier.h"
#include "export/document/ExportDocumentBuilder.h"

#include <QTimeZone>
#include <cmath>

namespace marrowby {

namespace {

// The zones of one document, looked up once per identifier. An identifier this system does
// not know dates its rows in UTC.
class CsvZones {
public:
    // Unknown identifiers are cached as well, as UTC, so the known-zone check runs once per
    // identifier.
    QTimeZone zone(const QString& identifier) {
        auto found = m_zones.constFind(identifier);
        if (found == m_zones.constEnd()) {
            const QByteArray id = identifier.toUtf8();
            found = m_zones.insert(identifier, isKnownTimeZoneIdentifier(id) ? QTimeZone(id)
                                                                             : QTimeZone::utc());
        }
        return *found;
    }

private:
    QHash<QString, QTimeZone> m_zones;
};

// The instant in `zone`, truncated to the whole second as the timestamp shows it.
QDateTime localDateTime(Instant instant, const QTimeZone& zone) {
    // floor rather than a cast, so an instant half a second before 1970 lands on -1 s, the second
    // it lies in.
    const auto seconds = static_cast<qint64>(std::floor(instant.unixSeconds()));
    return QDateTime::fromSecsSinceEpoch(seconds, zone);
}

void appendPadded(QString& text, qint64 value, int width) {
    // Pads on the left with zeros to `width`. A number already wider is kept whole, so year 12345
    // stays five digits.
    text += QString::number(value).rightJustified(width, u'0');
}

QString dateText(const QDate& date) {
    QString text;
    text.reserve(10);
    appendPadded(text, date.year(), 4);
    text += u'-';
    appendPadded(text, date.month(), 2);
    text += u'-';
    appendPadded(text, date.day(), 2);
    return text;
}

QString timestampText(const QDateTime& local) {
    const QTime time = local.time();
    QString text = dateText(local.date());
    text += u'T';
    appendPadded(text, time.hour(), 2);
    text += u':';
    appendPadded(text, time.minute(), 2);
    text += u':';
    appendPadded(text, time.second(), 2);
    // The offset is in seconds, and a seconds part is written only for offsets that are not whole
    // minutes. Example: -16200 has magnitude 16200, which is 4 hours and 270 % 60 = 30 minutes, so
    // the suffix is "-04:30".
    const int offset = local.offsetFromUtc();
    if (offset == 0)
        return text + u'Z';
    const int magnitude = std::abs(offset);
    text += offset < 0 ? u'-' : u'+';
    appendPadded(text, magnitude / 3600, 2);
    text += u':';
    appendPadded(text, magnitude / 60 % 60, 2);
    if (magnitude % 60 != 0) {
        text += u':';
        appendPadded(text, magnitude % 60, 2);
    }
    return text;
}

// The zone part of a stored day key ("Europe/Berlin#86400.0").
QString zoneOfDayID(const QString& dayID) {
    // The split is at the last '#', so the zone part keeps any earlier '#'. A key without '#'
    // gives an empty identifier for the zone lookup.
    const qsizetype hash = dayID.lastIndexOf(u'#');
    return hash < 0 ? QString() : dayID.left(hash);
}

QString yesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString optionalPlainText(const std::optional<Decimal>& value) {
    return value ? value->plainText() : QString();
}

QStringList detailedRow(const ExportRequest& request, const ExportLine& line, CsvZones& zones) {
    const QTimeZone zone = zones.zone(line.timeZoneIdentifier);
    const ExportFieldSet& fields = request.fields;
    QStringList cells;
    cells.reserve(16);
    const QDateTime start = localDateTime(line.start, zone);
    cells.append(dateText(start.date()));
    if (fields.includesTimeOfDay) {
        cells.append(timestampText(start));
        cells.append(timestampText(localDateTime(line.end, zone)));
    }
    cells.append(line.clientName);
    cells.append(line.projectName);
    if (fields.includesDescription)
        cells.append(line.description.value_or(QString()));
    // Four cells, matching the header's four duration columns.
    cells.append(csvDurationCells(line.actualSeconds, line.billedSeconds));
    if (fields.includesBillableState)
        cells.append(yesNo(line.isBillable));
    if (fields.includesRateAndAmount) {
        cells.append(optionalPlainText(line.hourlyRate));
        cells.append(line.currencyCode.value_or(QString()));
        cells.append(optionalPlainText(line.amount));
    }
    // The rounding policy's raw value is always the last cell, as "rounding" is the last header
    // column.
    cells.append(rawValue(line.rounding));
    return cells;
}

QStringList summaryRow(const ExportRequest& request, const ExportSummaryRow& row, CsvZones& zones) {
    const QTimeZone zone = zones.zone(zoneOfDayID(row.dayID));
    const ExportFieldSet& fields = request.fields;
    QStringList cells;
    cells.reserve(16);
    // A summary row has no single start or end. The two time cells are still added, empty, so
    // later cells stay under their header columns.
    cells.append(dateText(localDateTime(row.dayStart, zone).date()));
    if (fields.includesTimeOfDay) {
        cells.append(QString());
        cells.append(QString());
    }
    cells.append(row.clientName);
    cells.append(row.projectName);
    if (fields.includesDescription)
        cells.append(QString());
    // This cell fills the "lines" column, which the header has only in summarized mode, the only
    // mode that writes these rows.
    cells.append(QString::number(row.lineCount));
    cells.append(csvDurationCells(row.actualSeconds, row.billedSeconds));
    if (fields.includesBillableState)
        cells.append(yesNo(row.isBillable));
    if (fields.includesRateAndAmount) {
        cells.append(optionalPlainText(row.hourlyRate));
        cells.append(row.currencyCode.value_or(QString()));
        cells.append(optionalPlainText(row.amount));
    }
    cells.append(rawValue(row.rounding));
    return cells;
}

const Decimal kSecondsPerHour(3600);

QString hoursText(const Decimal& seconds) {
    // Example: 100 s / 3600 = 0.02777…, which rounds to 0.0278 hours.
    return (seconds / kSecondsPerHour).rounded(4, Decimal::Rounding::plain).plainText();
}

void appendRow(QString& text, const QStringList& cells) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += u',';
        text += cells[i];
    }
    // Every row ends with CR LF, the last one included.
    text += QStringLiteral("\r\n");
}

} // namespace

QStringList csvHeaderRow(const ExportRequest& request) {
    const ExportFieldSet& fields = request.fields;
    QStringList header{QStringLiteral("date")};
    if (fields.includesTimeOfDay)
        header << QStringLiteral("start") << QStringLiteral("end");
    header << QStringLiteral("client") << QStringLiteral("project");
    if (fields.includesDescription)
        header << QStringLiteral("description");
    if (request.mode == ExportMode::summarized)
        header << QStringLiteral("lines");
    header << QStringLiteral("actual_seconds") << QStringLiteral("billed_seconds")
           << QStringLiteral("actual_hours") << QStringLiteral("billed_hours");
    if (fields.includesBillableState)
        header << QStringLiteral("billable");
    if (fields.includesRateAndAmount)
        header << QStringLiteral("rate") << QStringLiteral("currency") << QStringLiteral("amount");
    header << QStringLiteral("rounding");
    return header;
}

QStringList csvDetailedRow(const ExportRequest& request, const ExportLine& line) {
    // A single row has no document to share a cache with, so it gets a fresh one.
    CsvZones zones;
    return detailedRow(request, line, zones);
}

QStringList csvSummaryRow(const ExportRequest& request, const ExportSummaryRow& row) {
    CsvZones zones;
    return summaryRow(request, row, zones);
}

QStringList csvDurationCells(const Decimal& actualSeconds, const Decimal& billedSeconds) {
    // Hours come from the seconds as held, not from the rounded seconds cell.
    return {actualSeconds.rounded(0, Decimal::Rounding::plain).plainText(),
            billedSeconds.rounded(0, Decimal::Rounding::plain).plainText(),
            hoursText(actualSeconds), hoursText(billedSeconds)};
}

QString csvTimestamp(Instant instant, const QString& timeZoneIdentifier) {
    CsvZones zones;
    return timestampText(localDateTime(instant, zones.zone(timeZoneIdentifier)));
}

// Only the first character matters, so a cell like "12-3" is left alone.
bool csvNeutralizedCell(const QString& cell) {
    if (cell.isEmpty())
        return false;
    switch (cell.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

QStringList csvEscapedRow(const QStringList& cells, qsizetype width) {
    // Extra cells are dropped and missing ones become empty, so every row has exactly the header's
    // number of cells.
    QStringList fitted = cells.mid(0, width);
    while (fitted.size() < width)
        fitted.append(QString());
    for (QString& cell : fitted) {
        // The guard comes before quoting, so when both apply the apostrophe ends up inside the
        // quotes. A cell starting with '\r' is both guarded and quoted.
        if (csvNeutralizedCell(cell))
            cell.prepend(u'\'');
        const bool needsQuotes = cell.contains(u',') || cell.contains(u'"') ||
                                 cell.contains(u'\n') || cell.contains(u'\r');
        if (needsQuotes) {
            // Inner quotes are doubled: a"b becomes "a""b".
            cell.replace(u'"', QStringLiteral("\"\""));
            cell = u'"' + cell + u'"';
        }
    }
    return fitted;
}

QString csvDocumentText(const ExportDocumentModel& document) {
    const ExportRequest& request = document.request;
    const QStringList header = csvHeaderRow(request);
    const qsizetype width = header.size();
    // One cache is shared by every row of the document.
    CsvZones zones;
    QString text;
    appendRow(text, header);
    if (request.mode == ExportMode::detailed) {
        // A size hint of about 160 characters per line, to cut down on reallocation while
        // appending.
        text.reserve(text.size() + document.lines.size() * 160);
        for (const ExportLine& line : document.lines)
            appendRow(text, csvEscapedRow(detailedRow(request, line, zones), width));
    } else {
        // Summary rows come in the order of each group's first line.
        for (const ExportSummaryRow& row : summarizedExportRows(document.lines))
            appendRow(text, csvEscapedRow(summaryRow(request, row, zones), width));
    }
    return text;
}

} // namespace marrowby
