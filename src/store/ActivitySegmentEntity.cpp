/*
 * Turns an ActivitySegment into the flat column values of its stored row, binds them to an SQL
 * statement in a fixed parameter order, and maps stored context-kind text back to a FocusedContext
 * kind. The table description comes from the version 9 schema. The constructor and contextKind
 * share the two context strings, so writing and reading use the same text.
 */
#include "store/ActivitySegmentEntity.h"

#include "domain/TextFormats.h"
#include "store/SqlValues.h"
#include "store/schema/BrevantileSchemaV9.h"

namespace marrowby {

namespace {
// These texts are what is stored in contextKindRaw, and contextKind maps them back; changing one
// changes how existing rows are read.
const QString kWindowContext = QStringLiteral("window");
const QString kDocumentContext = QStringLiteral("document");
} // namespace

const EntityDescription& ActivitySegmentEntity::description() {
    // Looked up once, on the first call, then reused; it is dereferenced without a check, so the
    // schema must contain the activity segment entity.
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
    // An absent gap reason or application leaves the optional unset, not filled with an empty
    // string.
    if (segment.gapReason)
        gapReasonRaw = rawValue(*segment.gapReason);
    if (segment.application) {
        bundleIdentifier = segment.application->bundleIdentifier;
        applicationName = segment.application->displayName;
    }
    switch (segment.context.kind) {
    // With no focused context, both context columns stay unset.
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

void ActivitySegmentEntity::bind(SQLite::Statement& statement) const {
    // The parameter order is fixed here: id is 1 and utcOffsetSeconds is 13. It must match the
    // order of the statement's placeholders.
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

std::optional<FocusedContext::Kind> ActivitySegmentEntity::contextKind(QStringView raw) {
    if (raw == kWindowContext)
        return FocusedContext::Kind::windowTitle;
    if (raw == kDocumentContext)
        return FocusedContext::Kind::documentTitle;
    return std::nullopt;
}

} // namespace marrowby
