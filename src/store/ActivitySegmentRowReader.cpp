#include "store/ActivitySegmentRowReader.h"

#include "domain/TextFormats.h"
#include "store/ActivitySegmentEntity.h"
#include "store/SegmentBrowserDomainEntity.h"
#include "store/StoreError.h"

#include <cstring>
#include <sqlite3.h>

namespace marrowby {

namespace {

// The segment's columns, in the attributes' declaration order.
namespace cell {
enum : int {
    id,
    start,
    end,
    kindRaw,
    gapReasonRaw,
    bundleIdentifier,
    applicationName,
    contextKindRaw,
    contextTitle,
    evidenceRaw,
    originRaw,
    timeZoneIdentifier,
    utcOffsetSeconds,
};
} // namespace cell

// A cell's text as SQLite gives it, nothing for NULL. The text and its length are taken from the
// cell's value: each sqlite3_column_* call on its own enters the connection's lock and checks for
// a failed allocation, which over a year's rows and their dozen text cells costs as much as
// reading the text. The connection is its store thread's alone, as every column call needs, and
// a text column of a UTF-8 store is read without allocating.
std::optional<std::string_view> optionalBytesOf(sqlite3_stmt* statement, int column) {
    sqlite3_value* value = sqlite3_column_value(statement, column);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text)
        return std::nullopt;
    return std::string_view(text, std::size_t(sqlite3_value_bytes(value)));
}

// A cell's text; NULL reads as empty text.
std::string_view bytesOf(sqlite3_stmt* statement, int column) {
    return optionalBytesOf(statement, column).value_or(std::string_view(""));
}

QString textOf(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool isNull(sqlite3_stmt* statement, int column) {
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

} // namespace

template <typename Value>
std::optional<Value> ActivitySegmentRowReader::RawColumn<Value>::value(std::string_view bytes) {
    if (!m_known || !sameBytes(m_bytes, bytes)) {
        // Decoded as any other text, so bytes that are no raw value stay none.
        m_value = m_recognise(textOf(bytes));
        m_bytes.assign(bytes);
        m_known = true;
    }
    return m_value;
}

ActivitySegmentRowReader::ActivitySegmentRowReader(int domainColumn)
    : m_domainColumn(domainColumn), m_kinds(&fromRawValue<ActivityKind>),
      m_gapReasons(&fromRawValue<GapReason>), m_contextKinds(&ActivitySegmentEntity::contextKind),
      m_evidence(&fromRawValue<ContextEvidence>), m_origins(&fromRawValue<SegmentOrigin>) {}

void ActivitySegmentRowReader::read(sqlite3_stmt* statement, ActivitySegment& segment) {
    if (!isNull(statement, m_domainColumn)) {
        SegmentBrowserDomainEntity domain;
        domain.segmentID = textOf(bytesOf(statement, m_domainColumn));
        domain.host = textOf(bytesOf(statement, m_domainColumn + 1));
        segment.browserDomain = domain.toDomain().second;
    }

    // Without a readable identifier the failure could not name its row.
    const auto segmentID = uuidFromUtf8(bytesOf(statement, cell::id));
    if (!segmentID)
        throw PersistenceError::unreadableRecord(QUuid(), QStringLiteral("id"));
    auto unreadable = [&](const char* field) {
        return PersistenceError::unreadableRecord(*segmentID, QString::fromLatin1(field));
    };
    // Copied a field at a time: the identifier was just written as two words, and reading it
    // back whole, across both, stalls the processor at every row.
    const QUuid& id = *segmentID;
    segment.id.data1 = id.data1;
    segment.id.data2 = id.data2;
    segment.id.data3 = id.data3;
    std::memcpy(segment.id.data4, id.data4, sizeof id.data4);

    segment.start = Instant(sqlite3_column_double(statement, cell::start));
    segment.end = Instant(sqlite3_column_double(statement, cell::end));
    if (!(segment.end > segment.start))
        throw unreadable("interval");
    const auto kind = m_kinds.value(bytesOf(statement, cell::kindRaw));
    if (!kind)
        throw unreadable("kind");
    segment.kind = *kind;
    const auto evidence = m_evidence.value(bytesOf(statement, cell::evidenceRaw));
    if (!evidence)
        throw unreadable("evidence");
    segment.evidence = *evidence;
    const auto origin = m_origins.value(bytesOf(statement, cell::originRaw));
    if (!origin)
        throw unreadable("origin");
    segment.origin = *origin;
    if (!isNull(statement, cell::gapReasonRaw)) {
        segment.gapReason = m_gapReasons.value(bytesOf(statement, cell::gapReasonRaw));
        if (!segment.gapReason)
            throw unreadable("gapReason");
    }

    // The application and title columns are seldom NULL: their text's pointer tells NULL, where
    // asking the type first would cost a call more per cell. The mostly NULL columns (the
    // browser domain, the gap reason) are cheaper asked for their type.
    if (const auto bundleIdentifierBytes = optionalBytesOf(statement, cell::bundleIdentifier)) {
        QString bundleIdentifier = m_bundleIdentifiers.text(*bundleIdentifierBytes);
        const auto displayNameBytes = optionalBytesOf(statement, cell::applicationName);
        QString displayName =
            displayNameBytes ? m_applicationNames.text(*displayNameBytes) : bundleIdentifier;
        segment.application =
            ApplicationIdentity{std::move(bundleIdentifier), std::move(displayName)};
    }

    const auto contextKindBytes = optionalBytesOf(statement, cell::contextKindRaw);
    const auto titleBytes = optionalBytesOf(statement, cell::contextTitle);
    if (contextKindBytes.has_value() != titleBytes.has_value())
        throw unreadable("context");
    if (contextKindBytes) {
        const auto contextKind = m_contextKinds.value(*contextKindBytes);
        if (!contextKind)
            throw unreadable("contextKind");
        segment.context.kind = *contextKind;
        segment.context.text = m_titles.text(*titleBytes);
    }

    segment.timeZone.identifier = m_zones.text(bytesOf(statement, cell::timeZoneIdentifier));
    segment.timeZone.secondsFromGMT = int(sqlite3_column_int64(statement, cell::utcOffsetSeconds));
}

} // namespace marrowby
