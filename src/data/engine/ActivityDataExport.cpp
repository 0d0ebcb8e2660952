/*
 * Produces the full data export as JSON text streamed to a QIODevice. The record functions turn
 * domain values into JsonValue objects through JsonObjectBuilder; segments and segment reviews,
 * the largest lists, are instead written straight into the text by MemberWriter and are read in
 * stretches of 4096. writeExportData registers one writer per top-level key, sorts the writers by
 * key and runs them in turn, collecting the text in DocumentOutput, which hands it to the device
 * about a megabyte at a time. Cancellation is checked between members and between stretches;
 * makeExportData runs the same path into an in-memory buffer.
 */
#include "data/engine/ActivityDataExport.h"

#include "data/engine/ActivityDataExportProblem.h"
#include "domain/TextFormats.h"
#include "store/ActivitySegmentRepository.h"
#include "store/BillingRepository.h"
#include "store/PersistentReviewStore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace marrowby::ActivityDataExport {

DateInterval allTime() {
    // Built once on the first call and then returned by value; it spans distantPast to
    // distantFuture.
    static const DateInterval interval{Instant::distantPast(), Instant::distantFuture()};
    return interval;
}

QString appVersionString() {
    // With no application object the version counts as empty, so the result is "0".
    const QString version =
        QCoreApplication::instance() ? QCoreApplication::applicationVersion() : QString();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

namespace {

// A named function, so that it can be passed as a converter to setIfPresent and arrayOf.
JsonValue text(const QString& value) {
    return JsonValue::text(value);
}
// Writes an enum as the JSON string that rawValue gives for it.
template <typename E> JsonValue raw(E value) {
    return JsonValue::text(rawValue(value));
}

// The three keys every record of a day carries.
void setDay(JsonObjectBuilder& record, const LocalDay& day, const char* idKey, const char* startKey,
            const char* zoneKey) {
    // The keys are parameters because snapshots carry two days under prefixed keys, such as
    // rangeStartDayID and rangeEndDayID.
    record.set(idKey, text(day.id()))
        .set(startKey, JsonValue::date(day.start))
        .set(zoneKey, text(day.timeZoneIdentifier));
}

// Used by the JsonValue form of segment reviews and by reviewed items; all three fields are always
// written.
JsonValue assignmentRecord(const AttributionAssignment& assignment) {
    return JsonObjectBuilder()
        .set("clientID", JsonValue::identifier(assignment.clientID))
        .set("projectID", JsonValue::identifier(assignment.projectID))
        .set("isBillable", JsonValue::boolean(assignment.isBillable))
        .build();
}

// Each of the three criteria is written only when set, so a match with none of them becomes {}.
JsonValue matchRecord(const RuleMatch& match) {
    return JsonObjectBuilder()
        .setIfPresent("applicationBundleIdentifier", match.applicationBundleIdentifier(), text)
        .setIfPresent("browserDomain", match.browserDomain(),
                      [](const BrowserDomain& domain) { return text(domain.host()); })
        .setIfPresent("titleContains", match.titleContains(), text)
        .build();
}

// Shared by client defaults and project overrides; only the key of the identifier differs. Billing
// must provide optional hourlyRate and rounding members, and each is omitted when absent.
template <typename Billing>
JsonValue billingRecord(const char* idKey, const QUuid& id, const Billing& billing) {
    return JsonObjectBuilder()
        .set(idKey, JsonValue::identifier(id))
        .setIfPresent("hourlyRate", billing.hourlyRate, JsonValue::decimal)
        .setIfPresent("rounding", billing.rounding, raw<RoundingPolicy>)
        .build();
}

// All eight flags are always written, under short keys without the "includes" prefix.
JsonValue fieldRecord(const ExportFieldSet& fields) {
    return JsonObjectBuilder()
        .set("date", JsonValue::boolean(fields.includesDate))
        .set("client", JsonValue::boolean(fields.includesClient))
        .set("project", JsonValue::boolean(fields.includesProject))
        .set("duration", JsonValue::boolean(fields.includesDuration))
        .set("timeOfDay", JsonValue::boolean(fields.includesTimeOfDay))
        .set("description", JsonValue::boolean(fields.includesDescription))
        .set("billableState", JsonValue::boolean(fields.includesBillableState))
        .set("rateAndAmount", JsonValue::boolean(fields.includesRateAndAmount))
        .build();
}

// Durations and money are written as decimals; description, rate, amount and currency are left out
// when absent, while rounding is always present.
JsonValue lineRecord(const ExportLine& line) {
    return JsonObjectBuilder()
        .set("dayID", text(line.dayID))
        .set("dayStart", JsonValue::date(line.dayStart))
        .set("timeZoneIdentifier", text(line.timeZoneIdentifier))
        .set("start", JsonValue::date(line.start))
        .set("end", JsonValue::date(line.end))
        .set("clientName", text(line.clientName))
        .set("projectName", text(line.projectName))
        .setIfPresent("description", line.description, text)
        .set("actualSeconds", JsonValue::decimal(line.actualSeconds))
        .set("billedSeconds", JsonValue::decimal(line.billedSeconds))
        .set("isBillable", JsonValue::boolean(line.isBillable))
        .setIfPresent("hourlyRate", line.hourlyRate, JsonValue::decimal)
        .setIfPresent("amount", line.amount, JsonValue::decimal)
        .setIfPresent("currencyCode", line.currencyCode, text)
        .set("rounding", raw(line.rounding))
        .build();
}

JsonValue dayRevisionRecord(const ExportDayRevision& day) {
    return JsonObjectBuilder()
        .set("dayID", text(day.dayID))
        .set("dayStart", JsonValue::date(day.dayStart))
        .set("timeZoneIdentifier", text(day.timeZoneIdentifier))
        .set("revision", text(day.revision))
        .build();
}

JsonValue totalsRecord(const ExportTotals& totals) {
    return JsonObjectBuilder()
        .set("actualSeconds", JsonValue::decimal(totals.actualSeconds))
        .set("billedSeconds", JsonValue::decimal(totals.billedSeconds))
        .set("billableBilledSeconds", JsonValue::decimal(totals.billableBilledSeconds))
        .set("nonBillableBilledSeconds", JsonValue::decimal(totals.nonBillableBilledSeconds))
        .setIfPresent("amount", totals.amount, JsonValue::decimal)
        .setIfPresent("knownAmount", totals.knownAmount, JsonValue::decimal)
        .setIfPresent("currencyCode", totals.currencyCode, text)
        .set("unpricedLineCount", JsonValue::integer(totals.unpricedLineCount))
        .build();
}

// Keeps the input order, so callers sort before converting.
template <typename T, typename Convert> JsonValue arrayOf(const QList<T>& values, Convert convert) {
    JsonValue::Array elements;
    elements.reserve(size_t(values.size()));
    for (const auto& value : values)
        elements.push_back(convert(value));
    return JsonValue::array(std::move(elements));
}

// Plain text order of names: code points after canonical composition.
bool nameLess(const QString& a, const QString& b) {
    // Composing first makes two spellings of the same name compare equal: "é" as one code point
    // and "e" followed by a combining accent both become the single code point.
    return codePointLess(a.normalized(QString::NormalizationForm_C),
                         b.normalized(QString::NormalizationForm_C));
}

template <typename T, typename Less> void sortBy(QList<T>& values, Less less) {
    // Stable, so values whose keys tie keep the order the store returned them in.
    std::stable_sort(values.begin(), values.end(), less);
}

// Clients and projects: by name, then by identifier text.
constexpr auto nameThenIdentifier = [](const auto& a, const auto& b) {
    // Names that differ as strings can still be equal after composition; then neither nameLess
    // call is true, and the identifier text decides.
    if (a.name != b.name) {
        if (nameLess(a.name, b.name))
            return true;
        if (nameLess(b.name, a.name))
            return false;
    }
    return uuidTextLess(a.id, b.id);
};

// Rules: by priority, then by identifier text.
constexpr auto priorityThenIdentifier = [](const auto& a, const auto& b) {
    // The lower priority comes first; the identifier text breaks ties, so equal priorities still
    // give one fixed order.
    return a.priority != b.priority ? a.priority < b.priority : uuidTextLess(a.id, b.id);
};

template <typename Value>
QList<std::pair<QUuid, Value>> byIdentifier(const QHash<QUuid, Value>& map) {
    QList<std::pair<QUuid, Value>> entries;
    entries.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append({it.key(), it.value()});
    sortBy(entries, [](const auto& a, const auto& b) { return uuidTextLess(a.first, b.first); });
    return entries;
}

template <typename T>
bool startThenIdentifier(const T& a, const T& b, Instant startA, Instant startB) {
    // The start times are passed in because each type reaches its start differently; equal starts
    // fall back to the identifier text.
    return startA != startB ? startA < startB : uuidTextLess(a.id(), b.id());
}

} // namespace

JsonValue segmentRecord(const ActivitySegment& segment) {
    // The context is built first so that it can be nested; only the window and document kinds
    // carry text.
    JsonObjectBuilder context;
    switch (segment.context.kind) {
    case FocusedContext::Kind::windowTitle:
        context.set("kind", text(QStringLiteral("window"))).set("text", text(segment.context.text));
        break;
    case FocusedContext::Kind::documentTitle:
        context.set("kind", text(QStringLiteral("document")))
            .set("text", text(segment.context.text));
        break;
    case FocusedContext::Kind::none:
        context.set("kind", text(QStringLiteral("none")));
        break;
    }
    return JsonObjectBuilder()
        .set("id", JsonValue::identifier(segment.id))
        .set("start", JsonValue::date(segment.start))
        .set("end", JsonValue::date(segment.end))
        .set("kind", raw(segment.kind))
        .setIfPresent("application", segment.application,
                      [](const ApplicationIdentity& application) {
                          return JsonObjectBuilder()
                              .set("bundleIdentifier", text(application.bundleIdentifier))
                              .set("displayName", text(application.displayName))
                              .build();
                      })
        .set("context", context.build())
        .setIfPresent("browserDomain", segment.browserDomain,
                      [](const BrowserDomain& domain) { return text(domain.host()); })
        .set("evidence", raw(segment.evidence))
        .set("origin", raw(segment.origin))
        .set("timeZoneIdentifier", text(segment.timeZone.identifier))
        .set("timeZoneSecondsFromGMT", JsonValue::integer(segment.timeZone.secondsFromGMT))
        .setIfPresent("gapReason", segment.gapReason, raw<GapReason>)
        .build();
}

JsonValue segmentReviewRecord(const QUuid& segmentID, const SegmentReview& review) {
    // The assignment object appears only when the review has one; both flags are always present.
    return JsonObjectBuilder()
        .set("segmentID", JsonValue::identifier(segmentID))
        .setIfPresent("assignment", review.assignment, assignmentRecord)
        .set("isIgnored", JsonValue::boolean(review.isIgnored))
        .set("isConfirmed", JsonValue::boolean(review.isConfirmed))
        .build();
}

JsonValue reviewedItemRecord(const ReviewedWorkItem& item) {
    JsonObjectBuilder record;
    // Setting id before the day fields is harmless: the encoder sorts an object's members by key.
    record.set("id", JsonValue::identifier(item.id()));
    setDay(record, item.day(), "dayID", "dayStart", "timeZoneIdentifier");
    return record.set("start", JsonValue::date(item.start()))
        .set("end", JsonValue::date(item.end()))
        .set("origin", raw(item.origin()))
        .set("assignment", assignmentRecord(item.assignment()))
        .setIfPresent("description", item.description(), text)
        .set("disposition", raw(item.disposition()))
        .set("slices", arrayOf(item.slices(),
                               [](const ReviewedSourceSlice& slice) {
                                   return JsonObjectBuilder()
                                       .set("segmentID", JsonValue::identifier(slice.segmentID))
                                       .set("start", JsonValue::date(slice.start))
                                       .set("end", JsonValue::date(slice.end))
                                       .build();
                               }))
        .build();
}

JsonValue dayApprovalRecord(const ReviewedDayApproval& approval) {
    JsonObjectBuilder record;
    setDay(record, approval.day, "dayID", "dayStart", "timeZoneIdentifier");
    return record.set("revision", text(approval.revision.value))
        .set("approvedAt", JsonValue::date(approval.approvedAt))
        .build();
}

JsonValue clientRecord(const Client& client) {
    // colorHex is written only when the client has a colour, as the text that hex() gives.
    return JsonObjectBuilder()
        .set("id", JsonValue::identifier(client.id))
        .set("name", text(client.name))
        .set("isArchived", JsonValue::boolean(client.isArchived))
        .setIfPresent("colorHex", client.color,
                      [](const ClientColor& color) { return text(color.hex()); })
        .build();
}

JsonValue projectRecord(const Project& project) {
    return JsonObjectBuilder()
        .set("id", JsonValue::identifier(project.id))
        .set("clientID", JsonValue::identifier(project.clientID))
        .set("name", text(project.name))
        .set("defaultBillable", JsonValue::boolean(project.defaultBillable))
        .set("isArchived", JsonValue::boolean(project.isArchived))
        .build();
}

// Rules are written with their match criteria nested; billableOverride appears only when the rule
// overrides the project's default.
JsonValue attributionRuleRecord(const AttributionRule& rule) {
    return JsonObjectBuilder()
        .set("id", JsonValue::identifier(rule.id))
        .set("isEnabled", JsonValue::boolean(rule.isEnabled))
        .set("priority", JsonValue::integer(rule.priority))
        .set("match", matchRecord(rule.match))
        .set("clientID", JsonValue::identifier(rule.clientID))
        .set("projectID", JsonValue::identifier(rule.projectID))
        .setIfPresent("billableOverride", rule.billableOverride, JsonValue::boolean)
        .build();
}

JsonValue exclusionRuleRecord(const ExclusionRule& rule) {
    return JsonObjectBuilder()
        .set("id", JsonValue::identifier(rule.id))
        .set("isEnabled", JsonValue::boolean(rule.isEnabled))
        .set("priority", JsonValue::integer(rule.priority))
        .set("match", matchRecord(rule.match))
        .build();
}

JsonValue clientBillingRecord(const QUuid& clientID, const ClientBillingDefaults& defaults) {
    return billingRecord("clientID", clientID, defaults);
}

JsonValue projectBillingRecord(const QUuid& projectID, const ProjectBillingOverrides& overrides) {
    return billingRecord("projectID", projectID, overrides);
}

JsonValue billingSettingsRecord(const BillingSettings& settings) {
    return JsonObjectBuilder()
        .setIfPresent("currencyCode", settings.currency,
                      [](const BillingCurrency& currency) { return text(currency.code()); })
        .setIfPresent("defaultRounding", settings.defaultRounding, raw<RoundingPolicy>)
        .build();
}

JsonValue snapshotRecord(const ExportSnapshot& snapshot) {
    JsonObjectBuilder record;
    // Carries the snapshot's range as two day groups, the lines and day revisions in their stored
    // order, and the totals nested.
    record.set("id", JsonValue::identifier(snapshot.id))
        .set("createdAt", JsonValue::date(snapshot.createdAt))
        .set("format", raw(snapshot.format))
        .set("mode", raw(snapshot.mode))
        .set("fields", fieldRecord(snapshot.fields));
    setDay(record, snapshot.rangeStart, "rangeStartDayID", "rangeStart",
           "rangeStartTimeZoneIdentifier");
    setDay(record, snapshot.rangeEnd, "rangeEndDayID", "rangeEnd", "rangeEndTimeZoneIdentifier");
    return record.setIfPresent("clientFilterID", snapshot.clientFilterID, JsonValue::identifier)
        .setIfPresent("clientFilterName", snapshot.clientFilterName, text)
        .setIfPresent("projectFilterID", snapshot.projectFilterID, JsonValue::identifier)
        .setIfPresent("projectFilterName", snapshot.projectFilterName, text)
        .set("lines", arrayOf(snapshot.lines, lineRecord))
        .set("days", arrayOf(snapshot.days, dayRevisionRecord))
        .set("totals", totalsRecord(snapshot.totals))
        .build();
}

namespace {

// Writes the members of one object in the order given, which must be their keys' order.
class MemberWriter {
public:
    // The constructor writes '{' at once, so a MemberWriter must be created exactly where the
    // object's value belongs, at the same depth as that value.
    MemberWriter(QByteArray& out, int depth) : m_out(out), m_depth(depth) { m_out.append('{'); }

    // Writes the separator, the indent and the quoted key, then returns the buffer so the caller
    // appends the value. The key goes out unescaped, so it must be a plain name that needs no
    // escape.
    QByteArray& key(std::string_view key) {
        if (!m_first)
            m_out.append(',');
        m_first = false;
        json::appendNewline(m_out, m_depth + 1);
        m_out.append('"');
        m_out.append(key.data(), qsizetype(key.size()));
        m_out.append("\" : ", 4);
        return m_out;
    }
    // Must be called once, after the last key; an object with no members closes as "{}".
    void end() {
        if (!m_first)
            json::appendNewline(m_out, m_depth);
        m_out.append('}');
    }

private:
    QByteArray& m_out;
    int m_depth;
    bool m_first = true;
};

template <typename E> void appendRaw(QByteArray& out, E value) {
    // The enum's numeric value indexes RawTexts<E>::values, so that table's order must follow the
    // enum's.
    json::appendText(out, RawTexts<E>::values[static_cast<size_t>(value)]);
}

void appendBoolean(QByteArray& out, bool value) {
    out.append(value ? "true" : "false");
}

} // namespace

// Writes a segment straight into the text. Nothing sorts these members, so they are written by
// hand in code-point key order: application, browserDomain, context, end, evidence, gapReason, id,
// kind, origin, start, timeZoneIdentifier, timeZoneSecondsFromGMT. Absent optional members are
// skipped.
void appendSegmentRecord(QByteArray& out, const ActivitySegment& segment, int depth) {
    MemberWriter record(out, depth);
    if (segment.application) {
        MemberWriter application(record.key("application"), depth + 1);
        json::appendText(application.key("bundleIdentifier"),
                         segment.application->bundleIdentifier);
        json::appendText(application.key("displayName"), segment.application->displayName);
        application.end();
    }
    if (segment.browserDomain)
        json::appendText(record.key("browserDomain"), segment.browserDomain->host());
    {
        MemberWriter context(record.key("context"), depth + 1);
        switch (segment.context.kind) {
        case FocusedContext::Kind::windowTitle:
            json::appendText(context.key("kind"), std::string_view("window"));
            json::appendText(context.key("text"), segment.context.text);
            break;
        case FocusedContext::Kind::documentTitle:
            json::appendText(context.key("kind"), std::string_view("document"));
            json::appendText(context.key("text"), segment.context.text);
            break;
        case FocusedContext::Kind::none:
            json::appendText(context.key("kind"), std::string_view("none"));
            break;
        }
        context.end();
    }
    // end and start go out as numbers of Unix seconds through appendNumber, so whole seconds carry
    // no fraction.
    json::appendNumber(record.key("end"), segment.end.unixSeconds());
    appendRaw(record.key("evidence"), segment.evidence);
    if (segment.gapReason)
        appendRaw(record.key("gapReason"), *segment.gapReason);
    json::appendIdentifier(record.key("id"), segment.id);
    appendRaw(record.key("kind"), segment.kind);
    appendRaw(record.key("origin"), segment.origin);
    json::appendNumber(record.key("start"), segment.start.unixSeconds());
    json::appendText(record.key("timeZoneIdentifier"), segment.timeZone.identifier);
    record.key("timeZoneSecondsFromGMT")
        .append(QByteArray::number(segment.timeZone.secondsFromGMT));
    record.end();
}

// Same text approach as segments: the assignment keys go clientID, isBillable, projectID, and the
// top-level keys go assignment, isConfirmed, isIgnored, segmentID.
void appendSegmentReviewRecord(QByteArray& out, const QUuid& segmentID, const SegmentReview& review,
                               int depth) {
    MemberWriter record(out, depth);
    if (review.assignment) {
        MemberWriter assignment(record.key("assignment"), depth + 1);
        json::appendIdentifier(assignment.key("clientID"), review.assignment->clientID);
        appendBoolean(assignment.key("isBillable"), review.assignment->isBillable);
        json::appendIdentifier(assignment.key("projectID"), review.assignment->projectID);
        assignment.end();
    }
    appendBoolean(record.key("isConfirmed"), review.isConfirmed);
    appendBoolean(record.key("isIgnored"), review.isIgnored);
    json::appendIdentifier(record.key("segmentID"), segmentID);
    record.end();
}

// Checks the stores in a fixed order and names only the first missing one; it runs before anything
// is read or written.
void requireStores(ActivitySegmentRepository* segments, PersistentReviewStore* reviewStore,
                   BillingRepository* billingStore) {
    using Store = ActivityDataExportProblem::Store;
    if (!segments)
        throw ActivityDataExportProblem::storeUnavailable(Store::recordedActivity);
    if (!reviewStore)
        throw ActivityDataExportProblem::storeUnavailable(Store::review);
    if (!billingStore)
        throw ActivityDataExportProblem::storeUnavailable(Store::billing);
}

namespace {

// How many segments, or segment reviews, one read brings: a few megabytes at most.
constexpr int kStretch = 4096;
// The text written before it goes to the device.
constexpr qsizetype kFlushBytes = 1 << 20;

// The document's text on its way to the device, written out a megabyte at a time.
class DocumentOutput {
public:
    // Reserves the flush threshold plus 64 KiB of headroom, since the size is only checked after a
    // whole member or stretch, so the text can pass the threshold before it is flushed.
    explicit DocumentOutput(QIODevice& device) : m_device(device) {
        m_text.reserve(kFlushBytes + (64 << 10));
    }

    QByteArray& text() { return m_text; }
    void append(const char* text) { m_text.append(text); }

    // The opening of the member `key` of the document's top level.
    void member(const QString& key, bool first) {
        // Top-level keys sit two spaces in, matching how JsonValue indents depth 1; they are fixed
        // ASCII names and are written unescaped.
        m_text.append(first ? "\n  " : ",\n  ");
        m_text.append('"');
        m_text.append(key.toUtf8());
        m_text.append("\" : ");
    }
    // One value of the top level.
    void value(const JsonValue& value) { value.encode(m_text, 1); }
    // One element of a list at the top level, written as JsonValue writes an array's.
    void element(const JsonValue& value, bool first) {
        // Elements sit at depth 2, four spaces in, as JsonValue would place them inside a depth-1
        // array.
        startElement(first);
        value.encode(m_text, 2);
    }
    void startElement(bool first) { m_text.append(first ? "\n    " : ",\n    "); }
    // An empty list closes as "[]", the same as JsonValue writes an empty array.
    void endList(bool empty) { m_text.append(empty ? "]" : "\n  ]"); }

    void flushIfFull() {
        if (m_text.size() >= kFlushBytes)
            flush();
    }
    // A short write throws with the device's error and leaves the text unflushed; a full write
    // empties the buffer for reuse.
    void flush() {
        if (m_text.isEmpty())
            return;
        if (m_device.write(m_text) != m_text.size())
            throw ActivityDataExportProblem::write(m_device.errorString());
        m_text.clear();
    }

private:
    QIODevice& m_device;
    QByteArray m_text;
};

template <typename T, typename Convert>
void writeList(DocumentOutput& out, const QList<T>& values, Convert convert) {
    // Opens the list itself; each element is converted to a JsonValue and encoded right after it
    // is made.
    out.append("[");
    bool first = true;
    for (const auto& value : values) {
        out.element(convert(value), first);
        first = false;
    }
    out.endList(first);
}

QCoro::Task<QList<ActivitySegment>> noSegments() {
    // An already-finished empty result, used as the next read after a short stretch, so the loop
    // ends without another store read.
    co_return QList<ActivitySegment>{};
}

void checkCancellation(const Progress& progress) {
    if (progress.cancellation.isCancelled())
        throw Cancelled();
}

} // namespace

// The order of steps: the stores are checked, then the time and version are taken, then each
// top-level member is read and written in key order, and progress goes from 0 to 1 only if every
// member succeeds.
QCoro::Task<void> writeExportData(ActivitySegmentRepository* segments,
                                  PersistentReviewStore* reviewStore,
                                  BillingRepository* billingStore, const TimeSource& clock,
                                  QIODevice& device, Progress progress) {
    requireStores(segments, reviewStore, billingStore);
    // The time is taken before any store read, so the whole document is stamped with one value.
    const Instant exportedAt = clock.now();
    const QString appVersion = appVersionString();
    DocumentOutput out(device);
    // Skipped when no callback is set; shares outside 0 to 1 are clamped.
    const auto report = [&progress](double share) {
        if (progress.report)
            progress.report(std::clamp(share, 0.0, 1.0));
    };
    report(0);

    // The members in the order of their keys' code points, as every object of the document.
    using Write = std::function<QCoro::Task<>()>;
    // Each entry pairs a key with a coroutine that reads its data and writes its value; they run
    // later, after sorting, so registration order does not set the read order.
    std::vector<std::pair<QString, Write>> members;
    const auto add = [&members](const char* key, Write write) {
        members.emplace_back(QString::fromLatin1(key), std::move(write));
    };
    // A whole list is read at once, ordered, then written. The writers capture `out` by reference,
    // which holds because they all run inside this coroutine's frame.
    const auto whole = [&](const char* key, auto read, auto convert, auto order) {
        add(key, [&out, read, convert, order]() -> QCoro::Task<> {
            auto values = co_await read();
            order(values);
            writeList(out, values, convert);
        });
    };
    const auto byName = [](auto& values) { sortBy(values, nameThenIdentifier); };
    const auto byPriority = [](auto& values) { sortBy(values, priorityThenIdentifier); };
    // Billing maps arrive as hashes and are ordered by identifier text before writing.
    const auto billingList = [&](const char* key, auto read, auto convert) {
        add(key, [&out, read, convert]() -> QCoro::Task<> {
            const auto entries = byIdentifier(co_await read());
            writeList(out, entries,
                      [&](const auto& entry) { return convert(entry.first, entry.second); });
        });
    };

    // formatVersion is always 1 for this layout.
    add("formatVersion", [&]() -> QCoro::Task<> {
        out.value(JsonValue::integer(1));
        co_return;
    });
    add("appVersion", [&]() -> QCoro::Task<> {
        out.value(text(appVersion));
        co_return;
    });
    add("exportedAt", [&]() -> QCoro::Task<> {
        out.value(JsonValue::date(exportedAt));
        co_return;
    });
    add("segments", [&]() -> QCoro::Task<> {
        // The recorded range serves only for progress; without it the segments write with no
        // progress reports.
        const std::optional<DateInterval> range = co_await segments->recordedRange();
        out.append("[");
        bool first = true;
        QList<ActivitySegment> stretch =
            co_await segments->segmentsInStartOrder(std::nullopt, kStretch);
        while (!stretch.isEmpty()) {
            checkCancellation(progress);
            // The last segment's start and identifier form the cursor for the next read.
            const SegmentPosition last{stretch.last().start, stretch.last().id};
            // A full stretch means there may be more. With 10000 segments the reads bring 4096,
            // 4096, then 1808, and the short one ends the loop; with exactly 8192, a third read
            // comes back empty.
            const bool more = stretch.size() == kStretch;
            // Read on the store's worker while this stretch is written here.
            QCoro::Task<QList<ActivitySegment>> next =
                more ? segments->segmentsInStartOrder(last, kStretch) : noSegments();
            for (const ActivitySegment& segment : std::as_const(stretch)) {
                out.startElement(first);
                appendSegmentRecord(out.text(), segment, 2);
                first = false;
            }
            out.flushIfFull();
            // Progress is how far the last start lies through the recorded range: for a range
            // 0..1000 s and a last start of 250 s, the share is 0.25.
            if (range && range->duration() > 0)
                report((last.start - range->start) / range->duration());
            QList<ActivitySegment> following = co_await next;
            stretch = std::move(following);
        }
        out.endList(first);
    });
    add("segmentReviews", [&]() -> QCoro::Task<> {
        out.append("[");
        bool first = true;
        std::optional<QUuid> after;
        // A do-while, so at least one read happens even with no reviews; the loop ends when the
        // store reports no last identifier.
        do {
            checkCancellation(progress);
            const PersistentReviewStore::SegmentReviewStretch stretch =
                co_await reviewStore->segmentReviewsInIdentifierOrder(after, kStretch);
            for (const auto& [segmentID, review] : stretch.reviews) {
                out.startElement(first);
                appendSegmentReviewRecord(out.text(), segmentID, review, 2);
                first = false;
            }
            out.flushIfFull();
            after = stretch.lastRead;
        } while (after);
        out.endList(first);
    });
    whole(
        "reviewedItems", [&] { return reviewStore->reviewedItems(allTime()); }, reviewedItemRecord,
        [](QList<ReviewedWorkItem>& items) {
            sortBy(items, [](const ReviewedWorkItem& a, const ReviewedWorkItem& b) {
                return startThenIdentifier(a, b, a.start(), b.start());
            });
        });
    whole(
        "dayApprovals", [&] { return reviewStore->approvals(); }, dayApprovalRecord,
        [](QList<ReviewedDayApproval>& approvals) {
            sortBy(approvals, [](const ReviewedDayApproval& a, const ReviewedDayApproval& b) {
                return codePointLess(a.day.id(), b.day.id());
            });
        });
    whole(
        "clients", [&] { return reviewStore->fetchClients(); }, clientRecord, byName);
    whole(
        "projects", [&] { return reviewStore->fetchProjects(); }, projectRecord, byName);
    whole(
        "attributionRules", [&] { return reviewStore->fetchAttributionRules(); },
        attributionRuleRecord, byPriority);
    whole(
        "exclusionRules", [&] { return reviewStore->fetchExclusionRules(); }, exclusionRuleRecord,
        byPriority);
    billingList(
        "clientBilling", [&] { return billingStore->clientBilling(); }, clientBillingRecord);
    billingList(
        "projectBilling", [&] { return billingStore->projectBilling(); }, projectBillingRecord);
    // A single object rather than a list, so it is written through value.
    add("billingSettings", [&]() -> QCoro::Task<> {
        out.value(billingSettingsRecord(co_await billingStore->billingSettings()));
    });
    whole(
        "exportSnapshots", [&] { return billingStore->exportSnapshots(allTime()); }, snapshotRecord,
        [](QList<ExportSnapshot>& snapshots) {
            sortBy(snapshots, [](const ExportSnapshot& a, const ExportSnapshot& b) {
                return a.createdAt != b.createdAt ? a.createdAt < b.createdAt
                                                  : uuidTextLess(a.id, b.id);
            });
        });
    // After sorting, the keys run appVersion, attributionRules, billingSettings, clientBilling,
    // clients, dayApprovals, exclusionRules, exportSnapshots, exportedAt, formatVersion,
    // projectBilling, projects, reviewedItems, segmentReviews, segments, and the stores are read
    // in that order.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });

    out.append("{");
    bool first = true;
    for (const auto& [key, write] : members) {
        // Cancellation is checked before each member, and text is flushed after each, so a
        // cancelled export stops between members.
        checkCancellation(progress);
        out.member(key, first);
        first = false;
        co_await write();
        out.flushIfFull();
    }
    // The closing newline matches the one encoded() puts after a root value.
    out.append("\n}\n");
    // The final flush pushes out whatever stayed below the threshold.
    out.flush();
    report(1);
}

QCoro::Task<QByteArray> makeExportData(ActivitySegmentRepository* segments,
                                       PersistentReviewStore* reviewStore,
                                       BillingRepository* billingStore, const TimeSource& clock) {
    // The whole document builds in memory through a QBuffer; the default Progress has no report
    // callback, so nothing is reported.
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    Progress none;
    co_await writeExportData(segments, reviewStore, billingStore, clock, buffer, std::move(none));
    co_return document;
}

} // namespace marrowby::ActivityDataExport
