/*
 * Builds a single JSON export of everything the recorded-activity, review and billing stores hold.
 * makeExportData first checks that all three stores exist, then fetches every collection over an
 * unbounded interval and hands the results to buildDocument. buildDocument sorts each collection
 * by a fixed key with an identifier tiebreak, so the same stored data always encodes to the same
 * bytes apart from the version and export time. It then assembles the top-level object from
 * per-type record functions. The long top-level lists are streamed, so each record is built only
 * while it is encoded; the small nested lists are built whole.
 */
#include "data/ActivityDataExport.h"

#include "data/ActivityDataExportProblem.h"
#include "domain/TextFormats.h"
#include "store/ActivitySegmentRepository.h"
#include "store/BillingRepository.h"
#include "store/PersistentReviewStore.h"

#include <QCoreApplication>
#include <algorithm>

namespace marrowby::ActivityDataExport {

// The static interval runs from distant past to distant future and is built once. Every fetch that
// takes an interval gets it, so no record is filtered out by date.
DateInterval allTime() {
    static const DateInterval interval{Instant::distantPast(), Instant::distantFuture()};
    return interval;
}

// Falls back to "0" when no application instance exists or its version is empty, so the appVersion
// key always carries non-empty text.
QString appVersionString() {
    const QString version =
        QCoreApplication::instance() ? QCoreApplication::applicationVersion() : QString();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

namespace {

// A named function rather than a direct call, so it can be passed as the converter to setIfPresent
// and arrayOf.
JsonValue text(const QString& value) {
    return JsonValue::text(value);
}
// Writes an enumeration as the text of its rawValue. The explicit form, such as
// raw<RoundingPolicy>, names one instantiation so it can be passed as a converter.
template <typename E> JsonValue raw(E value) {
    return JsonValue::text(rawValue(value));
}

// The three keys every record of a day carries.
void setDay(JsonObjectBuilder& record, const LocalDay& day, const char* idKey, const char* startKey,
            const char* zoneKey) {
    // The caller chooses the key names. Items and approvals use dayID, dayStart and
    // timeZoneIdentifier, while a snapshot writes its range start and end with prefixed names.
    record.set(idKey, text(day.id()))
        .set(startKey, JsonValue::date(day.start))
        .set(zoneKey, text(day.timeZoneIdentifier));
}

JsonValue assignmentRecord(const AttributionAssignment& assignment) {
    return JsonObjectBuilder()
        .set("clientID", JsonValue::identifier(assignment.clientID))
        .set("projectID", JsonValue::identifier(assignment.projectID))
        .set("isBillable", JsonValue::boolean(assignment.isBillable))
        .build();
}

// Each criterion key appears only when the match has that criterion; an absent one is left out
// rather than written as null. A match with no criteria becomes an empty object.
JsonValue matchRecord(const RuleMatch& match) {
    return JsonObjectBuilder()
        .setIfPresent("applicationBundleIdentifier", match.applicationBundleIdentifier(), text)
        .setIfPresent("browserDomain", match.browserDomain(),
                      [](const BrowserDomain& domain) { return text(domain.host()); })
        .setIfPresent("titleContains", match.titleContains(), text)
        .build();
}

// Shared by client defaults and project overrides, which only need optional hourlyRate and
// rounding members. The caller names the identifier key, clientID or projectID.
template <typename Billing>
JsonValue billingRecord(const char* idKey, const QUuid& id, const Billing& billing) {
    return JsonObjectBuilder()
        .set(idKey, JsonValue::identifier(id))
        .setIfPresent("hourlyRate", billing.hourlyRate, JsonValue::decimal)
        .setIfPresent("rounding", billing.rounding, raw<RoundingPolicy>)
        .build();
}

// Every flag is written, including false ones, so a reader sees the full field choice of the
// snapshot.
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

// Description, rate, amount and currency are omitted when absent, so an unpriced line has no
// hourlyRate or amount keys. Rounding is always present.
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

// Builds the whole array in memory. It is used for nested lists that live inside one record,
// namely reviewed-item slices and snapshot lines and days.
template <typename T, typename Convert> JsonValue arrayOf(const QList<T>& values, Convert convert) {
    JsonValue::Array elements;
    elements.reserve(size_t(values.size()));
    for (const auto& value : values)
        elements.push_back(convert(value));
    return JsonValue::array(std::move(elements));
}

// A long list written record by record: each record exists only while it is written.
template <typename T, typename Convert>
JsonValue streamed(const QList<T>& values, Convert convert) {
    // The callback captures the list by reference, so the list must stay alive until the document
    // is encoded. In buildDocument the sorted contents and identifier lists are all locals that
    // outlive encoded(). The converter is captured by value.
    return JsonValue::array([&values, convert](const JsonValue::Emit& add) {
        for (const auto& value : values)
            add(convert(value));
    });
}

// Plain text order of names: code points after canonical composition.
bool nameLess(const QString& a, const QString& b) {
    // Normalising to NFC before comparing code points makes a precomposed and a decomposed
    // spelling of the same name compare equal; for example, "é" as one code point and "e" followed
    // by a combining accent give no order either way.
    return codePointLess(a.normalized(QString::NormalizationForm_C),
                         b.normalized(QString::NormalizationForm_C));
}

template <typename T, typename Less> void sortBy(QList<T>& values, Less less) {
    // A stable sort keeps elements that compare equal in their fetched order. This matters for day
    // approvals, whose comparator has no identifier tiebreak.
    std::stable_sort(values.begin(), values.end(), less);
}

// Turns a hash into a list sorted by identifier text, because QHash iteration order is not fixed.
// Without it, the segment review and billing sections could change order between exports of the
// same data.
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
    // The starts are passed separately because the caller reads them through accessor methods.
    // Equal starts fall back to identifier text.
    return startA != startB ? startA < startB : uuidTextLess(a.id(), b.id());
}

} // namespace

// The focused context becomes a nested object. Window and document contexts carry kind plus text,
// while "none" carries only the kind.
JsonValue segmentRecord(const ActivitySegment& segment) {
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
    // The time zone is written both as its identifier and as its fixed offset in seconds, next to
    // the segment's raw kind, evidence and origin.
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

// The segment identifier comes separately because reviews are keyed by segment ID in the store's
// hash. An unassigned review simply lacks the assignment key.
JsonValue segmentReviewRecord(const QUuid& segmentID, const SegmentReview& review) {
    return JsonObjectBuilder()
        .set("segmentID", JsonValue::identifier(segmentID))
        .setIfPresent("assignment", review.assignment, assignmentRecord)
        .set("isIgnored", JsonValue::boolean(review.isIgnored))
        .set("isConfirmed", JsonValue::boolean(review.isConfirmed))
        .build();
}

// Unlike a segment review, a reviewed item always has an assignment, so it is written with set
// rather than setIfPresent. Its slices go into a whole nested array of segment IDs with start and
// end.
JsonValue reviewedItemRecord(const ReviewedWorkItem& item) {
    JsonObjectBuilder record;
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

// The revision is written as the text of its value, after the three day keys from setDay.
JsonValue dayApprovalRecord(const ReviewedDayApproval& approval) {
    JsonObjectBuilder record;
    setDay(record, approval.day, "dayID", "dayStart", "timeZoneIdentifier");
    return record.set("revision", text(approval.revision.value))
        .set("approvedAt", JsonValue::date(approval.approvedAt))
        .build();
}

// colorHex is omitted for a client without a color.
JsonValue clientRecord(const Client& client) {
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

// Shares the identifier, enabled flag, priority and match layout with exclusion rules. An
// attribution rule also adds its target and an optional billable override.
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

// Thin wrapper that fixes the identifier key for client billing defaults.
JsonValue clientBillingRecord(const QUuid& clientID, const ClientBillingDefaults& defaults) {
    return billingRecord("clientID", clientID, defaults);
}

// Thin wrapper that fixes the identifier key for project billing overrides.
JsonValue projectBillingRecord(const QUuid& projectID, const ProjectBillingOverrides& overrides) {
    return billingRecord("projectID", projectID, overrides);
}

// Both settings are optional, so a store with neither set writes an empty object.
JsonValue billingSettingsRecord(const BillingSettings& settings) {
    return JsonObjectBuilder()
        .setIfPresent("currencyCode", settings.currency,
                      [](const BillingCurrency& currency) { return text(currency.code()); })
        .setIfPresent("defaultRounding", settings.defaultRounding, raw<RoundingPolicy>)
        .build();
}

// The range start and end use prefixed day keys, so one record can hold both. The client and
// project filter IDs and names are each optional on their own.
JsonValue snapshotRecord(const ExportSnapshot& snapshot) {
    JsonObjectBuilder record;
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

// Takes the contents by value so each list can be sorted in place without touching the caller's
// data.
QByteArray buildDocument(StoreContents contents, const QString& appVersion, Instant exportedAt) {
    sortBy(contents.segments, [](const ActivitySegment& a, const ActivitySegment& b) {
        return a.start != b.start ? a.start < b.start : uuidTextLess(a.id, b.id);
    });
    const auto reviews = byIdentifier(contents.segmentReviews);
    sortBy(contents.reviewedItems, [](const ReviewedWorkItem& a, const ReviewedWorkItem& b) {
        return startThenIdentifier(a, b, a.start(), b.start());
    });
    // Approvals are ordered by day ID code points alone. Two approvals for the same day keep their
    // fetched order through the stable sort.
    sortBy(contents.dayApprovals, [](const ReviewedDayApproval& a, const ReviewedDayApproval& b) {
        return codePointLess(a.day.id(), b.day.id());
    });
    // The first check skips normalisation when the names are byte-equal. If names differ but are
    // equal after NFC, neither nameLess call is true, so the order falls to identifier text;
    // "Café" spelled composed and decomposed is ordered by ID.
    const auto byName = [](const auto& a, const auto& b) {
        if (a.name != b.name) {
            if (nameLess(a.name, b.name))
                return true;
            if (nameLess(b.name, a.name))
                return false;
        }
        return uuidTextLess(a.id, b.id);
    };
    sortBy(contents.clients, byName);
    sortBy(contents.projects, byName);
    // Lower priority numbers come first, with ties broken by identifier text. Attribution and
    // exclusion rules share this comparator.
    const auto byPriority = [](const auto& a, const auto& b) {
        return a.priority != b.priority ? a.priority < b.priority : uuidTextLess(a.id, b.id);
    };
    sortBy(contents.attributionRules, byPriority);
    sortBy(contents.exclusionRules, byPriority);
    const auto clientBilling = byIdentifier(contents.clientBilling);
    const auto projectBilling = byIdentifier(contents.projectBilling);
    // Snapshots are ordered by creation time, with ties broken by identifier text.
    sortBy(contents.exportSnapshots, [](const ExportSnapshot& a, const ExportSnapshot& b) {
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : uuidTextLess(a.id, b.id);
    });

    // The key order written here is the order in the encoded document. formatVersion is fixed at
    // 1.
    const JsonValue document =
        JsonObjectBuilder()
            .set("formatVersion", JsonValue::integer(1))
            .set("appVersion", text(appVersion))
            .set("exportedAt", JsonValue::date(exportedAt))
            .set("segments", streamed(contents.segments, segmentRecord))
            .set("segmentReviews", streamed(reviews,
                                            [](const auto& entry) {
                                                return segmentReviewRecord(entry.first,
                                                                           entry.second);
                                            }))
            .set("reviewedItems", streamed(contents.reviewedItems, reviewedItemRecord))
            .set("dayApprovals", streamed(contents.dayApprovals, dayApprovalRecord))
            .set("clients", streamed(contents.clients, clientRecord))
            .set("projects", streamed(contents.projects, projectRecord))
            .set("attributionRules", streamed(contents.attributionRules, attributionRuleRecord))
            .set("exclusionRules", streamed(contents.exclusionRules, exclusionRuleRecord))
            .set("clientBilling", streamed(clientBilling,
                                           [](const auto& entry) {
                                               return clientBillingRecord(entry.first,
                                                                          entry.second);
                                           }))
            .set("projectBilling", streamed(projectBilling,
                                            [](const auto& entry) {
                                                return projectBillingRecord(entry.first,
                                                                            entry.second);
                                            }))
            .set("billingSettings", billingSettingsRecord(contents.billingSettings))
            .set("exportSnapshots", streamed(contents.exportSnapshots, snapshotRecord))
            .build();
    // Encoding runs every streamed callback, which reads contents, reviews, clientBilling and
    // projectBilling. All of these are still in scope at this point.
    return document.encoded();
}

// The three store checks run before any fetch. A missing store throws a storeUnavailable problem
// naming the first one missing, in the order recorded activity, review, billing.
QCoro::Task<QByteArray> makeExportData(ActivitySegmentRepository* segments,
                                       PersistentReviewStore* reviewStore,
                                       BillingRepository* billingStore, const TimeSource& clock) {
    using Store = ActivityDataExportProblem::Store;
    if (!segments)
        throw ActivityDataExportProblem::storeUnavailable(Store::recordedActivity);
    if (!reviewStore)
        throw ActivityDataExportProblem::storeUnavailable(Store::review);
    if (!billingStore)
        throw ActivityDataExportProblem::storeUnavailable(Store::billing);

    // The fetches are awaited one after another. If any fetch throws, the exception leaves the
    // task and no document is built.
    StoreContents contents;
    contents.segments = co_await segments->segments(allTime());
    contents.segmentReviews = co_await reviewStore->fetchSegmentReviews();
    contents.reviewedItems = co_await reviewStore->reviewedItems(allTime());
    contents.dayApprovals = co_await reviewStore->approvals();
    contents.clients = co_await reviewStore->fetchClients();
    contents.projects = co_await reviewStore->fetchProjects();
    contents.attributionRules = co_await reviewStore->fetchAttributionRules();
    contents.exclusionRules = co_await reviewStore->fetchExclusionRules();
    contents.billingSettings = co_await billingStore->billingSettings();
    contents.clientBilling = co_await billingStore->clientBilling();
    contents.projectBilling = co_await billingStore->projectBilling();
    contents.exportSnapshots = co_await billingStore->exportSnapshots(allTime());
    // The clock is read only after every fetch has finished, so exportedAt is never earlier than
    // the data it covers.
    co_return buildDocument(std::move(contents), appVersionString(), clock.now());
}

} // namespace marrowby::ActivityDataExport
