// The full data export of one and of five years of recorded work (about 500,000 segments a
// year, with their reviews, reviewed items and approvals, a client directory, rules and
// billing), read from a store on disk and written to a file. Each export is measured in
// processor time and in the peak memory it adds, beside a floor: a minimal streaming writer of
// the same JSON that reads the bulk of it (segments and their reviews) straight through
// SQLite's C interface. The file must stay byte for byte what it was (its digest).

#include "BenchData.h"
#include "BenchGoal.h"

#include "data/engine/ActivityDataExport.h"
#include "data/engine/ActivityDataExportFile.h"
#include "domain/DayRevision.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"
#include "support/FixedTimeSource.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <charconv>
#include <cstdio>
#include <sqlite3.h>

using namespace marrowby;
using namespace marrowby::bench;
using marrowby::test::awaitTask;

namespace {

constexpr int kDaysPerYear = 250;           // working days of a year
constexpr int kSegmentsPerDay = 2'000;      // 500,000 segments a year
constexpr double kFirstDay = 757'382'400.0; // 2025-01-01T00:00:00Z
const QString kZone = QStringLiteral("Europe/Berlin");
const Instant kExportedAt(kFirstDay + 2000 * 86'400.0);

// The digests of the file today's writer makes of each store.
const char* expectedDigest(int years) {
    return years == 1 ? "77bd50dba7b4e82c" : "344a3b16315d54fa";
}

struct Years {
    QTemporaryDir directory;
    QString storePath = directory.filePath(QStringLiteral("Marrowby.store"));
    std::shared_ptr<StoreContainer> container = StoreContainer::openFile(storePath);
    PersistentActivitySegmentRepository segments{container};
    PersistentReviewStore review{container};

    explicit Years(int years) {
        SeededPick pick(31);
        const auto applications = numberedApplications(40);
        const double length = 8 * 3600.0 / kSegmentsPerDay; // an eight-hour working day
        for (int c = 0; c < 20; ++c) {
            awaitTask(review.saveClient(Client{
                numberedID(0xC, c), QStringLiteral("Client %1").arg(c), false, std::nullopt}));
            awaitTask(
                review.saveProject(Project{numberedID(0xA, c), numberedID(0xC, c),
                                           QStringLiteral("Project %1").arg(c), true, false}));
            awaitTask(review.saveClientBilling(
                ClientBillingDefaults{Decimal::fromPlainText(u"150.00"), RoundingPolicy::exact},
                numberedID(0xC, c)));
            awaitTask(review.saveAttributionRule(
                AttributionRule{numberedID(0xB, c), true, c,
                                *RuleMatch::make(applications[c], std::nullopt, std::nullopt),
                                numberedID(0xC, c), numberedID(0xA, c), std::nullopt}));
        }
        for (int d = 0; d < kDaysPerYear * years; ++d) {
            // Working days only: five of every seven.
            const double dayStart = kFirstDay + (d / 5 * 7 + d % 5) * 86'400.0;
            QList<ActivitySegment> day;
            day.reserve(kSegmentsPerDay);
            QHash<QUuid, SegmentReview> reviews;
            for (int i = 0; i < kSegmentsPerDay; ++i) {
                ActivitySegment s;
                s.id = numberedID(0x5, quint64(d) * kSegmentsPerDay + i);
                s.start = Instant(dayStart + 8 * 3600 + i * length);
                s.end = Instant(dayStart + 8 * 3600 + (i + 1) * length);
                s.timeZone = SegmentTimeZone{kZone, 3600};
                if (!makeIdleOrGap(s, pick(100))) {
                    const QString& application = applications[pick(applications.size())];
                    s.application = ApplicationIdentity{application, application.section('.', -1)};
                    s.context = FocusedContext::windowTitle(
                        QStringLiteral("Quarterly report %1 — notes/draft \"%2\"")
                            .arg(pick(500))
                            .arg(pick(9)));
                    s.evidence = ContextEvidence::applicationAndWindow;
                    if (pick(5) == 0)
                        s.browserDomain =
                            BrowserDomain::fromHost(QStringLiteral("site%1.example").arg(pick(30)));
                }
                if (i % 10 == 0)
                    reviews.insert(s.id,
                                   SegmentReview{AttributionAssignment{numberedID(0xC, 1),
                                                                       numberedID(0xA, 1), true},
                                                 false, true});
                day.append(s);
            }
            awaitTask(segments.saveSegments(day));
            ReviewedLayerMutation mutation;
            mutation.reviewUpserts = reviews;
            const LocalDay localDay{Instant(dayStart - 3600), kZone};
            for (int item = 0; item < 8; ++item) {
                const Instant start(dayStart + (8 + item) * 3600.0);
                mutation.upserts.append(ReviewedWorkItem(
                    numberedID(0x1, quint64(d) * 8 + item), localDay, start, start + 3000,
                    ReviewedItemOrigin::manual,
                    AttributionAssignment{numberedID(0xC, item), numberedID(0xA, item), true},
                    QStringLiteral("Planning"), {}, ReviewedItemDisposition::included,
                    CalendarContext(QTimeZone(kZone.toLatin1()))));
            }
            mutation.approval = ReviewedDayApproval{
                localDay,
                ReviewedDayRevision{QStringLiteral("%1").arg(d, 64, 16, QLatin1Char('0'))},
                Instant(dayStart + 20 * 3600)};
            awaitTask(review.applyReviewedLayerMutation(mutation));
        }
    }
};

// Every store is built once and taken down in main while the application still exists.
std::map<int, std::unique_ptr<Years>> stores;

Years& storeOf(int years) {
    auto& store = stores[years];
    if (!store)
        store = std::make_unique<Years>(years);
    return *store;
}

QString fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// The product's export of the store into `path`.
void exportWithTheApp(Years& store, const QString& path) {
    const test::FixedTimeSource clock(kExportedAt);
    ActivityDataExport::ExportFile file(path);
    ActivityDataExport::Progress none;
    awaitTask(ActivityDataExport::writeExportData(&store.segments, &store.review, &store.review,
                                                  clock, file.device(), std::move(none)));
    file.commit();
}

// The floor: the same JSON written as it is read, with as little in between as possible.
class FloorWriter {
public:
    FloorWriter(Years& store, const QString& path)
        : m_store(store), m_file(std::fopen(path.toLocal8Bit().constData(), "wb")) {
        sqlite3_open_v2(store.storePath.toUtf8().constData(), &m_connection, SQLITE_OPEN_READONLY,
                        nullptr);
    }
    ~FloorWriter() {
        sqlite3_close(m_connection);
        std::fclose(m_file);
    }

    void write() {
        // The small parts through the app's own records; the bulk below by hand.
        auto& review = m_store.review;
        using namespace ActivityDataExport;
        out("{\n  \"appVersion\" : \"0\",\n");
        small("attributionRules", awaitTask(review.fetchAttributionRules()), attributionRuleRecord);
        out("  \"billingSettings\" : ");
        append(billingSettingsRecord(awaitTask(review.billingSettings())), 1);
        out(",\n");
        smallMap("clientBilling", awaitTask(review.clientBilling()), clientBillingRecord);
        small("clients", awaitTask(review.fetchClients()), clientRecord);
        small("dayApprovals", awaitTask(review.approvals()), dayApprovalRecord);
        small("exclusionRules", awaitTask(review.fetchExclusionRules()), exclusionRuleRecord);
        small("exportSnapshots", awaitTask(review.exportSnapshots(allTime())), snapshotRecord);
        out("  \"exportedAt\" : ");
        number(kExportedAt.unixSeconds());
        out(",\n  \"formatVersion\" : 1,\n");
        smallMap("projectBilling", awaitTask(review.projectBilling()), projectBillingRecord);
        small("projects", awaitTask(review.fetchProjects()), projectRecord);
        small("reviewedItems", awaitTask(review.reviewedItems(allTime())), reviewedItemRecord);
        segmentReviews();
        segments();
        out("}\n");
        flush();
    }

private:
    template <typename T, typename Record>
    void small(const char* key, const QList<T>& values, Record record) {
        JsonValue::Array elements;
        for (const T& value : values)
            elements.push_back(record(value));
        member(key, JsonValue::array(std::move(elements)));
    }
    template <typename T, typename Record>
    void smallMap(const char* key, const QHash<QUuid, T>& values, Record record) {
        QList<QUuid> ids = values.keys();
        std::sort(ids.begin(), ids.end(), uuidTextLess);
        JsonValue::Array elements;
        for (const QUuid& id : ids)
            elements.push_back(record(id, values[id]));
        member(key, JsonValue::array(std::move(elements)));
    }
    void member(const char* key, const JsonValue& value) {
        out("  \"");
        out(key);
        out("\" : ");
        append(value, 1);
        out(",\n");
    }
    void append(const JsonValue& value, int depth) {
        QByteArray bytes;
        value.encode(bytes, depth);
        m_buffer.append(bytes);
    }

    void segmentReviews() {
        out("  \"segmentReviews\" : [");
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_connection,
                           "SELECT segmentID, assignedClientID, assignedProjectID, "
                           "assignedBillable, isIgnored, isConfirmed FROM SegmentReviewEntity "
                           "ORDER BY segmentID",
                           -1, &select, nullptr);
        bool first = true;
        while (sqlite3_step(select) == SQLITE_ROW) {
            out(first ? "\n    {\n" : ",\n    {\n");
            first = false;
            if (sqlite3_column_type(select, 1) != SQLITE_NULL) {
                out("      \"assignment\" : {\n        \"clientID\" : ");
                text(select, 1);
                out(",\n        \"isBillable\" : ");
                out(sqlite3_column_int(select, 3) ? "true" : "false");
                out(",\n        \"projectID\" : ");
                text(select, 2);
                out("\n      },\n");
            }
            out("      \"isConfirmed\" : ");
            out(sqlite3_column_int(select, 5) ? "true" : "false");
            out(",\n      \"isIgnored\" : ");
            out(sqlite3_column_int(select, 4) ? "true" : "false");
            out(",\n      \"segmentID\" : ");
            text(select, 0);
            out("\n    }");
        }
        sqlite3_finalize(select);
        out(first ? "],\n" : "\n  ],\n");
    }

    void segments() {
        out("  \"segments\" : [");
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(
            m_connection,
            "SELECT s.id, s.start, s.\"end\", s.kindRaw, s.gapReasonRaw, s.bundleIdentifier, "
            "s.applicationName, s.contextKindRaw, s.contextTitle, s.evidenceRaw, s.originRaw, "
            "s.timeZoneIdentifier, s.utcOffsetSeconds, d.host FROM ActivitySegmentEntity AS s "
            "LEFT JOIN SegmentBrowserDomainEntity AS d ON d.segmentID = s.id "
            "ORDER BY s.start, s.id",
            -1, &select, nullptr);
        bool first = true;
        while (sqlite3_step(select) == SQLITE_ROW) {
            out(first ? "\n    {\n" : ",\n    {\n");
            first = false;
            if (sqlite3_column_type(select, 5) != SQLITE_NULL) {
                out("      \"application\" : {\n        \"bundleIdentifier\" : ");
                text(select, 5);
                out(",\n        \"displayName\" : ");
                text(select, sqlite3_column_type(select, 6) != SQLITE_NULL ? 6 : 5);
                out("\n      },\n");
            }
            if (sqlite3_column_type(select, 13) != SQLITE_NULL) {
                out("      \"browserDomain\" : ");
                text(select, 13);
                out(",\n");
            }
            if (sqlite3_column_type(select, 7) != SQLITE_NULL) {
                out("      \"context\" : {\n        \"kind\" : ");
                text(select, 7);
                out(",\n        \"text\" : ");
                text(select, 8);
                out("\n      },\n");
            } else {
                out("      \"context\" : {\n        \"kind\" : \"none\"\n      },\n");
            }
            out("      \"end\" : ");
            date(select, 2);
            out(",\n      \"evidence\" : ");
            text(select, 9);
            if (sqlite3_column_type(select, 4) != SQLITE_NULL) {
                out(",\n      \"gapReason\" : ");
                text(select, 4);
            }
            out(",\n      \"id\" : ");
            text(select, 0);
            out(",\n      \"kind\" : ");
            text(select, 3);
            out(",\n      \"origin\" : ");
            text(select, 10);
            out(",\n      \"start\" : ");
            date(select, 1);
            out(",\n      \"timeZoneIdentifier\" : ");
            text(select, 11);
            out(",\n      \"timeZoneSecondsFromGMT\" : ");
            char digits[24];
            const auto end =
                std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(select, 12));
            m_buffer.append(digits, end.ptr - digits);
            out("\n    }");
            if (m_buffer.size() > (1 << 20))
                flush();
        }
        sqlite3_finalize(select);
        out(first ? "]\n" : "\n  ]\n");
    }

    void out(const char* text) { m_buffer.append(text); }
    void number(double value) {
        char digits[64];
        const auto end = std::to_chars(digits, digits + sizeof digits, value);
        m_buffer.append(digits, end.ptr - digits);
    }
    void date(sqlite3_stmt* select, int column) {
        number(sqlite3_column_double(select, column) + Instant::kUnixOffset);
    }
    void text(sqlite3_stmt* select, int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
        const int size = sqlite3_column_bytes(select, column);
        m_buffer.append('"');
        for (int i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == '"' || c == '\\') {
                m_buffer.append('\\');
                m_buffer.append(char(c));
            } else if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                m_buffer.append(escaped, 6);
            } else {
                m_buffer.append(char(c));
            }
        }
        m_buffer.append('"');
    }
    void flush() {
        std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_file);
        m_buffer.clear();
    }

    Years& m_store;
    std::FILE* m_file;
    sqlite3* m_connection = nullptr;
    QByteArray m_buffer;
};

void exportYears(benchmark::State& state) {
    const int years = int(state.range(0));
    Years& store = storeOf(years);
    const QString path = store.directory.filePath(QStringLiteral("export.json"));
    const QString floorPath = store.directory.filePath(QStringLiteral("floor.json"));
    const std::string label = years == 1 ? "one year" : std::to_string(years) + " years";
    for (auto _ : state) {
        QFile::remove(path);
        const double baseline = residentMB();
        resetPeakResident();
        const double cpu = processCpuSeconds();
        exportWithTheApp(store, path);
        const double seconds = processCpuSeconds() - cpu;
        const double growth = peakResidentMB() - baseline;

        const double floorCpu = processCpuSeconds();
        FloorWriter(store, floorPath).write();
        const double floorSeconds = processCpuSeconds() - floorCpu;

        auto& goals = Goals::all();
        goals.timeAgainstFloor("export all data, " + label + ": CPU time", seconds, floorSeconds,
                               2.0);
        goals.memoryWithin("export all data, " + label + ": peak RSS above baseline", growth, 30.0,
                           "30.0 MB");
        goals.identical("export all data, " + label + ": file digest",
                        fileDigest(path).toStdString(), expectedDigest(years));
        goals.identical("export all data, " + label + ": floor writes the same file",
                        fileDigest(floorPath).toStdString(), fileDigest(path).toStdString());
        state.counters["file MB"] = double(QFileInfo(path).size()) / 1e6;
        state.counters["peak growth MB"] = growth;
        state.counters["CPU s"] = seconds;
        state.counters["floor CPU s"] = floorSeconds;
    }
    state.counters["segments"] = double(kDaysPerYear) * years * kSegmentsPerDay;
}

} // namespace

// Two runs each: a five-year export takes a while.
BENCHMARK(exportYears)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(2);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int result = runBenchmarks(argc, argv);
    // The stores' workers need the application while they shut down.
    stores.clear();
    return result;
}
