#include "store/ActivitySegmentEntity.h"

#include "domain/TextFormats.h"
#include "store/RepeatedTexts.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"
#include "store/schema/BrevantileSchemaV9.h"

namespace marrowby {

namespace {
const QString kWindowContext = QStringLiteral("window");
const QString kDocumentContext = QStringLiteral("document");
} // namespace

const EntityDescription& ActivitySegmentEntity::description() {
    static const EntityDescription& entity =
        *BrevantileSchemaV9::schema().entity(entity_names::activitySegment);
    return entity;
}

ActivitySegmentEntity::ActivitySegmentEntity(const ActivitySegment& segment)
    : id(uuidText(segment.id)), start(segment.start.secondsSinceReferenceDate),
      end(segment.end.secondsSinceReferenceDate), kindRaw(rawValue(segment.kind)),
      evidenceRaw(rawValue(segment.evidence)), originRaw(rawValue(segment.origin)),
      timeZoneIdentifier(segment.timeZone.identifier),
      utcOffsetSeconds(segment.timeZone.secondsFromGMT) {
    if (segment.gapReason)
        gapReasonRaw = rawValue(*segment.gapReason);
    if (segment.application) {
        bundleIdentifier = segment.application->bundleIdentifier;
        applicationName = segment.application->displayName;
    }
    switch (segment.context.kind) {
    case FocusedContext::Kind::none:
        break;
    case FocusedContext::Kind::windowTitle:
        contextKindRaw = kWindowContext;
        contextTitle = segment.context.text;
        break;
    case FocusedContext::Kind::documentTitle:
        contextKindRaw = kDocumentContext;
        contextTitle = segment.context.text;
        break;
    }
}

ActivitySegmentEntity ActivitySegmentEntity::fromRow(const SQLite::Statement& statement,
                                                     int firstColumn, RepeatedTexts* repeated) {
    auto text = [&](int column) {
        return repeated ? repeated->text(statement.getColumn(column))
                        : textValue(statement.getColumn(column));
    };
    auto optionalText = [&](int column) {
        return repeated ? repeated->optionalText(statement.getColumn(column))
                        : optionalTextValue(statement.getColumn(column));
    };
    int column = firstColumn;
    ActivitySegmentEntity row;
    row.id = textValue(statement.getColumn(column++));
    row.start = statement.getColumn(column++).getDouble();
    row.end = statement.getColumn(column++).getDouble();
    row.kindRaw = text(column++);
    row.gapReasonRaw = optionalText(column++);
    row.bundleIdentifier = optionalText(column++);
    row.applicationName = optionalText(column++);
    row.contextKindRaw = optionalText(column++);
    row.contextTitle = optionalText(column++);
    row.evidenceRaw = text(column++);
    row.originRaw = text(column++);
    row.timeZoneIdentifier = text(column++);
    row.utcOffsetSeconds = statement.getColumn(column++).getInt64();
    return row;
}

void ActivitySegmentEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, id);
    statement.bind(parameter++, start);
    statement.bind(parameter++, end);
    bindText(statement, parameter++, kindRaw);
    bindText(statement, parameter++, gapReasonRaw);
    bindText(statement, parameter++, bundleIdentifier);
    bindText(statement, parameter++, applicationName);
    bindText(statement, parameter++, contextKindRaw);
    bindText(statement, parameter++, contextTitle);
    bindText(statement, parameter++, evidenceRaw);
    bindText(statement, parameter++, originRaw);
    bindText(statement, parameter++, timeZoneIdentifier);
    bindInt64(statement, parameter++, utcOffsetSeconds);
}

ActivitySegment ActivitySegmentEntity::toDomain(std::optional<BrowserDomain> browserDomain) const {
    // Without a readable identifier the failure could not name its row.
    const auto segmentID = uuidFromText(id);
    if (!segmentID)
        throw PersistenceError::unreadableRecord(QUuid(), QStringLiteral("id"));
    auto unreadable = [&](const char* field) {
        return PersistenceError::unreadableRecord(*segmentID, QString::fromLatin1(field));
    };

    if (!(end > start))
        throw unreadable("interval");
    const auto kind = fromRawValue<ActivityKind>(kindRaw);
    if (!kind)
        throw unreadable("kind");
    const auto evidence = fromRawValue<ContextEvidence>(evidenceRaw);
    if (!evidence)
        throw unreadable("evidence");
    const auto origin = fromRawValue<SegmentOrigin>(originRaw);
    if (!origin)
        throw unreadable("origin");
    std::optional<GapReason> gapReason;
    if (gapReasonRaw) {
        gapReason = fromRawValue<GapReason>(*gapReasonRaw);
        if (!gapReason)
            throw unreadable("gapReason");
    }

    std::optional<ApplicationIdentity> application;
    if (bundleIdentifier)
        application =
            ApplicationIdentity{*bundleIdentifier, applicationName.value_or(*bundleIdentifier)};

    FocusedContext context;
    if (contextKindRaw.has_value() != contextTitle.has_value())
        throw unreadable("context");
    if (contextKindRaw) {
        if (*contextKindRaw == kWindowContext)
            context = FocusedContext::windowTitle(*contextTitle);
        else if (*contextKindRaw == kDocumentContext)
            context = FocusedContext::documentTitle(*contextTitle);
        else
            throw unreadable("contextKind");
    }

    ActivitySegment segment;
    segment.id = *segmentID;
    segment.start = Instant(start);
    segment.end = Instant(end);
    segment.kind = *kind;
    segment.application = std::move(application);
    segment.context = std::move(context);
    segment.browserDomain = std::move(browserDomain);
    segment.evidence = *evidence;
    segment.origin = *origin;
    segment.timeZone = SegmentTimeZone{timeZoneIdentifier, int(utcOffsetSeconds)};
    segment.gapReason = gapReason;
    return segment;
}

} // namespace marrowby
